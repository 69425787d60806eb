// A 16-bit memory bitmap: pixels RGB 5-5-5 (red in bits 10-14, green 5-9,
// blue 0-4, bit 15 clear), reached through a row table with row 0 at the top
// of the image. The bitmap owns its pixels; Create and Release may be called
// any number of times. Its memory comes zeroed from the system (black
// without writing it), so pages nothing has drawn on take no memory, and
// Clear gives them back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel::gdi {

using Pixel = uint16_t;

constexpr Pixel kPixelMask = 0x7FFF;
constexpr Pixel kWhitePixel = 0x7FFF;
constexpr Pixel kBlackPixel = 0x0000;

// Packs 8-bit channels into a pixel, keeping the top five bits of each.
constexpr Pixel PackRgb555(uint8_t red, uint8_t green, uint8_t blue) {
  return Pixel(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
}
// Widens a 5-bit channel to eight bits ((v << 3) | (v >> 2)), so that 31
// becomes 255 and 0 stays 0.
constexpr uint8_t WidenChannel5(unsigned v) { return uint8_t(((v & 31) << 3) | ((v & 31) >> 2)); }
// The pixel as 0x00RRGGBB.
constexpr uint32_t Rgb555ToRgb888(Pixel p) {
  return uint32_t(WidenChannel5(p >> 10)) << 16 | uint32_t(WidenChannel5(p >> 5)) << 8 | WidenChannel5(p);
}

// Inclusive rectangle in bitmap pixels.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = -1;
  int32_t bottom = -1;

  constexpr bool IsEmpty() const { return right < left || bottom < top; }
  constexpr bool Contains(int64_t x, int64_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  constexpr Rect Intersect(const Rect& o) const {
    return Rect{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
                bottom < o.bottom ? bottom : o.bottom};
  }
  constexpr bool operator==(const Rect&) const = default;
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  constexpr bool operator==(const Point&) const = default;
};

class Bitmap16 {
 public:
  Bitmap16() = default;
  Bitmap16(const Bitmap16&) = delete;
  Bitmap16& operator=(const Bitmap16&) = delete;

  // Makes a width x height bitmap of black pixels; false (and no bitmap)
  // when the size is not positive or the memory cannot be had.
  bool Create(int width, int height);
  void Release();
  ~Bitmap16() { Release(); }
  // Every pixel black, the memory of a large bitmap given back (it is
  // zeroed again as it is drawn on).
  void Clear();
  bool IsValid() const { return !rows_.empty(); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rect Bounds() const { return Rect{0, 0, width_ - 1, height_ - 1}; }
  bool Contains(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Row y (0 at the top); y must lie inside the bitmap.
  Pixel* Row(int y) { return rows_[size_t(y)]; }
  const Pixel* Row(int y) const { return rows_[size_t(y)]; }
  // Pixels from one row to the next.
  size_t Stride() const { return size_t(width_); }

 private:
  int width_ = 0;
  int height_ = 0;
  Pixel* bits_ = nullptr;
  size_t bytes_ = 0;
  bool mapped_ = false;  // bits_ is a mapping of its own (a large bitmap), else calloc's
  std::vector<Pixel*> rows_;
};

}  // namespace ostrel::gdi
