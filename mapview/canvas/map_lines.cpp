/*
 * Turns lines in surface coordinates into canvas-pixel requests through the shared graphics
 * request block. Each drawing path fills a LineRequest and ends in DrawThinLine, which writes
 * colour, raster mode and pattern into the block and executes it; wide and multi-coloured lines
 * get there through DrawParallel, one call for each shifted copy. Surface and colours come from
 * the current drawing state, so they must be set before a call.
 */
#include "mapview/canvas/map_lines.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "mapview/canvas/canvas_observer.h"
#include "mapview/canvas/graphics_request.h"
#include "mapview/canvas/map_canvas.h"

namespace ostrel {
namespace {

// Draws the line `count` times, copy i shifted by offset(i) across it.
template <typename Offset, typename Prepare>
void DrawParallel(const LineRequest& line, int count, Offset offset, Prepare prepare) {
  // The copies spread along the axis that the line covers less: (0, 0) to (10, 4) shifts in y, (0,
  // 0) to (4, 10) in x. Exact diagonals and single points count as steep.
  const bool steep = std::abs(line.to.x - line.from.x) <= std::abs(line.to.y - line.from.y);
  for (int i = 0; i < count; ++i) {
    LineRequest copy = line;
    const int32_t shift = offset(i);
    if (steep) {
      copy.from.x += shift;
      copy.to.x += shift;
    } else {
      copy.from.y += shift;
      copy.to.y += shift;
    }
    prepare(i, copy);
    DrawThinLine(copy);
  }
}

}  // namespace

int DrawMapLine(SurfacePoint from, SurfacePoint to) {
  // Upright and level lines are put in rising order, so (5, 9) to (5, 2) is requested as (5, 2) to
  // (5, 9); slanted lines keep the caller's direction.
  if (from.x == to.x && from.y > to.y) std::swap(from.y, to.y);
  if (from.y == to.y && from.x > to.x) std::swap(from.x, to.x);
  const DrawingState& state = GetDrawingState();
  const int32_t right = SurfaceRightLimit(state.currentSurface);
  const int32_t bottom = SurfaceBottomLimit(state.currentSurface);
  if ((from.x > right && to.x > right) || (from.x < 0 && to.x < 0) || (from.y > bottom && to.y > bottom) ||
      (from.y < 0 && to.y < 0)) {
    return 0;
  }
  const SurfaceRect& surface = state.Surface();
  LineRequest line;
  line.color = state.lineStyle.colorChoice ? state.backgroundColor : state.foregroundColor;
  line.rasterMode = state.lineStyle.rasterMode;
  line.pattern = state.lineStyle.pattern;
  line.from = SurfaceToCanvas(from, surface);
  line.to = SurfaceToCanvas(to, surface);
  line.width = state.lineStyle.width;
  if (CanvasObserver* observer = CurrentCanvasObserver())
    observer->Line(state.currentSurface, from, to, line.width, GetMapCanvas().LogicalPixel(line.color));
  if (line.width < 2) {
    DrawThinLine(line);
  } else {
    DrawWideLine(line);
  }
  return 1;
}

void DrawThinLine(const LineRequest& line) {
  GraphicsOpRequest& request = GetGraphicsRequest();
  SetRequestColorMode(request, line.color, line.rasterMode);
  request.pattern = line.pattern;
  ExecuteLineRequest(line.from, line.to, line.opcode);
}

void DrawWideLine(const LineRequest& line) {
  // Even widths lean towards the smaller coordinates: width 4 gives the shifts -2, -1, 0, 1, width
  // 3 gives -1, 0, 1.
  const int half = line.width / 2;
  DrawParallel(line, line.width, [&](int i) { return i - half; }, [](int, LineRequest&) {});
}

void DrawThickSegment(SurfacePoint from, SurfacePoint to, const LineStyle& style) {
  const DrawingState& state = GetDrawingState();
  LineRequest line;
  line.color = state.foregroundColor;
  line.rasterMode = style.rasterMode;
  line.from = SurfaceToCanvas(from, state.Surface());
  line.to = SurfaceToCanvas(to, state.Surface());
  line.width = style.width < 1 ? 1 : style.width;
  DrawWideLine(line);
}

void DrawStyledPolyline(SurfacePoint from, SurfacePoint to, int width, const StyledLineRecord* style) {
  if (style == nullptr) return;
  const DrawingState& state = GetDrawingState();
  // Copied before the first line, because prepare changes the current foreground for each copy
  // while colour 255 must keep meaning the caller's.
  const uint8_t foreground = state.foregroundColor;
  LineRequest line;
  line.rasterMode = state.lineStyle.rasterMode;
  line.from = SurfaceToCanvas(from, state.Surface());
  line.to = SurfaceToCanvas(to, state.Surface());
  auto prepare = [&](int i, LineRequest& copy) {
    const uint16_t color = style[i].color;
    SetForegroundColor(color == 255 ? foreground : uint8_t(color & 0xFF));
    copy.color = GetForegroundColor();
    copy.pattern = style[i].pattern;
  };
  const int count = width < 2 ? 1 : width;
  if (CanvasObserver* observer = CurrentCanvasObserver()) {
    // The observer gets at most 256 colours, but the drawing below uses the full count, so style
    // must hold that many records.
    gdi::Pixel colours[256];
    for (int i = 0; i < count && i < 256; ++i)
      colours[i] = GetMapCanvas().LogicalPixel(style[i].color == 255 ? foreground : uint8_t(style[i].color & 0xFF));
    observer->ParallelLines(state.currentSurface, from, to, std::min(count, 256), colours);
  }
  const int half = count / 2;
  // Even counts lean towards the larger coordinates, unlike DrawWideLine: 4 lines take the shifts
  // -1, 0, 1, 2.
  const int even = (count > 1 && count % 2 == 0) ? 1 : 0;
  DrawParallel(line, count, [&](int i) { return count == 1 ? 0 : i - half + even; }, prepare);
  SetForegroundColor(foreground);
}

}  // namespace ostrel
