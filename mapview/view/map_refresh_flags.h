// The map view's refresh request word: screens and the navigation engine OR
// bits into it, and the map update cycle consumes them. So far only the
// request and the reading of the word exist.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr uint32_t kMapRefreshFull = 0x800;
constexpr uint32_t kMapRefreshWaypoints = 0x2000;

// ORs the bits in; a request holding 0x10 or 0x100 first drops every bit
// except 0x30180.
void RequestMapRefresh(uint32_t bits);
uint32_t MapRefreshFlags();
// Clears the word (start-up and tests).
void ClearMapRefreshFlags();

}  // namespace ostrel
