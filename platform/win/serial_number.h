// The device serial number, as the device-information library gives it. The
// host keeps it in the registry (kDeviceKey, kSerialNumberValue).
#pragma once
#include <cstdint>
#include <string>

namespace ostrel::win {

// The library's serial-number function. *length comes in as the size of
// buffer in bytes; on success the number is copied with a terminating NUL,
// *length becomes its length without the NUL, and the result is non-zero.
// Returns 0 when an argument is null, no serial number is set, or the buffer
// is too small (then *length is the size it needs, buffer untouched).
int GetDeviceSerialNumber(char* buffer, uint32_t* length);

using SerialNumberFunction = int (*)(char* buffer, uint32_t* length);

// A function of a device library found by the library's file name and the
// function's name, as loading the library by name does on the device. The
// library "Tessivar.dll" has "getSerialNumber"; anything else is null.
SerialNumberFunction FindDeviceLibraryFunction(const std::string& library, const std::string& function);

}  // namespace ostrel::win
