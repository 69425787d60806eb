/*
 * Holds the map's pending redraw requests in one atomic word that posters add to and the update
 * cycle reads and clears.
 */
#include "frame/device/map_refresh_flags.h"

#include <atomic>

namespace ostrel {
namespace {

constexpr uint32_t kRestartBits = kMapRefreshOverlays | kMapRefreshAbort;

std::atomic<uint32_t> mapRefreshFlags{0};

}  // namespace

void RequestMapRefresh(uint32_t bits) {
  if ((bits & kRestartBits) == 0) {
    mapRefreshFlags.fetch_or(bits);
    return;
  }
  uint32_t word = mapRefreshFlags.load();
  // A failed exchange reloads word, so the new value is computed again from the current bits.
  // Posting 0x10 onto 0x10800 leaves 0x10010: the re-centre bit stays, the full render is dropped.
  while (!mapRefreshFlags.compare_exchange_weak(word, (word & kMapRefreshKeptOnRestart) | bits)) {
  }
}

void MergeMapRefresh(uint32_t bits) { mapRefreshFlags.fetch_or(bits); }

void SetMapRefresh(uint32_t word) { mapRefreshFlags.store(word); }

void ClearMapRefresh(uint32_t bits) { mapRefreshFlags.fetch_and(~bits); }

uint32_t GetMapRefresh() { return mapRefreshFlags.load(); }

bool IsMapRefreshAborted() { return (mapRefreshFlags.load() & kMapRefreshAbort) != 0; }

std::array<std::atomic<uint16_t>, 2>& MapViewFlagWords() {
  static std::array<std::atomic<uint16_t>, 2> words{};
  return words;
}

}  // namespace ostrel
