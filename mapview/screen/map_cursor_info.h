// What lies under the map cursor: the names of the map objects there (a
// street, a place, a point of interest), a waypoint, a job feature or the
// elevation of the topographic layer, and the text that the map page's
// information strip shows. Outside cursor mode the same identification runs
// at the position, or at the point ahead while moving (the street being
// driven on). It also selects and highlights the identified object for the
// object screens and fills the five object slots of the map selection
// (map_overlays.h) that the map page's object list offers. GUI thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mapview/view/map_types.h"

namespace ostrel {

struct ScaleList;
struct VectorObject;

constexpr size_t kMapCursorLineBytes = 42;
constexpr size_t kMapCursorTextBytes = 84;

// The found lines (object names, or the elevation text) and the info kind:
// 0 nothing found, 1 one line, 2 two lines.
struct MapCursorInfoLines {
  char lines[2][kMapCursorLineBytes];  // NUL-terminated when shorter than 42
  int16_t count;                       // the info kind
};

// The selected object under the cursor (a named point).
struct CursorSelection {
  uint8_t selected = 0;
  uint8_t type = 0;
  GeoPoint position;  // degrees
  int16_t nameTable = -1;
  uint32_t recordId = 0xFFFFFFFF;
};

struct MapCursorInfo {
  MapCursorInfoLines found{};
  char shown[kMapCursorTextBytes] = {};     // what the strip shows
  char previous[kMapCursorTextBytes] = {};  // the line shown before (two lines alternate)
  int16_t lastShownKind = 0;
  int32_t lastNamePoint[2] = {};
  int32_t lastListPoint[2] = {};
  uint8_t complete = 1;  // identified; a repeated call for the same point is skipped
  uint8_t stripRefresh = 0;
  CursorSelection selection;
  uint8_t highlight = 0;
};

MapCursorInfo& GetMapCursorInfo();
// The found lines of the global record.
MapCursorInfoLines& GetMapCursorInfoLines();

// Forgets what was identified (cursor mode starts, the display is set up):
// "Cursor" on show, the selection and the highlighted object cleared.
void ResetMapCursorInfo();
// The elevation (metres) at a map image point while the elevation layer is
// shown and has data there; 0 otherwise.
int GetElevationAtScreenPoint(int32_t x, int32_t y, float& elevation);
// The height (whole metres above the geoid) of the current map set's
// elevation data at a place (degrees, WGS 84), from its finest scale,
// whether or not the layer is shown: 1, or 0 where the set has no data
// there.
int GetElevationAtMapPoint(double longitude, double latitude, float& elevation);
// Names what lies under the cursor (or the position) and prepares the
// strip's text; with stripRefresh only the texts change, even at the same
// point.
void IdentifyUnderCursor(int stripRefresh);
// Up to mode (1 or 2) names of map objects within radius + 4 pixels of
// (x, y) (8 pixels for points) into the found lines: the number found, or -1
// when the point was already identified. found is cleared only when nothing
// was named and the point is not covered by a detail map's area.
int FindObjectNamesAt(int32_t x, int32_t y, int mode, int32_t radius, uint8_t& found);
// The named objects there into the map selection's object slots (at most
// slots, 5): the number filled, or -1 when the point was already listed.
int ListObjectsAt(int32_t x, int32_t y, int slots, int32_t radius);
// The shown text for the info kind and the layout (data strip or full
// screen), and the strip it is shown in.
void PrepareCursorInfoText(int16_t kind);
// Objects that carry a zoom range count only at the scale list's levels
// between their lowest and highest.
bool IsObjectInZoomRange(const ScaleList* scales, const VectorObject& object);
void SetCursorSelection(uint8_t type, const GeoPoint& position, int16_t nameTable, uint32_t recordId);
void ClearCursorHighlight();
void SetCursorHighlight();

}  // namespace ostrel
