// MapRegionCode: a short text kept with the map view state that names the
// region of the loaded maps; empty at start and until a map set supplies
// one. The screens compare it with "NA" and "N.A" (the regions whose routes
// get a profile without an elevation layer). GUI thread.
#pragma once

namespace ostrel {

// The NUL-terminated code.
const char* MapRegionCode();
// Keeps at most 7 characters of the code (null: empty).
void SetMapRegionCode(const char* code);

}  // namespace ostrel
