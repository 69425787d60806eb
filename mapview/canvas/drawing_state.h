// The map view's drawing state. So far only its two 16-bit flag words exist;
// the external-power check of the navigation engine clears bit 0x1000 in
// both.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

namespace ostrel {

constexpr uint16_t kMapViewExternalPowerBit = 0x1000;

std::array<std::atomic<uint16_t>, 2>& MapViewFlagWords();

}  // namespace ostrel
