/*
 * Keeps the status word in one function-local atomic and assembles its start value in a local,
 * published by a single store.
 */
#include "frame/base/status_flags.h"

namespace ostrel {

std::atomic<uint32_t>& StatusFlags() {
  static std::atomic<uint32_t> flags{0};
  return flags;
}

void InitStatusFlags(bool validFixStored, bool gpsClockSet) {
  uint32_t flags = kStatusStartBit;
  flags |= validFixStored ? kStatusPositionAvailable : kStatusNo3dFix;
  if (gpsClockSet) flags |= kStatusTimeValid;
  StatusFlags().store(flags);
}

}  // namespace ostrel
