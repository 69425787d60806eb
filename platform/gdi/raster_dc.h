// A drawing context over a 16-bit bitmap: the software raster that stands in
// for the device's GDI. It draws in two ways:
//  - direct writes (single pixels and horizontal runs) are only kept inside
//    the bitmap;
//  - the pen path (lines and polylines), block transfers and solid fills are
//    kept inside the bitmap and, while one is set, the clip rectangle.
// Raster operations work on the 15-bit pixel values. Lines always set the
// same pixels for the same end points, so an XOR line drawn twice leaves the
// bitmap as it was.
#pragma once
#include <cstdint>

#include "platform/gdi/bitmap16.h"

namespace ostrel::gdi {

// How a line pixel combines the pen with the pixel already there.
enum class LineRop : uint8_t {
  kCopy = 0,        // pen
  kMerge = 1,       // pen OR pixel
  kMask = 2,        // pen AND pixel
  kXor = 3,         // pen XOR pixel
  kMaskPenNot = 4,  // pen AND NOT pixel
};
Pixel CombineLinePixel(LineRop rop, Pixel pen, Pixel pixel);

// A dash pattern draws pixel i along the line's major axis, counted from its
// first end point, when bit 15 - (i mod 16) is set.
constexpr uint16_t kSolidPattern = 0xFFFF;
constexpr bool IsDashOn(uint16_t pattern, int64_t i) { return (pattern >> (15 - (i & 15))) & 1; }

struct Pen {
  Pixel color = kBlackPixel;
  LineRop rop = LineRop::kCopy;
  uint16_t pattern = kSolidPattern;
  int width = 1;  // 1 or less: thin line; more: round pen of that diameter (at most 64)
};

class RasterDC {
 public:
  RasterDC() = default;
  explicit RasterDC(Bitmap16* bitmap) : bitmap_(bitmap) {}

  void SelectBitmap(Bitmap16* bitmap) { bitmap_ = bitmap; }
  Bitmap16* SelectedBitmap() const { return bitmap_; }

  // The clip rectangle (inclusive) of the pen path, blocks and fills.
  void SetClipRect(const Rect& clip);
  void ClearClipRect() { hasClip_ = false; }
  bool HasClipRect() const { return hasClip_; }
  // Where pen-path, block and fill output may land: the bitmap, narrowed by
  // the clip rectangle while one is set (empty without a bitmap).
  Rect DrawableRect() const;

  // Direct writes, kept inside the bitmap only.
  void WritePixel(int64_t x, int64_t y, Pixel color);
  void CombinePixel(int64_t x, int64_t y, Pixel pen, LineRop rop);
  // Pixels first..last of row y inclusive (either order), dashed by the
  // pattern counted from first.
  void WriteRun(int64_t first, int64_t last, int64_t y, Pixel color, uint16_t pattern = kSolidPattern);

  // The pen path. A thin line steps from `from` towards `to` and leaves the
  // pixel of `to` undrawn; equal end points draw nothing.
  void Line(Point from, Point to, const Pen& pen);
  // Connected lines. A thin pen draws each segment as Line does; a wider pen
  // stamps a filled disc of its width at every pixel of the centre line,
  // both end points included (round caps and joins), solid and in copy mode.
  void Polyline(const Point* points, int count, const Pen& pen);

  // Block transfers inside the bitmap (the source may overlap the target).
  // False without a bitmap or with a negative size.
  bool BitBlt(Point target, int width, int height, Point source);
  // As BitBlt, leaving the target pixel where the source pixel equals key.
  bool TransparentBlt(Point target, int width, int height, Point source, Pixel key);
  void FillSolidRect(int64_t x, int64_t y, int64_t width, int64_t height, Pixel color);

 private:
  bool Blit(Point target, int width, int height, Point source, bool keyed, Pixel key);

  Bitmap16* bitmap_ = nullptr;
  Rect clip_;
  bool hasClip_ = false;
};

}  // namespace ostrel::gdi
