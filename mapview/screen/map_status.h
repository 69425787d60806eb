// The map page kept in step with the position: on every position update the
// map's orientation (Track Up, Course Up, North Up, or the further track
// mode 3), whether the map only shifts under the position marker or must be
// turned and redrawn, which of the 16 heading sprites the marker shows, and
// the point 15 seconds ahead. Also the profile direction line drawn above
// the position while a profile panel is open. GUI thread.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"
#include "mapview/view/map_view_record.h"
#include "navigation/fix/position_fix.h"

namespace ostrel {

inline constexpr int32_t kOrientationTrackUp = 0;
inline constexpr int32_t kOrientationCourseUp = 1;
inline constexpr int32_t kOrientationNorthUp = 2;
inline constexpr int32_t kOrientationTrack2 = 3;  // a track mode steered by the first course field
// Whether the map turns with the track: Track Up or the second track mode.
bool IsTrackOrientation(int32_t orientation);

// The map page's extra panel beside the data strip, the MapPageExtra
// setting: the two data fields, the street information, the horizontal
// profile ("Horiz. Profile") and the terrain projection ahead.
inline constexpr int32_t kMapExtraTwoFields = 0;
inline constexpr int32_t kMapExtraStreetInfo = 1;
inline constexpr int32_t kMapExtraHorizProfile = 2;
inline constexpr int32_t kMapExtraTerrain = 3;

// Below this speed (m/s) the position counts as standing still.
inline constexpr float kSlowSpeed = 0.025722222222222226f;
// A fix older than this (seconds) shows the round marker.
inline constexpr double kStaleFixAge = 30.0;
inline constexpr float kLookaheadSeconds = 15.0f;
inline constexpr float kLookaheadMinimum = 50.0f;  // metres
inline constexpr int16_t kProfileLineLength = 59;

struct MapRotationState {
  int16_t appliedRotation = 0;  // the rotation the map was last drawn with
  float appliedRotationF = 0;
  int16_t pendingRotation = 0;  // the rotation to draw next
  float pendingRotationF = 0;
  int16_t sampledRotation = 0;  // the last sampled rotation
  float sampledRotationF = 0;
  int16_t debounceCounter = 0;
  uint8_t rotationPending = 0;
  int32_t orientation = kOrientationNorthUp;  // copies of the settings of the last update
  int32_t northReference = 0;
  uint8_t lastCursorMode = 0;
  uint8_t fixValid = 0;
  uint8_t velocityValid = 0;
  VelocityRecord velocity{};
  uint8_t moving = 0;
  uint8_t slow = 1;
  uint8_t polar = 0;
  float lookaheadDistance = 0;  // metres
  float lookaheadCourse = 0;    // radians
  uint8_t lookaheadDue = 0;
  MapViewRecord lookahead;
  int16_t courseUpLeg = -1;
  double legDestinationLongitude = 0, legDestinationLatitude = 0;  // degrees
  int16_t scrollRemainderX = 0, scrollRemainderY = 0;
  MapViewRecord newPosition;
  // Set by UpdateMapRotationState for UpdateMapForPosition.
  uint8_t rotationChanged = 0;  // this update asks for a new rotation
  uint8_t settingsChanged = 0;
};
MapRotationState& GetMapRotationState();

// Start-up, when the first map set opens: North Up, no rotation, both view
// records on the current fix (or the stored last position) at map image
// point (191, 191), the position view current and following.
void InitMapPositionState();
// One position update of the map page: 1 when the map had to be redrawn (a
// new rotation, a new course-up leg, or outside cursor mode a position off
// the map image), else 0; a shift only moves layers.
int UpdateMapForPosition();
// The rotation state, the new-position record and the marker's heading
// sector from the settings, the fix and the velocity.
void UpdateMapRotationState(bool cursorMode);
// Whether the point ahead must be computed anew: the course turned by more
// than a degree, or the position left the line ahead or nearly reached it.
bool IsLookaheadDue();
// The point speed x 15 s (at least 50 m) ahead along the course.
void UpdateLookaheadPoint();
// The bearing (radians) of the goto leg, else the active route leg, else
// the backtrack leg; 0 without one. Stores the leg index and destination.
float GetCourseUpBearing();
// The marker sprite of a heading in whole degrees: 0..15 for 22.5-degree
// sectors centred on north, clockwise.
int16_t HeadingSector(int32_t degrees);

void ResetScrollRemainders();
// The profile direction line above the position in the map image (XOR),
// shown with a profile panel in Track Up (or mode 3) with the data strip,
// while the profile finds data and the map page can show it
// (IsProfileStripPossible).
void DrawProfileLine();
void EraseProfileLine();
// Forgets the drawn line without erasing it (the image is new).
void ResetProfileLine();
// Erases and redraws the profile direction line.
void DrawTrackTrailLayer();
// The profile line's length in pixels, and its reset to 59.
int16_t GetMapTop();
void ResetMapTop();

// The map page's profile strip takes one sample a pixel column: 239.
inline constexpr int32_t kProfileStripColumns = 239;
// Sample i (from 0) of a profile of `columns` samples on the map image, for
// the position view record `position` and the visible map window `window`
// (map image pixels): across (the horizontal profile) the row GetMapTop()
// above the position's point, left to right, centred on the window;
// otherwise (the terrain projection) up the column from the position's
// point, staying on the window's top row once it is reached.
MapImagePoint ProfileSamplePoint(bool across, const MapViewRecord& position, const SurfaceRect& window,
                                 int32_t columns, int32_t i);
// Whether the map page's profile panel extra (kMapExtraHorizProfile or
// kMapExtraTerrain; any other value: false) finds elevation data at one of
// its samples at least on the map image now shown. Where it finds
// none (the line lies off the elevation layer's tiles) the page shows what
// it shows while the elevation layer is not shown: the two data fields
// instead of a flat profile of nothing, no "Max:" beside the scale bar and
// no profile direction line.
bool ProfileFindsData(int32_t extra);
// The one rule of a profile panel that shows its profile: extra is a
// profile panel, the map turns with the track (orientation), the elevation
// layer is shown and the profile finds data (ProfileFindsData). The map
// page's strip, its "Max:" beside the scale bar and the direction line all
// ask it; each adds what it depends on besides (the data strip shown, the
// page in front).
bool ProfileShowsData(int32_t extra, int32_t orientation);
// Whether the map page, the one screen with a profile strip, stands in
// front outside cursor mode: the page sets it. Without it no profile shows
// (the map position screen, the page's cursor information), and so neither
// does its "Max:" beside the scale bar nor its direction line.
void SetProfileStripPossible(bool possible);
bool IsProfileStripPossible();

// Into [0, 360).
double NormaliseDegrees(double degrees);
float NormaliseDegreesF(float degrees);

}  // namespace ostrel
