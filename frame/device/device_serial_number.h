// The device serial number: at most 12 characters, asked once at start-up
// from the device-information library ("getSerialNumber" of "Tessivar.dll");
// empty when the library or the number is not there. The PC link reports it.
#pragma once
#include <string>

namespace ostrel {

constexpr size_t kDeviceSerialNumberLength = 12;

void LoadDeviceSerialNumber();
// The stored number (up to 12 characters; empty before it is loaded or when
// the device has none).
std::string DeviceSerialNumber();

}  // namespace ostrel
