#include "desktop/common/large_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace ostrel::desktop {
namespace {

constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
// Blocks up to this size come from the heap, not from a mapping of their
// own (the allocator's own largest threshold): a job's features and
// SQLite's page cache are such blocks.
constexpr int kHeapBlocksUpTo = 32 << 20;

constexpr char kTunablesVariable[] = "GLIBC_TUNABLES";
constexpr char kLargePagesTunable[] = "glibc.malloc.hugetlb";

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

std::optional<std::string> LargePageTunables(const char* tunables, std::string_view hugePageMode, uint64_t inputBytes,
                                             uint64_t fromBytes) {
  if (inputBytes < fromBytes || hugePageMode.find("[madvise]") == std::string_view::npos) return std::nullopt;
  const std::string_view given = tunables != nullptr ? tunables : "";
  if (given.find(kLargePagesTunable) != std::string_view::npos) return std::nullopt;
  std::string wanted(given);
  if (!wanted.empty()) wanted += ':';
  return wanted + kLargePagesTunable + "=1";
}

void StartAgainWithLargePages(char** argv, uint64_t inputBytes) {
#ifdef __GLIBC__
  std::ifstream modeFile("/sys/kernel/mm/transparent_hugepage/enabled");
  const std::string mode{std::istreambuf_iterator<char>(modeFile), std::istreambuf_iterator<char>()};
  const char* given = std::getenv(kTunablesVariable);
  const std::optional<std::string> before = given != nullptr ? std::optional<std::string>(given) : std::nullopt;
  const std::optional<std::string> tunables = LargePageTunables(given, mode, inputBytes);
  if (!tunables || ::setenv(kTunablesVariable, tunables->c_str(), 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  // Not started again: the tool goes on as it is, and a child it starts
  // inherits the environment as it was.
  if (before) ::setenv(kTunablesVariable, before->c_str(), 1);
  else ::unsetenv(kTunablesVariable);
#else
  (void)argv;
  (void)inputBytes;
#endif
}

}  // namespace ostrel::desktop
