// StatusFlags: the program's 32-bit word of system status bits. The fix
// pipeline, the GPS clock, the receiver decoders and the simulator set and
// clear bits from several threads, so the word is atomic: change bits with
// fetch_or / fetch_and, never by a read-modify-write of a copy.
#pragma once
#include <atomic>
#include <cstdint>

namespace ostrel {

constexpr uint32_t kStatusPositionAvailable = 0x0001;
constexpr uint32_t kStatusReceiverPosition = 0x0002;
constexpr uint32_t kStatusTimeValid = 0x0010;
constexpr uint32_t kStatusStartBit = 0x0080;  // always set by the start value
// GPS time known: the receiver's time has set the device clock (the raw-data
// recorder's "GPS time valid").
constexpr uint32_t kStatusGpsTimeKnown = 0x0400;
constexpr uint32_t kStatusNo3dFix = 0x4000;
constexpr uint32_t kStatusSimulation = 0x10000;
// The survey state has been prepared by the survey settings; NMEA output
// stays silent from then on.
constexpr uint32_t kStatusSurveyInitialised = 0x200000;

std::atomic<uint32_t>& StatusFlags();

// Gives StatusFlags its start value: position available when a valid fix is
// stored (otherwise "no 3-D fix"), bit 0x80 always, time valid when the GPS
// clock is marked as set. Start-up asks the current fix and the GPS clock
// (InitStatusFlags() of position_fix.h) and hands their answers here.
void InitStatusFlags(bool validFixStored, bool gpsClockSet);

}  // namespace ostrel
