// Cursor mode of the map screen: entering it (the map is held, the cursor
// view record becomes current), keeping the cursor view record and the
// cursor's limits in step with the map window, and the information strip of
// the full-screen map that shows the bearing and distance from the map
// reference position to the cursor. GUI thread.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

// Holds the map (record 1 state 1), makes the cursor view current (record 0
// state 0), limits the cursor to the map window, takes the cursor view,
// forgets what was identified and keeps the magnetic variation at the
// cursor.
void EnterMapCursorMode();
// Stores record n's follow state; 0 makes it the current record, and for
// record 0 also clears the map selection and resumes the cursor, while a
// non-zero state for record 0 suspends the cursor. 0 (nothing done) for a
// record number other than 0 and 1.
int SetViewRecordState(int n, uint32_t state);
// In cursor mode: the cursor view and the strip; otherwise enters cursor
// mode.
void UpdateMapCursorInfo();
// Outside cursor mode: a suspended cursor is put on the position view (its
// record copied into the cursor view); a cursor that is not suspended
// enters cursor mode.
void SyncCursorToPosition();
// The cursor's limits: the map image layer's target rectangle less 6
// pixels, its bottom 6 pixels above the scale panel with the data strip.
void SetCursorLimitsToMapWindow();
// The magnetic variation (radians) stored when cursor mode began.
float CursorModeVariation();

// The bearing (at most 4 characters and the glyph) and the distance texts
// from the map reference position to the cursor view; each buffer holds
// kCursorTextSize bytes.
constexpr size_t kCursorTextSize = 20;
void FormatCursorBearingDistance(char* bearing, char* distance);
// The full-screen map's strip below the window (y 296..319) in surface 1:
// the scale bar, a box, the bearing and the distance; marked for the
// screen. Nothing with the data strip.
void DrawCursorInfoStrip();
// Four one-pixel lines in colour 2 around the rectangle, in the current
// surface.
void DrawStripBox(int32_t left, int32_t right, int32_t top, int32_t bottom);

}  // namespace ostrel
