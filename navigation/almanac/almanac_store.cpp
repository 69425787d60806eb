/*
 * Holds the almanac table and turns packed 20-byte entries into records with angles in radians and
 * orbit values already worked out. DecodeCompactAlmanac reads the fields through
 * ExtractAlmanacField and hands the finished record to AlmanacStore::Put, which seals it with a
 * checksum. Validate uses the same path to replace damaged records with default entries, then has
 * the ephemerides and UTC parameters checked. The atomic section covers single copies and checks,
 * not a whole decode or validation.
 */
#include "navigation/almanac/almanac_store.h"

#include <cmath>

#include "frame/base/atomic_section.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/base/status_flags.h"
#include "geodesy/datums/geodesy_constants.h"
#include "navigation/almanac/ephemeris_store.h"
#include "frame/time/gps_clock.h"
#include "navigation/almanac/gps_clock_reset.h"

namespace ostrel {
namespace {

// 48 / 2 = 24 halfwords, so the checksum itself and the bytes after it are not covered.
constexpr uint16_t kRecordCheckedHalfwords = offsetof(AlmanacRecord, checksum) / 2;
constexpr double kInclinationBase = 0.3;  // semicircles
constexpr int kMaxUsableHealth = 62;

AlmanacRecords almanacRecords{};

bool RecordChecksumHolds(int index) {
  AtomicSection atomic;
  const AlmanacRecord& r = almanacRecords[index];
  return static_cast<uint16_t>(r.checksum) == WordXorChecksum(&r, kRecordCheckedHalfwords);
}

bool UtcParametersChecksumHolds() {
  AtomicSection atomic;
  const UtcParameters& p = GetUtcParameters();
  return static_cast<uint16_t>(p.checksum) == WordXorChecksum(&p, kUtcParametersCheckedHalfwords);
}

void ResetUtcParameters() {
  AtomicSection atomic;
  UtcParameters& p = GetUtcParameters();
  p.valid = 0;
  p.checksum = static_cast<int16_t>(WordXorChecksum(&p, kUtcParametersCheckedHalfwords));
}

// The checksum is not renewed here. In Validate the decode that follows normally overwrites the
// whole record; if it refuses the entry, the slot stays marked as having no health.
void MarkWithoutHealth(int index) {
  AtomicSection atomic;
  almanacRecords[index].health = kAlmanacHealthNone;
}

// The almanac's week: the week of the GPS time nearest to its reference time.
int16_t AlmanacWeek(int toa) {
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  // Late in the week, at second 600000, a reference time of 4096 differs by 595904, more than half
  // a week, so it belongs to the next week.
  const int d = seconds - toa;
  if (d > kHalfWeek) return static_cast<int16_t>(week + 1);
  if (d < -kHalfWeek) return static_cast<int16_t>(week - 1);
  return week;
}

bool KeepsStoredRecord(int prn, int16_t week, int toa) {
  AlmanacRecord stored{};
  {
    AtomicSection atomic;
    stored = almanacRecords[prn - 1];
  }
  // A record without health is always replaced. An equal reference time keeps the stored record,
  // so receiving the same almanac again changes nothing.
  const bool healthKnown = stored.health != kAlmanacHealthNone && stored.health != kAlmanacHealthNoneAlt;
  return healthKnown && stored.week == week && float(toa) <= stored.referenceTime;
}

}  // namespace

AlmanacRecords& GetAlmanacRecords() { return almanacRecords; }

void AlmanacStore::Put(const AlmanacRecord& record, int prn) {
  if (!IsGpsPrn(prn)) return;
  AtomicSection atomic;
  AlmanacRecord& r = almanacRecords[prn - 1];
  r = record;
  // Computed from the stored copy in the same atomic section, so the caller's checksum is ignored
  // and no reader meets a record without a matching one.
  r.checksum = static_cast<int16_t>(WordXorChecksum(&r, kRecordCheckedHalfwords));
}

int AlmanacStore::Get(AlmanacRecord& record, int prn) {
  if (!IsGpsPrn(prn)) {
    record.health = kAlmanacHealthNone;
    return 0;
  }
  {
    AtomicSection atomic;
    record = almanacRecords[prn - 1];
  }
  // Read as signed, 255 and 254 become -1 and -2 and fail the lower limit; 63 fails the upper one.
  // The record is copied either way.
  const int health = static_cast<int8_t>(record.health);
  return health >= 0 && health <= kMaxUsableHealth ? 1 : 0;
}

int AlmanacStore::Validate(int mode) {
  SetDefaultGpsWeek(static_cast<int16_t>(kDefaultAlmanacWeek - 2));
  bool changed = false;
  for (int prn = 1; prn <= kAlmanacRecordCount; ++prn) {
    if (mode != 2 && RecordChecksumHolds(prn - 1)) continue;
    MarkWithoutHealth(prn - 1);
    // Force makes the decode use the given week and skip the comparison with the stored record, so
    // no GPS time is needed.
    DecodeCompactAlmanac(DefaultAlmanacEntry(prn), prn, kDefaultAlmanacWeek, true);
    changed = true;
  }
  int ephemerisChanged = 0;
  // The mode serves as the force flag here: any non-zero mode empties every ephemeris slot, while
  // the almanac loop rebuilds everything only with 2.
  EphemerisStore::Validate(mode, ephemerisChanged);
  changed = changed || ephemerisChanged != 0;
  if (mode == 2 || !UtcParametersChecksumHolds()) {
    ResetUtcParameters();
    changed = true;
  }
  return changed ? 1 : 0;
}

double ExtractAlmanacField(int offset, int count, int exponent, bool isSigned, const AlmanacEntry& entry) {
  if (count < 1 || count > 4 || offset < 0 || offset + count > kAlmanacEntryBytes) return 0.0;
  uint32_t word = 0;
  // The first byte goes to the top of the word, so the sign bit is right for any count; ldexp
  // takes the extra shift back. Signed bytes 80 00 (hex) with exponent -19 give -2^31 x 2^-35 =
  // -0.0625.
  for (int i = 0; i < count; ++i) word |= uint32_t{entry[size_t(offset + i)]} << (24 - 8 * i);
  if (word == 0) return 0.0;
  const double value = isSigned ? double(static_cast<int32_t>(word)) : double(word);
  return std::ldexp(value, exponent + (count - 4) * 8);
}

int DecodeCompactAlmanac(const AlmanacEntry& entry, int prn, int16_t week, bool force) {
  if (!IsGpsPrn(prn)) return 0;
  const int toa = entry[2] * 4096;
  if (!force) {
    if ((StatusFlags().load() & kStatusGpsTimeKnown) == 0) return 0;
    week = AlmanacWeek(toa);
    if (KeepsStoredRecord(prn, week, toa)) return 0;
  }
  AlmanacRecord r{};
  r.referenceTime = float(toa);
  r.eccentricity = float(ExtractAlmanacField(0, 2, -21, false, entry));
  // A zero field means 0.3 semicircles, which is 54 degrees.
  const double inclination = (ExtractAlmanacField(3, 2, -19, true, entry) + kInclinationBase) * kPi;
  r.sinInclination = float(std::sin(inclination));
  r.cosInclination = float(std::cos(inclination));
  r.rightAscensionRate = ExtractAlmanacField(5, 2, -38, true, entry) * kPi - kEarthRotationRate;
  r.health = entry[7] & 0x3f;
  const double sqrtA = ExtractAlmanacField(8, 3, -11, false, entry);
  const double a = sqrtA * sqrtA;
  // The root is unsigned, so this refuses only zero, which would divide by zero below. The stored
  // record is left as it was.
  if (!(a > 0.0)) return 0;
  r.semiMajorAxis = float(a);
  // Kepler's third law: a root of 5153.6 gives an axis of about 26560 km and 1.46e-4 rad/s, a
  // little under 12 hours per orbit.
  r.meanMotion = float(std::sqrt(kEarthGravitationalConstant / (a * a * a)));
  r.ascendingNode = float(ExtractAlmanacField(11, 3, -23, true, entry) * kPi);
  r.perigeeArgument = float(ExtractAlmanacField(14, 3, -23, true, entry) * kPi);
  r.meanAnomaly = float(ExtractAlmanacField(17, 3, -23, true, entry) * kPi);
  r.week = week;
  AlmanacStore::Put(r, prn);
  return 1;
}

}  // namespace ostrel
