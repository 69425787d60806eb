// The GPS satellites the program keeps almanac and ephemeris data for, by
// their numbers (PRN): 1 to 32.
#pragma once

namespace ostrel {

constexpr int kLastGpsPrn = 32;

constexpr bool IsGpsPrn(int prn) { return prn >= 1 && prn <= kLastGpsPrn; }

}  // namespace ostrel
