// A tool that works through a large input in memory starts again with the C
// library's allocator asking the system for large pages (2 MB transparent
// huge pages): a region's build touches a gigabyte of fresh memory, and its
// page faults on 4 KB pages took much of its processor time (large pages
// halve the faults of a build of 8,000 towns and take about a fifth off its
// time). The allocator takes the wish only from the environment at
// start (GLIBC_TUNABLES), so the tool runs itself again with it added; the
// output is the same bytes either way.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::desktop {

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
