// Whether a satellite may be used, from its ephemeris health while a current
// ephemeris is held and from its almanac health otherwise, and the signal
// bar level of the satellite page.
#pragma once
#include <cstdint>

namespace ostrel {

// PRN 1..32; 0 outside.
int IsSatelliteUsable(int prn);
// index = PRN - 1. 1 when no ephemeris is held; 0 when the health has any of
// the bits 0xe0 or its low five bits are a bad health code.
int IsEphemerisHealthUsable(int index);
// index = PRN - 1. 0 when the almanac health is 255, has bit 0x20 or its low
// five bits are a bad health code.
int IsAlmanacHealthUsable(int index);
// True when the low five bits of health are one of the codes that mark a
// satellite unusable.
bool IsBadHealthCode(unsigned health);

// 0..22: the bar level of a signal strength (level 1 never occurs), plus 2
// with boost.
int SignalBarLevel(uint16_t strength, int boost);

}  // namespace ostrel
