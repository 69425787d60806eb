/*
 * Draws map primitives into one 16-bit bitmap and copies finished rectangles of it to the window.
 * The Execute...Request functions fill the shared request block and hand it to the canvas, which
 * picks a line, point or block routine by opcode and looks up the pixel value in its colour map.
 * Fills and cased polylines bypass the request and use the canvas raster directly. Surfaces are
 * rectangles of that same bitmap, so surface coordinates are shifted by the surface's corner. The
 * canvas must be created, and BuildColorMap run after the logical colours are set, before colours
 * come out right.
 */
#include "mapview/canvas/map_canvas.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapview/canvas/canvas_observer.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"

namespace ostrel {
namespace {

// Request coordinates above 61440 are small negative values: they become 0.
constexpr uint16_t kLargestCoordinate = 61440;

// A coordinate of -1 is stored as 65535 and comes back as 0, so the point moves to the edge
// instead of being dropped; 61440 itself still passes unchanged.
int32_t RequestCoordinate(uint16_t v) { return v > kLargestCoordinate ? 0 : v; }

// Indexed by raster mode, so the order must follow RasterMode; callers reject modes from
// kRasterModeCount up before they index it.
constexpr gdi::LineRop kLineRops[kRasterModeCount] = {
    gdi::LineRop::kCopy, gdi::LineRop::kMerge, gdi::LineRop::kMask, gdi::LineRop::kXor, gdi::LineRop::kMaskPenNot,
};

// Copies a canvas rectangle to the window, cut to the bitmap.
bool CopyToWindow(MapCanvas& canvas, int sourceX, int sourceY, int targetX, int targetY, int width, int height) {
  gui::GuiDisplay* window = canvas.DeviceContext();
  const gdi::Bitmap16& bitmap = canvas.Bitmap();
  if (window == nullptr || !bitmap.IsValid()) return false;
  // An empty rectangle counts as success, but only once window and bitmap are known to exist.
  if (width <= 0 || height <= 0) return true;
  if (sourceX < 0 || sourceY < 0 || sourceX >= bitmap.Width() || sourceY >= bitmap.Height()) return false;
  // Only the right and bottom are trimmed: in a bitmap 100 pixels wide, 20 columns from sourceX 90
  // become 10. A start outside the bitmap has already been refused.
  width = std::min(width, bitmap.Width() - sourceX);
  height = std::min(height, bitmap.Height() - sourceY);
  return window->PresentRgb555(targetX, targetY, width, height, bitmap.Row(sourceY) + sourceX, bitmap.Stride());
}

// Copies rect (inclusive, screen coordinates) from a screen surface of the
// canvas to the same place in the window.
bool CopySurfaceRect(MapCanvas& canvas, uint8_t surface, const SurfaceRect& rect) {
  if (rect.right < rect.left || rect.bottom < rect.top) return true;
  const SurfaceRect& s = SurfaceEntry(surface);
  // Only the source is shifted by the surface's corner; the target stays in screen coordinates.
  // Both sides are inclusive, hence the + 1: left 10 to right 19 is 10 columns.
  return CopyToWindow(canvas, s.left + rect.left, s.top + rect.top, rect.left, rect.top, rect.right - rect.left + 1,
                      rect.bottom - rect.top + 1);
}

}  // namespace

void MapCanvas::Create(gui::GuiDisplay* deviceContext) {
  // A second call changes nothing, so the first device context stays in use until Destroy.
  if (IsCreated()) return;
  if (!bitmap_.Create(kWidth, kHeight)) std::exit(kCreateFailedExitCode);
  deviceContext_ = deviceContext;
  rasterCapable_ = true;
  dc_.SelectBitmap(&bitmap_);
  dc_.ClearClipRect();
  // The creating thread becomes the drawing thread that ExecuteGraphicsRequest asserts.
  thread_ = std::this_thread::get_id();
}

void MapCanvas::Destroy() {
  if (!IsCreated()) return;
  bitmap_.Release();
  // With no device context, requests and window copies do nothing from here on.
  deviceContext_ = nullptr;
  initialised_ = false;
  presentPending_ = false;
  dc_.ClearClipRect();
}

bool MapCanvas::OnCanvasThread() const { return thread_ == std::this_thread::get_id(); }

void MapCanvas::SetColorMapEntry(int logicalColor, uint16_t value) {
  const int c = logicalColor & 0x0F;
  // The value is snapped to the nearest palette colour and the pixel is packed from that palette
  // entry, so two different values can end up as the same pixel.
  colorMap_[c] = PaletteIndexOfColorValue(value);
  const uint32_t rgb = PaletteColor(colorMap_[c]);
  pixels_[c] = gdi::PackRgb555(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

gdi::Pixel MapCanvas::PixelAt(int x, int y) const {
  // Outside the bitmap the answer is black, which a caller can't tell from a black pixel inside.
  return bitmap_.Contains(x, y) ? bitmap_.Row(y)[x] : gdi::kBlackPixel;
}

void MapCanvas::ExecuteGraphicsOp(const GraphicsOpRequest& request) {
  const gdi::Point source{RequestCoordinate(request.sourceX), RequestCoordinate(request.sourceY)};
  const gdi::Point target{RequestCoordinate(request.targetX), RequestCoordinate(request.targetY)};
  if (request.opcode >= kOpLineFirst && request.opcode <= kOpLineLast) {
    ExecuteLine(request, source, target);
  } else if (request.opcode >= kOpBlockMove && request.opcode <= kOpBlockLast) {
    ExecuteBlock(request, source, target);
  }
}

void MapCanvas::ExecutePoint(uint8_t colorMode, uint16_t x, uint16_t y) {
  const uint8_t mode = uint8_t(colorMode & 0x0F);
  if (mode >= kRasterModeCount) return;
  const gdi::Pixel color = pixels_[colorMode >> 4];
  // One pixel, written straight; in XOR mode it is XORed, so that drawing
  // the same point again removes it.
  if (mode == kRasterXor) {
    dc_.CombinePixel(RequestCoordinate(x), RequestCoordinate(y), color, gdi::LineRop::kXor);
  } else {
    dc_.WritePixel(RequestCoordinate(x), RequestCoordinate(y), color);
  }
}

void MapCanvas::ExecuteLine(const GraphicsOpRequest& request, gdi::Point from, gdi::Point to) {
  if (from == to) {
    // These coordinates have been through RequestCoordinate already; ExecutePoint applies it
    // again, which leaves 0 to 61440 as they are.
    ExecutePoint(request.colorMode, uint16_t(from.x), uint16_t(from.y));
    return;
  }
  const uint8_t mode = RequestRasterMode(request);
  if (mode >= kRasterModeCount) return;
  const gdi::Pixel color = pixels_[RequestColor(request)];
  // Polygon spans are solid whatever dash pattern an earlier line left in the request.
  const uint16_t pattern = request.opcode == kOpPolygonSpan ? gdi::kSolidPattern : request.pattern;
  if (from.y == to.y && mode == kRasterCopy) {
    dc_.WriteRun(from.x, to.x, from.y, color, pattern);
    return;
  }
  dc_.Line(from, to, gdi::Pen{color, kLineRops[mode], pattern, 1});
}

void MapCanvas::ExecuteBlock(const GraphicsOpRequest& request, gdi::Point source, gdi::Point target) {
  const uint8_t mode = RequestRasterMode(request);
  // Equality is tested after the conversion of small negative values, so points at -1 and -5 both
  // count as 0 here. Copying a block onto itself would change nothing, so only XOR, which yields
  // black, has work to do.
  if (source == target) {
    if (mode != kRasterXor) return;
    // The whole bitmap black (a clear of the canvas): its pages given back.
    const gdi::Rect whole = bitmap_.Bounds();
    // The shortcut needs the block to cover the whole bitmap and no clip to narrow the drawable
    // area; otherwise Clear would also wipe pixels that the fill has to leave alone.
    if (target.x <= whole.left && target.y <= whole.top && int64_t(target.x) + request.width > whole.right &&
        int64_t(target.y) + request.height > whole.bottom && dc_.DrawableRect() == whole) {
      bitmap_.Clear();
      return;
    }
    dc_.FillSolidRect(target.x, target.y, request.width, request.height, gdi::kBlackPixel);
    return;
  }
  if (!rasterCapable_) return;
  if (mode == kRasterCopy) {
    dc_.BitBlt(target, request.width, request.height, source);
  } else if (mode == kRasterTransparent) {
    dc_.TransparentBlt(target, request.width, request.height, source, gdi::kWhitePixel);
  }
}

MapCanvas& GetMapCanvas() {
  static MapCanvas canvas;
  return canvas;
}

GraphicsOpRequest& GetGraphicsRequest() {
  // Starts zeroed: opcode 0 draws nothing, and the line pattern and logical colours must be set
  // before use.
  static GraphicsOpRequest request{};
  return request;
}

void ExecuteGraphicsRequest() {
  MapCanvas& canvas = GetMapCanvas();
  if (canvas.DeviceContext() == nullptr) return;
  assert(canvas.OnCanvasThread() && "map drawing runs on the GUI thread");
  canvas.ExecuteGraphicsOp(GetGraphicsRequest());
}

void ExecuteLineRequest(CanvasPoint from, CanvasPoint to, uint8_t opcode) {
  GraphicsOpRequest& request = GetGraphicsRequest();
  // A negative coordinate wraps to 16 bits here, and RequestCoordinate recognises the small ones
  // later.
  request.sourceX = uint16_t(from.x);
  request.sourceY = uint16_t(from.y);
  request.targetX = uint16_t(to.x);
  request.targetY = uint16_t(to.y);
  request.opcode = opcode;
  ExecuteGraphicsRequest();
}

// Draws the point held back by the previous call, then holds this one. For A, B, C: adding B draws
// A, adding C draws B, and Finish sends C through the request. The colour mode is saved with the
// point, so a change between calls affects only later points.
void PointRequestSeries::Add(CanvasPoint p) {
  if (pending_) {
    MapCanvas& canvas = GetMapCanvas();
    if (canvas.DeviceContext() != nullptr) canvas.ExecutePoint(colorMode_, uint16_t(point_.x), uint16_t(point_.y));
  }
  pending_ = true;
  point_ = p;
  colorMode_ = GetGraphicsRequest().colorMode;
}

void PointRequestSeries::Finish() {
  if (!pending_) return;
  // Cleared first, so the destructor's call after an explicit Finish draws nothing; in XOR mode a
  // second draw would remove the point.
  pending_ = false;
  // The caller may have changed the request since the last Add, so the point's own colour mode is
  // put back and stays there.
  GetGraphicsRequest().colorMode = colorMode_;
  ExecuteLineRequest(point_, point_);
}

// The raster mode is taken from the request as it stands, so it must be set beforehand.
void ExecuteBlockRequest(CanvasPoint source, CanvasPoint target, int width, int height) {
  GraphicsOpRequest& request = GetGraphicsRequest();
  request.sourceX = uint16_t(source.x);
  request.sourceY = uint16_t(source.y);
  request.targetX = uint16_t(target.x);
  request.targetY = uint16_t(target.y);
  request.width = uint16_t(width);
  request.height = uint16_t(height);
  request.opcode = kOpBlockMove;
  ExecuteGraphicsRequest();
}

uint32_t PaletteColor(int index) { return gui::kGuiPalette[index & 0x0F]; }

uint8_t NearestPaletteIndex(uint8_t red, uint8_t green, uint8_t blue) {
  return gui::NearestPaletteColor(uint32_t(red) << 16 | uint32_t(green) << 8 | blue);
}

uint8_t PaletteIndexOfColorValue(uint16_t value) {
  // Each 4-bit part is scaled by 16: 0x0F80 gives red 240, green 128, blue 0, so full intensity is
  // 240, not 255, when matched to the palette.
  return NearestPaletteIndex(uint8_t(16 * ((value >> 8) & 0x0F)), uint8_t(16 * ((value >> 4) & 0x0F)),
                             uint8_t(16 * (value & 0x0F)));
}

// Later changes to the logical colours reach the canvas only when this runs again.
void BuildColorMap() {
  MapCanvas& canvas = GetMapCanvas();
  const GraphicsControllerState& controller = GetGraphicsRequest().controller;
  for (int c = 0; c < kLogicalColorCount; ++c) canvas.SetColorMapEntry(c, controller.logicalColors[c]);
  canvas.SetInitialised();
}

// Returned by reference so that an observer can be installed or removed through it; null means
// none.
CanvasObserver*& CanvasObserverSlot() {
  static CanvasObserver* observer = nullptr;
  return observer;
}

void FillSurface(uint8_t color) {
  MapCanvas& canvas = GetMapCanvas();
  const SurfaceRect& s = GetDrawingState().Surface();
  if (CanvasObserver* observer = CurrentCanvasObserver())
    observer->Fill(GetDrawingState().currentSurface, canvas.LogicalPixel(color));
  canvas.Raster().FillSolidRect(s.left, s.top, int64_t(s.right) - s.left + 1, int64_t(s.bottom) - s.top + 1,
                                canvas.LogicalPixel(color));
}

void FillSurfaceRect(const SurfaceRect& rect) {
  MapCanvas& canvas = GetMapCanvas();
  const DrawingState& state = GetDrawingState();
  const SurfaceRect& s = state.Surface();
  // The rectangle is relative to the current surface and isn't cut to it here, so the caller keeps
  // it within.
  canvas.Raster().FillSolidRect(int64_t(s.left) + rect.left, int64_t(s.top) + rect.top,
                                int64_t(rect.right) - rect.left, int64_t(rect.bottom) - rect.top,
                                canvas.LogicalPixel(state.backgroundColor));
}

void ClearScreenSurface() {
  // FillSurface works on the current surface, so the cursor screen is selected for the fill and
  // the former surface restored afterwards.
  const uint8_t saved = SetCurrentSurface(kSurfaceCursorScreen);
  FillSurface(GetBackgroundColor());
  SetCurrentSurface(saved);
}

void ClearCurrentSurface() { FillSurface(GetBackgroundColor()); }

void DrawCasedPolyline(const CanvasPoint* points, int count, int penWidth, const CasedLineStyle& style) {
  if (points == nullptr || count < 2) return;
  // Kept between calls to reuse its memory, which relies on drawing staying on one thread.
  static std::vector<gdi::Point> path;
  path.clear();
  for (int i = 0; i < count; ++i) path.push_back(gdi::Point{points[i].x, points[i].y});
  MapCanvas& canvas = GetMapCanvas();
  auto pixelOf = [&](uint8_t color) {
    return canvas.LogicalPixel(color == kForegroundStyleColor ? GetForegroundColor() : color);
  };
  const int width = std::max(penWidth, 1);
  if (CanvasObserver* observer = CurrentCanvasObserver())
    observer->CasedPolyline(GetDrawingState().currentSurface, points, count, width, pixelOf(style.outerColor),
                            pixelOf(style.innerColor));
  canvas.Raster().Polyline(path.data(), count, gdi::Pen{pixelOf(style.outerColor), gdi::LineRop::kCopy,
                                                        gdi::kSolidPattern, width});
  // The inner line goes over the outer one and is 2 pixels narrower, leaving a casing of 1 pixel
  // on each side: width 5 gets an inner line of 3. Widths 1 and 2 show the outer colour alone.
  if (width >= 3) {
    canvas.Raster().Polyline(path.data(), count, gdi::Pen{pixelOf(style.innerColor), gdi::LineRop::kCopy,
                                                          gdi::kSolidPattern, width - 2});
  }
}

void SetMapClipRegion() {
  const SurfaceRect& map = kSurfaceTable[kSurfaceMapImage];
  // The clip stays in force for all drawing through this raster until ClearMapClipRegion, so the
  // two calls belong in pairs.
  GetMapCanvas().Raster().SetClipRect(gdi::Rect{map.left, map.top, kMapRectRightLimit, kMapRectBottomLimit});
}

void ClearMapClipRegion() { GetMapCanvas().Raster().ClearClipRect(); }

// Sets the flag only; pixels reach the window through PresentMapCanvasRect, which doesn't reset
// it.
void MarkMapCanvasPending() { GetMapCanvas().SetPresentPending(true); }

bool PresentMapCanvasRect(uint8_t surface, const SurfaceRect& rect) {
  return CopySurfaceRect(GetMapCanvas(), surface, rect);
}

// An index out of range falls back to surface 0, so the reference is valid for any value.
const SurfaceRect& SurfaceEntry(uint8_t surface) { return kSurfaceTable[surface < kSurfaceCount ? surface : 0]; }

int32_t SurfaceRightLimit(uint8_t surface) {
  if (surface == kSurfaceMapImage) return kMapRectRightLimit;
  const SurfaceRect& s = SurfaceEntry(surface);
  // The largest coordinate relative to the surface, not its width: left 100 and right 299 give
  // 199.
  return s.right - s.left;
}

int32_t SurfaceBottomLimit(uint8_t surface) {
  if (surface == kSurfaceMapImage) return kMapRectBottomLimit;
  const SurfaceRect& s = SurfaceEntry(surface);
  return s.bottom - s.top;
}

}  // namespace ostrel
