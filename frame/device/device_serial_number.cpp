/*
 * Asks the device library for the serial number and keeps a copy that other code can read as a
 * string. Loading and reading both hold an AtomicSection, so a reader does not see a half-written
 * number.
 */
#include "frame/device/device_serial_number.h"

#include <algorithm>
#include <cstring>

#include "frame/base/atomic_section.h"
#include "platform/win/serial_number.h"

namespace ostrel {
namespace {

constexpr uint32_t kSerialBufferBytes = 65;

// Not NUL-terminated when all 12 characters are used.
char deviceSerialNumber[kDeviceSerialNumberLength] = {};

}  // namespace

void LoadDeviceSerialNumber() {
  win::SerialNumberFunction getSerialNumber = win::FindDeviceLibraryFunction("Tessivar.dll", "getSerialNumber");
  if (getSerialNumber == nullptr) return;
  char buffer[kSerialBufferBytes] = {};
  uint32_t length = kSerialBufferBytes;
  if (getSerialNumber(buffer, &length) == 0) return;
  // Bounded by both the reported length and 12, so a missing terminator does no harm.
  size_t kept = strnlen(buffer, std::min<size_t>(length, kDeviceSerialNumberLength));
  AtomicSection atomic;
  // Clearing first keeps the tail of a longer earlier number from surviving.
  std::memset(deviceSerialNumber, 0, sizeof deviceSerialNumber);
  std::memcpy(deviceSerialNumber, buffer, kept);
}

std::string DeviceSerialNumber() {
  AtomicSection atomic;
  return std::string(deviceSerialNumber, strnlen(deviceSerialNumber, kDeviceSerialNumberLength));
}

}  // namespace ostrel
