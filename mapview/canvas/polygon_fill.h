// Polygon filling: an edge-table scan of the polygon's rings (even-odd),
// one horizontal span request per pair of crossings, in the current fill
// style. The edge table is a static array of 5001 edges and the sorts are
// in-place heap sorts, so filling allocates nothing.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"

namespace ostrel {

constexpr int kPolygonEdgeCapacity = 5001;

// One edge: the rows it spans and its x, in fixed point with 12 fraction
// bits, at its lower end (ymax) and per row upward.
struct PolygonEdge {
  int32_t ymax;
  int32_t ymin;
  int32_t x;     // at ymax, then at the current row
  int32_t dxdy;
};
static_assert(sizeof(PolygonEdge) == 16);

// Fills the polygon (count = vertices, the first repeated at the end;
// surface-relative, clamped into the current surface). An edge covers the
// rows from its ymax up to ymin + 1. 1 when filled, 0 when the count lies
// outside 3..5001 or fewer than two edges result (and no flat ring is
// filled).
int FillMapPolygon(const MapPolygon& polygon);
// When set, spans whose ends coincide are drawn as one pixel, and a ring
// whose vertices all lie in one row (it has no edge to scan) fills that row
// from its leftmost to its rightmost vertex; else both are skipped.
void SetFillThinSpans(bool on);

}  // namespace ostrel
