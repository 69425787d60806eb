// The built-in default almanac: one 20-byte packed entry per satellite,
// PRN 1 first, laid out like the almanac words of the GPS navigation message
// (IS-GPS-200), most significant byte first:
//   0-1 eccentricity (unsigned, 2^-21), 2 reference time (unsigned, 2^12 s),
//   3-4 inclination offset from 0.3 semicircles (signed, 2^-19 semicircles),
//   5-6 rate of right ascension (signed, 2^-38 semicircles/s), 7 health (low
//   6 bits), 8-10 square root of the semi-major axis (unsigned, 2^-11),
//   11-13 longitude of the ascending node, 14-16 argument of perigee,
//   17-19 mean anomaly (each signed, 2^-23 semicircles).
// It replaces every almanac record that is missing or damaged.
#pragma once
#include <array>
#include <cstdint>

namespace ostrel {

constexpr int kAlmanacEntryBytes = 20;
using AlmanacEntry = std::array<uint8_t, kAlmanacEntryBytes>;

// The GPS week of the default almanac.
constexpr int16_t kDefaultAlmanacWeek = 1221;

// The packed entry of PRN 1..32.
const AlmanacEntry& DefaultAlmanacEntry(int prn);

}  // namespace ostrel
