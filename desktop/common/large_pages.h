// Large pages (2 MB transparent huge pages) for the memory a desktop tool is
// about to fill. A tool that works through a large input in memory touches
// tens of megabytes to a gigabyte of fresh heap one 4 KB page fault at a
// time; on a virtual machine each fault costs the host's work too, and the
// faults took a third of an export's time and much of a region's build.
// Two ways, by the kind of tool:
// - A tool on one thread (the export) grows its one heap once by the room
//   it will fill and marks that room for large pages (UseLargePagesForHeap).
// - A tool on several threads (the map builder) fills heaps the allocator
//   makes for its threads as well; the allocator takes the wish for all of
//   them only from the environment at start (GLIBC_TUNABLES), so the tool
//   runs itself again with it added (StartAgainWithLargePages).
// The output is the same bytes either way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::desktop {

// Grows the heap by `bytes` now and asks for large pages there. False
// (nothing changed but the allocator's growth step) where the heap cannot
// be grown so: another allocator (a sanitizer's), or no room for it.
bool UseLargePagesForHeap(size_t bytes);

// Inputs from this size on are worth the second start (about 0.2 s of
// loading the libraries again).
inline constexpr uint64_t kLargePagesFromBytes = uint64_t(4) << 20;

// The GLIBC_TUNABLES value to start again with, or nothing: nothing when the
// input is smaller than fromBytes, when the system gives large pages only
// on request ("[madvise]" of /sys/kernel/mm/transparent_hugepage/enabled)
// is not the case, or when the tunables already say anything of the
// allocator's large pages (the second start, or the user's own choice).
std::optional<std::string> LargePageTunables(const char* tunables, std::string_view hugePageMode, uint64_t inputBytes,
                                             uint64_t fromBytes = kLargePagesFromBytes);

// Runs the program again (/proc/self/exe with the same arguments) with the
// tunables LargePageTunables gives for an input of that size; returns when
// it does not, or when the new start fails (the tool then goes on as it
// is). Call before anything is written or printed.
void StartAgainWithLargePages(char** argv, uint64_t inputBytes);

}  // namespace ostrel::desktop
