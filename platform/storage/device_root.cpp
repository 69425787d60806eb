/*
 * Holds the device root in one process-wide path guarded by a mutex. Readers get a copy, so a
 * later SetDeviceRoot leaves paths already handed out unchanged.
 */
#include "platform/storage/device_root.h"

#include <mutex>

namespace ostrel::storage {
namespace {

std::mutex& RootMutex() {
  static std::mutex m;
  return m;
}

std::filesystem::path& RootPath() {
  static std::filesystem::path p = "./device";
  return p;
}

}  // namespace

void SetDeviceRoot(const std::filesystem::path& root) {
  std::lock_guard lock(RootMutex());
  RootPath() = root;
}

std::filesystem::path DeviceRoot() {
  std::lock_guard lock(RootMutex());
  return RootPath();
}

}  // namespace ostrel::storage
