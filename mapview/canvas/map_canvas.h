// The map canvas: the one 512 x 1024 bitmap (RGB 5-5-5) that all map
// graphics are drawn into off screen, with its surfaces (canvas_types.h), its
// colour map from logical colours to the palette, the executor of the
// request block (graphics_request.h), the few operations drawn straight on
// its raster (solid fills, cased polylines, the map clip rectangle), and
// the presenting of a surface in the window.
//
// Direct writes (single points, horizontal copy runs, polygon spans) are only
// kept inside the bitmap; every other line, blocks, fills and cased
// polylines also stay inside the map clip rectangle while one is set.
//
// Drawing happens on the GUI thread only (the thread that made the canvas);
// debug builds check it. Only the map screens present the canvas: drawing
// and layer flushes only mark it pending.
#pragma once
#include <cstdint>
#include <thread>

#include "mapview/canvas/canvas_types.h"
#include "mapview/canvas/graphics_request.h"
#include "platform/gdi/bitmap16.h"
#include "platform/gdi/raster_dc.h"
#include "platform/gui/core/display.h"

namespace ostrel {

// The canvas bitmap: 512 x 1024 pixels of RGB 5-5-5 with a row table.
using CanvasBitmap = gdi::Bitmap16;

class MapCanvas {
 public:
  static constexpr int kWidth = 512;
  static constexpr int kHeight = 1024;
  // The program's exit code when the canvas cannot be made.
  static constexpr int kCreateFailedExitCode = 111;

  // Makes the bitmap for the window's device context (the kit display the
  // window shows); a second call changes nothing. Ends the program with
  // kCreateFailedExitCode when the bitmap cannot be made.
  void Create(gui::GuiDisplay* deviceContext);
  // Releases the bitmap and forgets the device context; nothing when it was
  // not made.
  void Destroy();
  bool IsCreated() const { return bitmap_.IsValid(); }
  gui::GuiDisplay* DeviceContext() const { return deviceContext_; }

  // Carries out one request (graphics_request.h).
  void ExecuteGraphicsOp(const GraphicsOpRequest& request);
  // What a line request with equal ends at canvas point x, y (as the
  // request's coordinates carry them) does in the colour and raster mode
  // of the byte: one pixel. The request itself is neither read nor changed.
  void ExecutePoint(uint8_t colorMode, uint16_t x, uint16_t y);

  // The colour map: the palette index of each logical colour.
  void SetColorMapEntry(int logicalColor, uint16_t value);
  uint8_t ColorMapEntry(int logicalColor) const { return colorMap_[logicalColor & 0x0F]; }
  gdi::Pixel LogicalPixel(int logicalColor) const { return pixels_[logicalColor & 0x0F]; }
  // Set once the whole colour map was built.
  bool IsInitialised() const { return initialised_; }
  void SetInitialised() { initialised_ = true; }

  CanvasBitmap& Bitmap() { return bitmap_; }
  const CanvasBitmap& Bitmap() const { return bitmap_; }
  gdi::RasterDC& Raster() { return dc_; }
  // The pixel at a canvas point (black outside).
  gdi::Pixel PixelAt(int x, int y) const;

  bool IsPresentPending() const { return presentPending_; }
  void SetPresentPending(bool pending) { presentPending_ = pending; }
  uint8_t PresentSurface() const { return presentSurface_; }
  void SetPresentSurface(uint8_t surface) { presentSurface_ = surface; }
  SurfaceRect& LastCursorRect() { return lastCursorRect_; }

  // Whether the calling thread is the one that made the canvas.
  bool OnCanvasThread() const;

 private:
  void ExecuteLine(const GraphicsOpRequest& request, gdi::Point from, gdi::Point to);
  void ExecuteBlock(const GraphicsOpRequest& request, gdi::Point source, gdi::Point target);

  CanvasBitmap bitmap_;
  gdi::RasterDC dc_{&bitmap_};
  gui::GuiDisplay* deviceContext_ = nullptr;
  bool rasterCapable_ = false;
  bool initialised_ = false;
  uint8_t colorMap_[kLogicalColorCount] = {};
  gdi::Pixel pixels_[kLogicalColorCount] = {};
  bool presentPending_ = false;
  uint8_t presentSurface_ = kSurfaceScreen;
  SurfaceRect lastCursorRect_{0, -1, 0, -1};
  std::thread::id thread_;
};

MapCanvas& GetMapCanvas();

// The palette: colour i as 0x00RRGGBB, and the index nearest to an RGB
// colour (smallest sum of squared differences, the lower index on a tie).
uint32_t PaletteColor(int index);
uint8_t NearestPaletteIndex(uint8_t red, uint8_t green, uint8_t blue);
// The palette index of a 12-bit logical colour value 0x0RGB.
uint8_t PaletteIndexOfColorValue(uint16_t value);

// Fills the colour map from the request block's logical colour values and
// marks the canvas initialised.
void BuildColorMap();

// Fills the whole current surface (inclusive) with a logical colour.
void FillSurface(uint8_t color);
// Fills right - left by bottom - top pixels at (left, top) of the current
// surface with the background colour.
void FillSurfaceRect(const SurfaceRect& rect);
// Surface 0, or the current surface, in the background colour.
void ClearScreenSurface();
void ClearCurrentSurface();

// The style of a cased polyline: colour 255 is the current foreground
// colour, any other value a logical colour.
struct CasedLineStyle {
  uint8_t outerColor = 255;
  uint8_t innerColor = 255;
};
constexpr uint8_t kForegroundStyleColor = 255;
// A polyline with a round pen of the given width in the outer colour, then,
// for widths of 3 and more, one 2 pixels narrower in the inner colour.
void DrawCasedPolyline(const CanvasPoint* points, int count, int penWidth, const CasedLineStyle& style);

// The map image's clip rectangle 0..383 x 0..383, and its removal.
void SetMapClipRegion();
void ClearMapClipRegion();

// Marks the whole present surface as due for the window (drawing code and
// layer flushes; the map screens present).
void MarkMapCanvasPending();
// Copies a rectangle (inclusive, screen pixels) of a screen surface to the
// same place in the window (a strip panel drawn with the map primitives).
bool PresentMapCanvasRect(uint8_t surface, const SurfaceRect& rect);

}  // namespace ostrel
