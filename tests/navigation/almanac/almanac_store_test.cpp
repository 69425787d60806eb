// The almanac store with its default almanac, the ephemeris store and the
// satellite health tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/window/tick_counter.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/base/status_flags.h"
#include "navigation/almanac/almanac_store.h"
#include "navigation/almanac/ephemeris_store.h"
#include "frame/time/gps_clock.h"
#include "navigation/almanac/gps_clock_reset.h"
#include "navigation/almanac/satellite_health.h"
#include "tests/navigation/nav_test_support.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kPi;

// Validate(2) puts the default almanac back before and after each test, so records changed by one
// test never reach the next.
class AlmanacTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nav_test::ResetNavigationWorld();
    AlmanacStore::Validate(2);
  }
  void TearDown() override { AlmanacStore::Validate(2); }

  // The low byte of the health value carries the health code, so the default 256 is code 0 and 256
  // + 0x22 is code 0x22. The issue of 40 is what GetIssue must return later.
  static EphemerisRecord Ephemeris(int16_t week, float referenceTime, uint16_t health = 256) {
    EphemerisRecord r{};
    r.week = week;
    r.referenceTime = referenceTime;
    r.issue = 40;
    r.health = health;
    return r;
  }
};

TEST_F(AlmanacTest, DefaultEntryOfPrn1Decodes) {
  AlmanacRecord r{};
  EXPECT_EQ(AlmanacStore::Get(r, 1), 1);
  EXPECT_NEAR(r.eccentricity, 0.0052538, 1e-7);
  EXPECT_EQ(r.referenceTime, 589824.0f);
  // The almanac carries the square root of the semi-major axis and the record holds its square,
  // about 26,560 km. The mean motion below is in radians per second and gives one orbit in about
  // 11 h 58 min.
  EXPECT_NEAR(r.semiMajorAxis, 5153.6494 * 5153.6494, 1.0);
  EXPECT_NEAR(r.meanMotion, 1.4586e-4, 1e-8);
  EXPECT_EQ(r.health, 0);
  EXPECT_EQ(r.week, kDefaultAlmanacWeek);
  EXPECT_EQ(DefaultGpsWeek(), kDefaultAlmanacWeek - 2);
}

TEST_F(AlmanacTest, EveryDefaultRecordIsAPlausibleOrbit) {
  for (int prn = 1; prn <= 32; ++prn) {
    AlmanacRecord r{};
    EXPECT_EQ(AlmanacStore::Get(r, prn), 1) << prn;
    EXPECT_GT(r.semiMajorAxis, 2.6e7f);
    EXPECT_LT(r.semiMajorAxis, 2.7e7f);
    EXPECT_LT(r.eccentricity, 0.03f);
    // 0.3 pi is 54 degrees, and the tolerance on the cosine admits inclinations from about 50 to
    // 57 degrees.
    EXPECT_NEAR(r.cosInclination, std::cos(0.3 * kPi), 0.05);
  }
}

TEST_F(AlmanacTest, ExtractAlmanacFieldScalesAndSigns) {
  // Fields are read high byte first from a start byte and a byte count, then scaled by a power of
  // two. Bytes 0x2b 0x0a are 11018, and 11018 / 2^21 is 0.0052538. Bytes 0xff 0xfe are -2 when
  // signed and 65534 when not, and 0x80 0 0 is -2^23, which scales to -1.
  const AlmanacEntry entry = {0x2b, 0x0a, 0x90, 0xff, 0xfe, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_DOUBLE_EQ(ExtractAlmanacField(0, 2, -21, false, entry), 0x2b0a * std::ldexp(1.0, -21));
  EXPECT_DOUBLE_EQ(ExtractAlmanacField(3, 2, -19, true, entry), -2 * std::ldexp(1.0, -19));
  EXPECT_DOUBLE_EQ(ExtractAlmanacField(3, 2, 0, false, entry), 0xfffe);
  EXPECT_DOUBLE_EQ(ExtractAlmanacField(11, 3, -23, true, entry), -1.0);
  EXPECT_EQ(ExtractAlmanacField(5, 2, -38, true, entry), 0.0);
  EXPECT_EQ(ExtractAlmanacField(18, 4, 0, false, entry), 0.0);  // beyond the entry
}

TEST_F(AlmanacTest, DamagedRecordsAndParametersAreRebuilt) {
  AlmanacRecord good{};
  AlmanacStore::Get(good, 5);
  // Records are indexed by PRN - 1, so this is PRN 5 and the next line PRN 7. Writing past Put
  // leaves the stored checksums as they were, which is how Validate notices the damage.
  GetAlmanacRecords()[4].eccentricity = 0.5f;  // checksum no longer holds
  GetAlmanacRecords()[6].health = 40;
  UtcParameters& p = GetUtcParameters();
  p.valid = 1;
  // The checksum is renewed after the flag is set, so the block counts as intact and must survive
  // the rebuilding of the records around it.
  p.checksum = int16_t(WordXorChecksum(&p, kUtcParametersCheckedHalfwords));
  EXPECT_EQ(AlmanacStore::Validate(0), 1);
  AlmanacRecord r{};
  AlmanacStore::Get(r, 5);
  EXPECT_EQ(std::memcmp(&r, &good, sizeof r), 0);
  EXPECT_EQ(GetUtcParameters().valid, 1);  // intact: kept
  // p refers to the live block, so this change without a new checksum damages it. Validate then
  // clears it and returns 1, and the last call returns 0 because nothing is left to rebuild.
  p.a0 = 3.0f;                               // damaged
  EXPECT_EQ(AlmanacStore::Validate(0), 1);
  EXPECT_EQ(GetUtcParameters().valid, 0);
  EXPECT_EQ(AlmanacStore::Validate(0), 0);
}

TEST_F(AlmanacTest, PutAndGetRefuseOtherPrns) {
  AlmanacRecord r{};
  r.health = 7;
  // With PRN - 1 as the index, 33 would land behind the table and 0 in front of it.
  AlmanacStore::Put(r, 33);
  AlmanacStore::Put(r, 0);
  EXPECT_EQ(AlmanacStore::Validate(0), 0);  // nothing was overwritten
  AlmanacRecord out{};
  out.health = 3;
  EXPECT_EQ(AlmanacStore::Get(out, 33), 0);
  // A refused Get still writes health 255, which the health tests treat as unusable, so a caller
  // that ignores the return value does not go on with its old health.
  EXPECT_EQ(out.health, 255);
  r.health = 62;
  // Get returns 1 for a record with health 62 but 0 for one with 254, although Put stores both.
  AlmanacStore::Put(r, 9);
  EXPECT_EQ(AlmanacStore::Get(out, 9), 1);
  r.health = 254;
  AlmanacStore::Put(r, 9);
  EXPECT_EQ(AlmanacStore::Get(out, 9), 0);
}

TEST_F(AlmanacTest, DecodeWithoutForceNeedsTimeAndKeepsANewerRecord) {
  const AlmanacEntry& entry = DefaultAlmanacEntry(3);
  EXPECT_EQ(DecodeCompactAlmanac(entry, 3, 0, false), 0);  // GPS time not known
  nav_test::SetClock(2200, 589824.0 + 1000);
  // Setting the clock is not enough: the decoder also needs the flag that says GPS time is known.
  StatusFlags().fetch_or(kStatusGpsTimeKnown);
  EXPECT_EQ(DecodeCompactAlmanac(entry, 3, 0, false), 1);  // stored record is of another week
  AlmanacRecord r{};
  AlmanacStore::Get(r, 3);
  EXPECT_EQ(r.week, 2200);
  EXPECT_EQ(DecodeCompactAlmanac(entry, 3, 0, false), 0);  // same week, not older
  // Within week 2201 the reference time would be 589,814 s ahead, more than half a week of 302,400
  // s. It is therefore taken as week 2200, the week already stored, and the entry is refused
  // again.
  nav_test::SetClock(2201, 10.0);  // toa 589824 lies in the week before
  EXPECT_EQ(DecodeCompactAlmanac(entry, 3, 0, false), 0);
}

TEST_F(AlmanacTest, HealthTests) {
  struct Case {
    unsigned health;
    int usable;
  } cases[] = {{0x00, 1}, {0x05, 1}, {0x22, 0}, {0x02, 0}, {0x1f, 0}, {0x20, 0}, {255, 0}};
  for (const Case& c : cases) {
    AlmanacRecord r{};
    // The whole record is read and written back with only its health changed, so each case differs
    // in nothing else.
    AlmanacStore::Get(r, 4);
    r.health = uint8_t(c.health);
    AlmanacStore::Put(r, 4);
    // This function counts satellites from 0 and IsSatelliteUsable from 1, so 3 and 4 are the same
    // satellite. With no ephemeris for it, both answers come from the almanac's health.
    EXPECT_EQ(IsAlmanacHealthUsable(3), c.usable) << c.health;
    EXPECT_EQ(IsSatelliteUsable(4), c.usable) << c.health;
  }
  EXPECT_EQ(IsSatelliteUsable(0), 0);
  EXPECT_EQ(IsSatelliteUsable(33), 0);
}

TEST_F(AlmanacTest, EphemerisAgeAndHealth) {
  nav_test::SetClock(2200, 10000.0);
  // An age of exactly 7200 s is still accepted and gives 2, while one second more gives 0. Further
  // down, a reference time 500 s ahead of the clock gives 1.
  EphemerisStore::Put(Ephemeris(2200, 10000.0f - 7200.0f, 256 + 0x22), 6);
  EXPECT_EQ(EphemerisStore::CheckAge(6), 2);
  EXPECT_EQ(IsSatelliteUsable(6), 0);  // ephemeris health 0x22 is bad
  EXPECT_EQ(IsEphemerisHealthUsable(6), 1);  // PRN 7: no ephemeris
  EphemerisStore::Put(Ephemeris(2200, 10000.0f - 7201.0f, 256 + 0x22), 6);
  EXPECT_EQ(EphemerisStore::CheckAge(6), 0);
  EXPECT_EQ(EphemerisStore::GetIssue(6), -1);
  EXPECT_EQ(IsSatelliteUsable(6), 1);  // back to the almanac's health
  // The old week has 604,800 - 604,000 = 800 s left, and with 10,000 s of the new week the age is
  // 10,800 s. Comparing the seconds alone would put it far in the future.
  EphemerisStore::Put(Ephemeris(2199, 604000.0f, 256), 8);  // 10800 s before: across the week
  EXPECT_EQ(EphemerisStore::CheckAge(8), 0);
  EphemerisStore::Put(Ephemeris(2200, 10500.0f, 256 + 0x05), 9);
  EXPECT_EQ(EphemerisStore::CheckAge(9), 1);
  EXPECT_EQ(IsSatelliteUsable(9), 1);
  int changed = 0;
  EphemerisStore::Validate(0, changed);
  EXPECT_EQ(changed, 0);  // the incremental checksums hold
  EXPECT_EQ(EphemerisStore::GetIssue(9), 40);
}

TEST_F(AlmanacTest, EphemerisStoreReplacesSlot0WhenFull) {
  // Empty slots are taken from the end, so PRN 1 gets the last slot and PRN kEphemerisSlots gets
  // slot 0. That makes it the one PRN 30 pushes out.
  for (int prn = 1; prn <= kEphemerisSlots; ++prn) EphemerisStore::Put(Ephemeris(2200, 0), prn);
  EXPECT_EQ(EphemerisStore::FindSlot(1), kEphemerisSlots - 1);  // the last empty slot is taken first
  EphemerisStore::Put(Ephemeris(2200, 0), 30);
  EXPECT_EQ(EphemerisStore::FindSlot(30), 0);
  EXPECT_EQ(EphemerisStore::FindSlot(kEphemerisSlots), -1);
  EphemerisRecord r{};
  EphemerisStore::Get(r, 31);
  float marker;
  // For a PRN without an ephemeris, Get marks the record with the float -1 at byte 160 of its
  // data. It is copied out because the bytes cannot simply be read as a float.
  std::memcpy(&marker, r.data + 160, 4);
  EXPECT_EQ(marker, -1.0f);
  int changed = 0;
  // Mode 1 empties the store even though nothing is damaged, and reports this through changed.
  EphemerisStore::Validate(1, changed);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(EphemerisStore::FindSlot(30), -1);
}

TEST(SignalBarLevel, Thresholds) {
  // Each case is strength, flag and expected level. The level jumps from 0 to 2 at strength 4 and
  // stays at 20 from 202 up to 65535. The flag adds 2 on top, even past that limit, so 202 with it
  // gives 22.
  const int cases[][3] = {{3, 0, 0}, {4, 0, 2}, {5, 0, 3}, {0, 1, 2}, {201, 0, 19}, {202, 0, 20}, {202, 1, 22},
                          {65535, 0, 20}};
  for (const auto& c : cases) EXPECT_EQ(SignalBarLevel(uint16_t(c[0]), c[1]), c[2]) << c[0];
}

}  // namespace
}  // namespace ostrel
