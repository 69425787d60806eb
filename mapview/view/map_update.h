// The map view's update cycle as the rest of the program sees it: the flag
// of a running update, the cursor's display words, the redraw timer and the
// flushing of the map screen's layers. The update cycle itself and the map
// shown at a position are not built yet: ShowMapAt and RotateAndCenter do
// nothing.
#pragma once
#include <cstdint>

namespace ostrel {

// MapUpdateActive: set while an update of the map runs; the main window
// sends no periodic message meanwhile.
bool IsMapUpdateActive();
void SetMapUpdateActive(bool active);

// The cursor's display words, kept in the cursor view record: the cursor
// style (0 sprites, 2 none, any other value the cross-hair) and the
// edge-jump word (1 while the cursor information box is shown). Both are 0
// after start-up: sprites, no edge jump.
bool IsSpriteCursorStyle();
bool IsMapCursorDrawn();
bool IsCursorEdgeJumpMode();
void ClearCursorDisplayWords();

// The redraw timer: due once the tick counter has passed now + delay.
void ScheduleMapRedraw(int32_t delay);
bool IsMapRedrawDue();

// Copies the map screen's layers (map image, position marker, heading
// indicator, scale panel) into the screen image and marks the canvas as due
// for the window; the map screens present it.
void FlushMapLayers();
// The same, then the cursor is composed anew.
void FlushMapLayersNow();
// FlushMapLayersNow at once when no cursor is drawn, else only when the
// redraw is due.
void FlushMapLayersIfDue();

// Centres, zooms and renders the map at a position (degrees).
void ShowMapAt(double longitude, double latitude);
// Centres the map on a position and turns it by heading degrees.
void RotateAndCenter(float heading, double longitude, double latitude);
// Called by the renderer during and after a render with the objects drawn
// so far: refreshes the map display when a redraw is due. The display
// cycle is not built yet, so nothing happens.
void ProgressMapDisplay(int16_t count);

}  // namespace ostrel
