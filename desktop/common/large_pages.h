// Large pages for the memory a desktop tool is about to fill. A tool that
// reads a whole job and writes it through GDAL touches tens of megabytes of
// new heap, one 4 KB page fault at a time; on a virtual machine each fault
// costs the host's work too, and the faults took a third of an export's
// time. The heap is grown once by the room given and that room is marked
// for the kernel's transparent large pages (2 MB, where the system lets a
// program ask for them: "madvise" or "always"), so that it is faulted in a
// five-hundredth as often, and the heap does not grow a step at a time
// (one system call per 128 KB).
#pragma once
#include <cstddef>

namespace ostrel::desktop {

// Grows the heap by `bytes` now and asks for large pages there. False
// (nothing changed but the allocator's growth step) where the heap cannot
// be grown so: another allocator (a sanitizer's), or no room for it.
bool UseLargePagesForHeap(size_t bytes);

}  // namespace ostrel::desktop
