/*
 * Keeps the pending request bits in one atomic word, so that setting and reading them needs no
 * lock.
 */
#include "mapview/view/map_refresh_flags.h"

#include <atomic>

namespace ostrel {
namespace {

constexpr uint32_t kRestartBits = 0x10 | 0x100;
constexpr uint32_t kKeptOnRestart = 0x30180;

std::atomic<uint32_t> mapRefreshFlags{0};

}  // namespace

void RequestMapRefresh(uint32_t bits) {
  // With 0x2000 pending, a request of 0x10 leaves just 0x10.
  if (bits & kRestartBits) mapRefreshFlags.fetch_and(kKeptOnRestart);
  mapRefreshFlags.fetch_or(bits);
}

uint32_t MapRefreshFlags() { return mapRefreshFlags.load(); }

void ClearMapRefreshFlags() { mapRefreshFlags.store(0); }

}  // namespace ostrel
