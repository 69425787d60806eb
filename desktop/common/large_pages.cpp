#include "desktop/common/large_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace ostrel::desktop {
namespace {

constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
// Blocks up to this size come from the heap, not from a mapping of their
// own (the allocator's own largest threshold): a job's features and
// SQLite's page cache are such blocks.
constexpr int kHeapBlocksUpTo = 32 << 20;

}  // namespace

bool UseLargePagesForHeap(size_t bytes) {
  if (bytes < kLargePage || bytes > size_t(INT_MAX) / 2) return false;
  // Each growth of the heap takes `bytes` more than asked, and a free never
  // gives the room back while the tool runs.
  if (mallopt(M_TOP_PAD, int(bytes)) == 0 || mallopt(M_TRIM_THRESHOLD, int(2 * bytes)) == 0 ||
      mallopt(M_MMAP_THRESHOLD, kHeapBlocksUpTo) == 0) {
    return false;
  }
  const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
  // A block larger than what the heap holds free at a tool's start makes
  // it grow now, by the block and the room.
  void* probe = std::malloc(size_t(1) << 20);
  // Kept: a compiler may drop an allocation nothing uses.
  asm volatile("" : : "r"(probe) : "memory");
  const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
  std::free(probe);
  if (before == uintptr_t(-1) || after == uintptr_t(-1) || after < before + bytes) return false;
  const uintptr_t from = (before + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t to = after & ~(kLargePage - 1);
  return to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
}

}  // namespace ostrel::desktop
