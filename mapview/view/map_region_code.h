// MapRegionCode: a short text kept with the map view state that names the
// region of the loaded maps; empty at start. The screens compare it with
// "NA" and "N.A" (the regions whose routes get a profile without an
// elevation layer). GUI thread.
#pragma once
#include <cstddef>

namespace ostrel {

inline constexpr size_t kMapRegionCodeBytes = 8;

// The NUL-terminated code (at most 7 characters).
char (&MapRegionCode())[kMapRegionCodeBytes];

}  // namespace ostrel
