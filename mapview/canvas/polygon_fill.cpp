#include "mapview/canvas/polygon_fill.h"

#include <algorithm>
#include <array>
#include <utility>

#include "mapview/canvas/canvas_observer.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/graphics_request.h"
#include "mapview/canvas/map_canvas.h"

namespace ostrel {
namespace {

constexpr int kFractionBits = 12;

struct FillTables {
  std::array<PolygonEdge, kPolygonEdgeCapacity> edges;
  std::array<PolygonEdge, kPolygonEdgeCapacity> active;
  bool thinSpans = false;
};

FillTables& Tables() {
  static FillTables tables{};
  return tables;
}

// In-place heap sort: after it, before(a[i], a[i + 1]) never holds for
// a[i + 1] before a[i].
template <typename Before>
void HeapSort(PolygonEdge* a, int n, Before before) {
  auto siftDown = [&](int root, int end) {
    while (2 * root + 1 < end) {
      int child = 2 * root + 1;
      if (child + 1 < end && before(a[child], a[child + 1])) ++child;
      if (!before(a[root], a[child])) return;
      std::swap(a[root], a[child]);
      root = child;
    }
  };
  for (int i = n / 2 - 1; i >= 0; --i) siftDown(i, n);
  for (int end = n - 1; end > 0; --end) {
    std::swap(a[0], a[end]);
    siftDown(0, end);
  }
}

// Calls span(row, left, right) for every ring whose vertices all lie in one
// row of the canvas (after toCanvas) and returns how many there were. Such a
// ring has no edge for the scan: it is an area flatter than a pixel.
template <typename ToCanvas, typename Span>
int ForEachFlatRing(const MapPolygon& polygon, ToCanvas toCanvas, Span span) {
  int flat = 0;
  for (int i = 0; i < polygon.count;) {
    if (polygon.vertices[i].x == kRingBreak) {
      ++i;
      continue;
    }
    const CanvasPoint first = toCanvas(polygon.vertices[i]);
    int32_t left = first.x, right = first.x;
    bool oneRow = true;
    int end = i + 1;
    for (; end < polygon.count && polygon.vertices[end].x != kRingBreak; ++end) {
      const CanvasPoint p = toCanvas(polygon.vertices[end]);
      oneRow = oneRow && p.y == first.y;
      left = std::min(left, p.x);
      right = std::max(right, p.x);
    }
    if (oneRow && end - i >= 2) {
      ++flat;
      span(first.y, left, right);
    }
    i = end;
  }
  return flat;
}

}  // namespace

void SetFillThinSpans(bool on) { Tables().thinSpans = on; }

int FillMapPolygon(const MapPolygon& polygon) {
  if (polygon.vertices == nullptr || polygon.count < 3 || polygon.count > kPolygonEdgeCapacity) return 0;
  const DrawingState& state = GetDrawingState();
  const SurfaceRect& surface = state.Surface();
  auto toCanvas = [&](SurfacePoint p) {
    return CanvasPoint{std::clamp(p.x + surface.left, surface.left, surface.right),
                       std::clamp(p.y + surface.top, surface.top, surface.bottom)};
  };

  FillTables& t = Tables();
  int count = 0;
  for (int i = 0; i + 1 < polygon.count; ++i) {
    const SurfacePoint a = polygon.vertices[i], b = polygon.vertices[i + 1];
    if (a.x == kRingBreak || b.x == kRingBreak) continue;
    const CanvasPoint p = toCanvas(a), q = toCanvas(b);
    if (p.y == q.y) continue;
    const CanvasPoint& low = p.y > q.y ? p : q;  // the end with the larger y
    PolygonEdge& edge = t.edges[size_t(count++)];
    edge.ymax = low.y;
    edge.ymin = std::min(p.y, q.y);
    edge.x = low.x << kFractionBits;
    edge.dxdy = int32_t(float(q.x - p.x) * float(1 << kFractionBits) / float(q.y - p.y));
  }
  // With thin spans on, a ring flatter than a pixel fills its row across its
  // columns, as a ring narrower than a pixel fills its column.
  const bool flatRings = t.thinSpans && ForEachFlatRing(polygon, toCanvas, [](int32_t, int32_t, int32_t) {}) > 0;
  if (count < 2 && !flatRings) return 0;
  if (CanvasObserver* observer = CurrentCanvasObserver())
    observer->Polygon(state.currentSurface, polygon, GetMapCanvas().LogicalPixel(state.fillStyle.color));

  GraphicsOpRequest& request = GetGraphicsRequest();
  SetRequestColorMode(request, state.fillStyle.color, state.fillStyle.rasterMode);
  request.pattern = state.fillStyle.pattern;

  if (flatRings) {
    ForEachFlatRing(polygon, toCanvas, [](int32_t row, int32_t left, int32_t right) {
      ExecuteLineRequest(CanvasPoint{left, row}, CanvasPoint{right, row}, kOpPolygonSpan);
    });
  }
  if (count < 2) return 1;

  HeapSort(t.edges.data(), count, [](const PolygonEdge& a, const PolygonEdge& b) { return a.ymax > b.ymax; });
  int next = 0, active = 0;
  for (int32_t y = t.edges[0].ymax; y >= surface.top;) {
    while (next < count && t.edges[size_t(next)].ymax == y) t.active[size_t(active++)] = t.edges[size_t(next++)];
    // The active edges keep their order from row to row but where two
    // cross: insertion sort is linear for them. Only the sorted x values
    // make the spans, so the order of equal ones does not matter.
    for (int k = 1; k < active; ++k) {
      const PolygonEdge edge = t.active[size_t(k)];
      int j = k;
      for (; j > 0 && edge.x < t.active[size_t(j - 1)].x; --j) t.active[size_t(j)] = t.active[size_t(j - 1)];
      t.active[size_t(j)] = edge;
    }
    for (int k = 0; k + 1 < active; k += 2) {
      const int32_t from = t.active[size_t(k)].x, to = t.active[size_t(k + 1)].x;
      if (from == to && !t.thinSpans) continue;
      ExecuteLineRequest(CanvasPoint{from >> kFractionBits, y}, CanvasPoint{to >> kFractionBits, y}, kOpPolygonSpan);
    }
    --y;
    int kept = 0;
    for (int k = 0; k < active; ++k) {
      PolygonEdge edge = t.active[size_t(k)];
      edge.x -= edge.dxdy;
      if (edge.ymin != y) t.active[size_t(kept++)] = edge;
    }
    active = kept;
    if (active == 0 && next >= count) break;
  }
  return 1;
}

}  // namespace ostrel
