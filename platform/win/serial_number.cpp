/*
 * Answers the device library's serial-number call from the registry: the lookup by library and
 * function name yields a pointer to GetDeviceSerialNumber, which asks the registry again at each
 * call.
 */
#include "platform/win/serial_number.h"

#include <cstring>
#include <optional>

#include "platform/win/registry.h"

namespace ostrel::win {
namespace {

constexpr const char kDeviceInfoLibrary[] = "tessivar.dll";
constexpr const char kSerialNumberFunction[] = "getSerialNumber";

}  // namespace

int GetDeviceSerialNumber(char* buffer, uint32_t* length) {
  if (!buffer || !length) return 0;
  std::optional<std::string> serial = ReadRegistryString(kDeviceKey, kSerialNumberValue);
  if (!serial || serial->empty()) return 0;
  // The NUL counts here: a serial of 8 characters needs 9 bytes, so *length 8 fails and becomes 9.
  if (serial->size() + 1 > *length) {
    *length = uint32_t(serial->size() + 1);
    return 0;
  }
  std::memcpy(buffer, serial->c_str(), serial->size() + 1);
  *length = uint32_t(serial->size());
  return 1;
}

// File names ignore case on the device; function names do not.
SerialNumberFunction FindDeviceLibraryFunction(const std::string& library, const std::string& function) {
  if (!EqualNoCase(library, kDeviceInfoLibrary) || function != kSerialNumberFunction) return nullptr;
  return &GetDeviceSerialNumber;
}

}  // namespace ostrel::win
