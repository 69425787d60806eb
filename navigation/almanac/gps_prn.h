// The satellites by their numbers. GPS: PRN 1 to 32, the satellites the
// program keeps almanac and ephemeris data for. SBAS: PRN 120 to 158, which
// NMEA sentences and the receiver number after the GPS satellites, from 33,
// as their PRN less 87 (33 to 64 for PRN 120 to 151).
#pragma once

namespace ostrel {

constexpr int kLastGpsPrn = 32;

constexpr bool IsGpsPrn(int prn) { return prn >= 1 && prn <= kLastGpsPrn; }

constexpr int kFirstSbasPrn = 120;
constexpr int kLastSbasPrn = 158;
constexpr int kSbasNumberOffset = 87;  // an SBAS PRN less this is its NMEA and receiver number
constexpr int kFirstSbasNumber = kLastGpsPrn + 1;
constexpr int kLastSbasNumber = 64;
static_assert(kFirstSbasPrn - kSbasNumberOffset == kFirstSbasNumber);

}  // namespace ostrel
