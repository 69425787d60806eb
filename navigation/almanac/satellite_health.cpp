/*
 * Decides whether a satellite may be used and turns signal strength into a bar level.
 * IsSatelliteUsable picks the source: a nonzero CheckAge sends the question to the ephemeris
 * health, otherwise the almanac health answers. Both paths share the list of bad five-bit codes
 * but test different upper bits.
 */
#include "navigation/almanac/satellite_health.h"

#include <algorithm>
#include <array>

#include "frame/base/critical_section.h"
#include "navigation/almanac/almanac_store.h"
#include "navigation/almanac/ephemeris_store.h"

namespace ostrel {
namespace {

constexpr std::array<unsigned, 11> kBadHealthCodes = {2, 3, 11, 12, 20, 21, 23, 24, 28, 29, 31};
constexpr std::array<uint16_t, 20> kSignalThresholds = {0,  4,  5,  7,  8,  10,  12,  13,  18,  22,
                                                        28, 34, 43, 53, 64, 81, 102, 128, 161, 202};
constexpr unsigned kEphemerisBadBits = 0xe0;
constexpr unsigned kAlmanacBadBit = 0x20;
constexpr int kBoostLevels = 2;

}  // namespace

bool IsBadHealthCode(unsigned health) {
  // The mask drops the upper bits, so 0x22 is looked up as 2 and found; callers test those upper
  // bits themselves.
  return std::find(kBadHealthCodes.begin(), kBadHealthCodes.end(), health & 0x1f) != kBadHealthCodes.end();
}

int IsEphemerisHealthUsable(int index) {
  // The lock spans the slot lookup and the copy, so both see the same store contents.
  CriticalSectionGuard lock(GlobalDataLock());
  const int prn = index + 1;
  if (EphemerisStore::FindSlot(prn) < 0) return 1;
  EphemerisRecord record{};
  EphemerisStore::Get(record, prn);
  const unsigned health = record.health & 0xffu;
  return (health & kEphemerisBadBits) || IsBadHealthCode(health) ? 0 : 1;
}

int IsAlmanacHealthUsable(int index) {
  if (index < 0 || index >= kAlmanacRecordCount) return 0;
  const unsigned health = GetAlmanacRecords()[size_t(index)].health;
  // A health of 254 (0xfe) is refused too, because it contains bit 0x20.
  if (health == kAlmanacHealthNone || (health & kAlmanacBadBit) || IsBadHealthCode(health)) return 0;
  return 1;
}

int IsSatelliteUsable(int prn) {
  if (prn < 1 || prn > kAlmanacRecordCount) return 0;
  if (EphemerisStore::CheckAge(prn) != 0) return IsEphemerisHealthUsable(prn - 1);
  return IsAlmanacHealthUsable(prn - 1);
}

int SignalBarLevel(uint16_t strength, int boost) {
  int i = 0;
  while (i + 1 < int(kSignalThresholds.size()) && kSignalThresholds[size_t(i + 1)] <= strength) ++i;
  // Index 0 stays level 0 and higher indexes move up by one, so strength 9 stops at threshold 8
  // (index 4) and gives level 5, while 202 or more gives 20.
  int level = i == 0 ? 0 : i + 1;
  if (boost) level += kBoostLevels;
  return level;
}

}  // namespace ostrel
