#include "platform/gdi/bitmap16.h"

#include <new>

namespace ostrel::gdi {

bool Bitmap16::Create(int width, int height) {
  Release();
  if (width <= 0 || height <= 0) return false;
  try {
    bits_.assign(size_t(width) * size_t(height), kBlackPixel);
    rows_.resize(size_t(height));
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  for (int y = 0; y < height; ++y) rows_[size_t(y)] = bits_.data() + size_t(y) * Stride();
  return true;
}

void Bitmap16::Release() {
  std::vector<Pixel*>().swap(rows_);
  std::vector<Pixel>().swap(bits_);
  width_ = 0;
  height_ = 0;
}

}  // namespace ostrel::gdi
