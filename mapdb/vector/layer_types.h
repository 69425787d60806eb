// The small records the vector map engine passes around: windows in map
// units, rectangles and points in layer integers, the reference of one
// object and the description of a query window.
//
// Map units are those of the map set's transform; layer integers are the
// signed 32-bit grid of one layer, map = integer x scale + offset.
#pragma once
#include <cstdint>

#include "mapdb/config/map/layer_record.h"

namespace ostrel {

// Minimum x, maximum x, minimum y, maximum y in map units.
struct MapWindow {
  double minX, maxX, minY, maxY;
};

// Whether two windows share a point (touching edges count).
inline bool Overlaps(const MapWindow& a, const MapWindow& b) {
  return a.maxX >= b.minX && a.minX <= b.maxX && a.minY <= b.maxY && a.maxY >= b.minY;
}

// Minimum x, minimum y, maximum x, maximum y in layer integers.
struct CellRect {
  int32_t minX, minY, maxX, maxY;
};

// A point in map units (the view has its own MapPoint for the same units).
struct MapUnitPoint {
  double x, y;
};

struct LayerPoint {
  int32_t x, y;
  bool operator==(const LayerPoint&) const = default;
};

// One object of the collection: the layer's id (low 16 bits), the node of
// its record block and its slot there (low 16 bits).
struct ObjectRef {
  uint32_t layerId;
  uint32_t node;
  uint32_t slot;
};
static_assert(sizeof(ObjectRef) == 12);

// How a second window relates to the query window.
enum QueryRelation : uint16_t {
  kRelationInside = 0,  // lies within the query window
  kRelationSame = 1,    // is the query window
  kRelationBeyond = 2,  // reaches beyond it
};

// A second window handed to a running query: for every object returned the
// query sets *flag to 1 when the object lies entirely inside this window.
struct QueryState {
  MapWindow window;
  CellRect cells;         // the window in the current layer's integers
  MapWindow visibleRest;  // filled by the view; the engine does not read it
  uint16_t relation;      // QueryRelation
  uint16_t* flag;         // none: no per-object answer wanted
};

// Selection modes of a layer query.
enum SelectionMode : uint8_t {
  kSelectIntersecting = 0,  // the object meets the window
  kSelectInside = 1,        // the object lies entirely inside it
  kSelectCrossing = 2,      // meets it without lying entirely inside
  kSelectByBox = 3,         // record box meets it; no geometric test
  kSelectByCell = 4,        // the type's cell test against the window
};

// Rounds half away from zero into the 32-bit range; NaN gives 0. Every
// conversion of map units to layer integers goes through it.
int32_t RoundToLayer(double value);

inline double LayerToMap(int64_t v, double scale, double offset) { return double(v) * scale + offset; }
inline int32_t MapToLayer(double v, double scale, double offset) { return RoundToLayer((v - offset) / scale); }

// Two's-complement sum: damaged files may hold coordinates whose sum leaves
// the 32-bit range; they wrap instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

}  // namespace ostrel
