// Areas (type 12): thinned at coarse zoom, filled with their fill pattern
// (every ring clipped and converted into one polygon with ring breaks) and
// outlined edge by edge where the edge flags say so.
#include <algorithm>
#include <cstdlib>

#include "mapdb/config/map/layer_record.h"
#include "mapdb/vector/vector_object.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/line_clipping.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/canvas/polygon_fill.h"
#include "mapview/render/draw_objects.h"
#include "mapview/render/draw_styles.h"
#include "mapview/render/growing_buffer.h"
#include "mapdb/config/map/forbidden_sem_types.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/render_map_layers.h"
#include "mapview/render/render_state.h"
#include "mapview/render/screen_projection.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_label_state.h"

namespace ostrel {
namespace {

constexpr uint8_t kNoTablePriority = 3;
constexpr uint16_t kPolygonCapacity = kPolygonEdgeCapacity;  // points of the shared fill polygon

// The fill polygon of the area being drawn (its closing copy needs one
// more point), and the ring being converted: grown to the largest ring
// seen, so drawing areas does not allocate per area.
struct AreaBuffers {
  SurfacePoint polygon[kPolygonCapacity + 1];
  GrowingBuffer<SurfacePoint> ring;

  SurfacePoint* Ring(uint32_t n) { return ring.Reserve(n); }
};

AreaBuffers& Buffers() {
  static AreaBuffers buffers;
  return buffers;
}

uint32_t RingVertices(const VectorObject& object, uint32_t k) {
  return uint32_t(object.ringStarts[k + 1] - object.ringStarts[k] - 1);
}

// Drops the vertices of each ring that lie within the units per pixel of
// the last kept one, unless an edge flag, the ring's last vertex or a long
// following edge keeps them; the rings, their closing points and the path
// back through the middle rings are written again.
void ThinArea(VectorObject& object, const RenderState& s) {
  LayerPoint* points = object.outline;
  uint8_t* flags = object.edgeFlags;
  const uint32_t rings = object.ringCount;
  uint32_t write = 0;
  for (uint32_t k = 0; k < rings; ++k) {
    const uint32_t start = object.ringStarts[k], n = RingVertices(object, k), first = write;
    points[write] = points[start];
    flags[write++] = flags[start];
    for (uint32_t i = 1; i < n; ++i) {
      const LayerPoint v = points[start + i], next = i + 1 < n ? points[start + i + 1] : points[start];
      const LayerPoint last = points[write - 1];
      const bool keep = Gap(v.x, last.x) >= s.unitsPerPixelX || Gap(v.y, last.y) >= s.unitsPerPixelY ||
                        flags[start + i] == 0 || flags[write - 1] == 0 || i == n - 1 ||
                        Gap(next.x, v.x) >= s.unitsPerPixelX4 || Gap(next.y, v.y) >= s.unitsPerPixelY4;
      if (!keep) continue;
      points[write] = v;
      flags[write++] = flags[start + i];
    }
    points[write] = points[first];
    flags[write++] = 0;
    object.ringStarts[k] = uint16_t(first);
  }
  object.ringStarts[rings] = uint16_t(write);
  if (rings >= 3) {
    for (uint32_t k = rings - 2; k >= 1; --k) {
      points[write] = points[object.ringStarts[k]];
      flags[write++] = 0;
    }
  }
  // T = A + 2R - 2 points: the vertices, R closing points (the last not
  // counted) and R - 2 points back.
  object.outlineCount = uint16_t(object.ringStarts[rings] + rings - 2);
}

SurfaceRect VisibleQuantRect() {
  const QuantWindow& w = QuantViewWindow();
  return SurfaceRect{w.Left, w.Right, w.Top, w.Bottom};
}

// The viewport of the map image the transform was given.
SurfaceRect ViewportRect() { return MapImageRect(); }

// Whether the three points lie on one side line of the rectangle.
bool OnOneSide(SurfacePoint a, SurfacePoint b, SurfacePoint c, const SurfaceRect& r) {
  return (a.x == r.left && b.x == r.left && c.x == r.left) || (a.x == r.right && b.x == r.right && c.x == r.right) ||
         (a.y == r.top && b.y == r.top && c.y == r.top) || (a.y == r.bottom && b.y == r.bottom && c.y == r.bottom);
}

// Where a ring passes outside the rectangle, the clipper walks along its
// sides and back, to a corner and back or over a whole side and back; a
// ring wholly outside becomes such a walk alone. These runs bound nothing
// in view, but an area filled with its one-pixel spans would show them as a
// line along the map's edge. Drops every point that lies on one side line
// with both its neighbours (around the ring) and returns the points kept:
// fewer than two when the ring has nothing in view.
uint32_t DropSideRuns(SurfacePoint* points, uint32_t count, const SurfaceRect& rect) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    points[kept++] = points[i];
    while (kept >= 3 && OnOneSide(points[kept - 3], points[kept - 2], points[kept - 1], rect)) {
      points[kept - 2] = points[kept - 1];
      --kept;
    }
  }
  // Where the ring closes, from its last points to its first.
  uint32_t begin = 0;
  for (bool again = true; again && kept - begin >= 3;) {
    again = false;
    if (OnOneSide(points[kept - 2], points[kept - 1], points[begin], rect)) {
      --kept;
      again = true;
    } else if (OnOneSide(points[kept - 1], points[begin], points[begin + 1], rect)) {
      ++begin;
      again = true;
    }
  }
  if (kept - begin == 2 && OnOneSide(points[begin], points[begin + 1], points[begin], rect)) ++begin;
  if (begin > 0) std::copy(points + begin, points + kept, points);
  return kept - begin;
}

// Appends ring k, clipped, to the polygon from used on; false when the
// polygon is full. With dropRuns the clipper's runs along the sides are
// left out (DropSideRuns).
bool AppendRing(const VectorObject& object, uint32_t k, const ScreenProjection& project, int clipFirst, bool dropRuns,
                uint32_t& used) {
  AreaBuffers& b = Buffers();
  const uint32_t start = object.ringStarts[k], n = RingVertices(object, k);
  if (n == 0) return true;
  SurfacePoint* ring = b.Ring(n + 1);
  if (ring == nullptr) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const LayerPoint p = object.outline[start + i];
    if (clipFirst != 0) {
      ring[i] = project.Relative(p.x, p.y);
    } else {
      const MapImagePoint s = project(p.x, p.y);
      ring[i] = {s.x, s.y};
    }
  }
  ring[n] = ring[0];
  const uint32_t marker = used > 0 ? 1 : 0;
  if (used + marker + 1 >= kPolygonCapacity) return false;
  ClipPointList list{0, b.polygon + used + marker, uint16_t(kPolygonCapacity - used - marker - 1)};
  const SurfaceRect rect = clipFirst != 0 ? VisibleQuantRect() : ViewportRect();
  if (ClipPolylineToRect(MapPolygon{uint16_t(n), ring}, rect, list) == 0) return false;
  if (dropRuns) {
    const uint32_t kept = DropSideRuns(list.points, list.count, rect);
    if (kept < 2) return true;
    list.points[kept] = list.points[0];
    list.count = uint16_t(kept);
  }
  if (list.count == 0) return true;
  uint32_t count = list.count;
  if (clipFirst != 0) {
    for (uint32_t j = 0; j <= count; ++j) {
      const MapImagePoint s = project.Offset(list.points[j].x, list.points[j].y);
      list.points[j] = {s.x, s.y};
    }
  }
  if (list.points[count - 1] != list.points[0]) ++count;  // closed by the clipper's copy
  if (marker != 0) b.polygon[used] = {kRingBreak, kRingBreak};
  used += marker + count;
  return true;
}

// Whether every edge of the area's rings has its edge flag set. The fill of
// such an area takes its spans that shrink to one pixel too (its apexes and
// slivers narrower or flatter than a pixel); an area with an edge that is
// not drawn (flag 0: the area goes on beyond it) leaves them out.
bool HasOnlyOwnEdges(const VectorObject& object) {
  for (uint32_t k = 0; k < object.ringCount; ++k) {
    const uint32_t start = object.ringStarts[k], n = RingVertices(object, k);
    for (uint32_t i = 0; i < n; ++i) {
      if (object.edgeFlags[start + i] == 0) return false;
    }
  }
  return true;
}

void FillArea(const VectorObject& object, const ScreenProjection& project, int clipFirst, const FillStyleEntry& fill) {
  const bool thinSpans = HasOnlyOwnEdges(object);
  uint32_t used = 0;
  for (uint32_t k = 0; k < object.ringCount; ++k) {
    if (!AppendRing(object, k, project, clipFirst, thinSpans, used)) return;
  }
  if (used < 3 || IsMapRenderAborted() != 0) return;
  SetFillThinSpans(thinSpans);
  DrawAreaStyle(object.semanticCode, fill.Style, MapPolygon{uint16_t(used), Buffers().polygon}, 0);
  SetFillThinSpans(false);  // the other fills of the canvas keep skipping them
}

void OutlineArea(const VectorObject& object, const ScreenProjection& project, int clipFirst, uint8_t code) {
  const LineStyleEntry& style = LineStyleTableEntry(code);
  if (style.Width == 0 || style.Strokes == nullptr) return;
  LineStyle saved;
  GetLineStyle(saved);
  uint32_t parts = 0;
  for (uint32_t k = 0; k < object.ringCount; ++k) {
    const uint32_t start = object.ringStarts[k], n = RingVertices(object, k);
    if (n < 3) continue;
    if (++parts >= kAreaPollCount) {
      parts = 0;
      if (IsMapRenderAborted() != 0) break;
    }
    for (uint32_t i = 0; i < n; ++i) {
      if (object.edgeFlags[start + i] == 0) continue;
      const LayerPoint a = object.outline[start + i], z = object.outline[i + 1 < n ? start + i + 1 : start];
      SurfaceLine visible;
      if (clipFirst != 0) {
        if (ClipLineToRect({project.Relative(a.x, a.y), project.Relative(z.x, z.y)}, VisibleQuantRect(), visible) == 0)
          continue;
        const MapImagePoint from = project.Offset(visible.from.x, visible.from.y);
        const MapImagePoint to = project.Offset(visible.to.x, visible.to.y);
        visible = {{from.x, from.y}, {to.x, to.y}};
      } else {
        const MapImagePoint from = project(a.x, a.y), to = project(z.x, z.y);
        if (from == to || ClipLineToRect({{from.x, from.y}, {to.x, to.y}}, ViewportRect(), visible) == 0) continue;
      }
      DrawStyledPolyline(visible.from, visible.to, style.Width, style.Strokes);
    }
  }
  SetLineStyle(saved);
}

// The area's label at the centre of its screen box, when the box is large
// enough for a label and not larger than the view.
void OfferAreaLabel(RenderState& s, const VectorObject& object) {
  const ForbiddenSemTypeTable* forbidden = GetForbiddenSemTypeTable();
  if (!AreLabelsEnabled() || s.pointLabels == 0) return;
  if (forbidden != nullptr && !IsSemTypeLabelAllowed(*forbidden, kObjectArea, object.semanticCode)) return;
  const ImageRect box = ObjectScreenBox(object);
  const int64_t width = int64_t(box.Right) - box.Left, height = int64_t(box.Bottom) - box.Top;
  if (!(height > 2 * int64_t(s.labelCellHeight) || width > 2 * int64_t(s.labelCellWidth))) return;
  if (height > s.view.Bottom - s.view.Top || width > s.view.Right - s.view.Left) return;
  const int32_t cx = int32_t((int64_t(box.Left) + box.Right) / 2), cy = int32_t((int64_t(box.Top) + box.Bottom) / 2);
  LabelManager& labels = GetLabelManager();
  if (!labels.Contains(cx, cy)) return;
  LabelRecord record;
  ClearLabelRecord(record);
  record.Drawer = &LabelTextDrawer();
  record.Repeatable = uint8_t(s.repeatableLabels);
  record.AnchorKind = kAreaLabel;
  record.AnchorX = record.CentreX = cx;
  record.AnchorY = record.CentreY = cy;
  if (BuildObjectLabel(s.labelTable, object, record) == 0) return;
  record.Priority = s.nameTable != nullptr ? LabelPriorityForCode(s.nameTable, object.semanticCode) : kNoTablePriority;
  labels.Add(record);
}

}  // namespace

void DrawAreaObject(VectorObject& object, const MapTransform& transform, int clipFirst) {
  RenderState& s = GetRenderState();
  if (object.outline == nullptr || object.ringStarts == nullptr || object.ringCount == 0) return;
  if (s.unitsPerPixelX > 2 && s.unitsPerPixelY > 2) ThinArea(object, s);
  OfferAreaLabel(s, object);
  ScreenProjection project;
  project.Load(transform);
  const uint8_t code = GetAreaStyleCode();
  const FillStyleEntry& fill = FillStyleTableEntry(code);
  if (code != kOutlineOnlyFill && !fill.NoDraw && uint32_t(object.ringCount) + object.outlineCount <= kAreaFillLimit) {
    FillArea(object, project, clipFirst, fill);
  }
  if (fill.OutlineCode != 0) OutlineArea(object, project, clipFirst, fill.OutlineCode);
}

}  // namespace ostrel
