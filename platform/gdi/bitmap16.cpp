#include "platform/gdi/bitmap16.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace ostrel::gdi {
namespace {

// From this size on a bitmap has pages of its own, which Clear can give
// back; a smaller one comes from calloc.
constexpr size_t kOwnPagesBytes = 64 * 1024;

}  // namespace

bool Bitmap16::Create(int width, int height) {
  Release();
  if (width <= 0 || height <= 0) return false;
  static_assert(kBlackPixel == 0, "black is the zero the memory comes with");
  const size_t bytes = size_t(width) * size_t(height) * sizeof(Pixel);
  if (bytes >= kOwnPagesBytes) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return false;
    bits_ = static_cast<Pixel*>(pages);
    mapped_ = true;
  } else {
    bits_ = static_cast<Pixel*>(std::calloc(size_t(width) * size_t(height), sizeof(Pixel)));
    if (bits_ == nullptr) return false;
  }
  bytes_ = bytes;
  try {
    rows_.resize(size_t(height));
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  for (int y = 0; y < height; ++y) rows_[size_t(y)] = bits_ + size_t(y) * Stride();
  return true;
}

void Bitmap16::Clear() {
  if (bits_ == nullptr) return;
  // A private mapping's pages given back read as zeros again.
  if (!mapped_ || madvise(bits_, bytes_, MADV_DONTNEED) != 0) std::memset(bits_, 0, bytes_);
}

void Bitmap16::Release() {
  std::vector<Pixel*>().swap(rows_);
  if (mapped_) {
    munmap(bits_, bytes_);
  } else {
    std::free(bits_);
  }
  bits_ = nullptr;
  bytes_ = 0;
  mapped_ = false;
  width_ = 0;
  height_ = 0;
}

}  // namespace ostrel::gdi
