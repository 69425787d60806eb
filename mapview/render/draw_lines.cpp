// Lines (type 13): thinned at coarse zoom, converted to the screen with the
// fast path, drawn as cased polylines in the line style, then offered as
// label candidates.
#include <algorithm>
#include <cstdlib>

#include "mapdb/vector/vector_object.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/render/draw_objects.h"
#include "mapview/render/draw_styles.h"
#include "mapview/render/growing_buffer.h"
#include "mapview/render/render_state.h"
#include "mapview/render/screen_projection.h"

namespace ostrel {
namespace {

constexpr int32_t kBoundsStart = 2000;

// The screen points of the line being drawn: one buffer for the whole run,
// grown to the longest line seen.
GrowingBuffer<CanvasPoint>& Buffer() {
  static GrowingBuffer<CanvasPoint> buffer;
  return buffer;
}

// Keeps the first point and every point at least the units per pixel away
// from the last kept one in x or y.
void ThinLine(VectorObject& object, int32_t unitsX, int32_t unitsY) {
  LayerPoint* p = object.points;
  uint16_t kept = 1;
  for (uint16_t i = 1; i < object.pointCount; ++i) {
    if (Gap(p[i].x, p[kept - 1].x) >= unitsX || Gap(p[i].y, p[kept - 1].y) >= unitsY) p[kept++] = p[i];
  }
  object.pointCount = kept;
}

uint8_t StrokeColour(const StyledLineRecord& stroke) { return uint8_t(stroke.color & 0xFF); }

}  // namespace

void DrawLineObject(VectorObject& object, const MapTransform& transform) {
  RenderState& s = GetRenderState();
  if (object.points == nullptr || object.pointCount == 0) return;
  if (s.unitsPerPixelX > 2 && s.unitsPerPixelY > 2) ThinLine(object, s.unitsPerPixelX, s.unitsPerPixelY);
  s.labelPointCount = 0;
  const LineStyleEntry& style = LineStyleTableEntry(GetLineStyleCode());
  if (style.Width == 0 || style.Strokes == nullptr) return;
  CanvasPoint* points = Buffer().Reserve(object.pointCount);
  if (points == nullptr) return;

  ScreenProjection project;
  project.Load(transform);
  ImageRect bounds{kBoundsStart, kBoundsStart, 0, 0};
  uint32_t n = 0;
  for (uint16_t i = 0; i < object.pointCount; ++i) {
    const MapImagePoint at = project(object.points[i].x, object.points[i].y);
    if (n > 0 && points[n - 1].x == at.x && points[n - 1].y == at.y) continue;
    points[n] = CanvasPoint{at.x, at.y};
    bounds.Left = std::min(bounds.Left, at.x);
    bounds.Top = std::min(bounds.Top, at.y);
    bounds.Right = std::max(bounds.Right, at.x);
    bounds.Bottom = std::max(bounds.Bottom, at.y);
    if (n > 0 && s.labelPointCount < kLabelPointCapacity) s.labelPoints[s.labelPointCount++] = at;
    ++n;
  }
  s.lineBounds = bounds;
  const CasedLineStyle colours{StrokeColour(style.Strokes[0]),
                               StrokeColour(style.Strokes[style.Width >= 3 ? 1 : 0])};
  DrawCasedPolyline(points, int(n), style.Width, colours);
  PlaceLineLabels(object, transform);
}

}  // namespace ostrel
