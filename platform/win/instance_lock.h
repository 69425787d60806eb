// The single-instance lock: an exclusive lock file in the device root, held by
// one running program at a time. A second program on the same root finds it
// taken and learns so through kErrorAlreadyExists, the answer a named mutex
// gives when it exists already.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace ostrel::win {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock called name: the file "<name>.lock" in the device root.
  // Returns kErrorSuccess when this object now holds it (or held it already),
  // kErrorAlreadyExists when another holder has it (another process, or
  // another object of this one), kErrorInvalidName when name is not a plain
  // file name, and kErrorPathNotFound, kErrorAccessDenied or kErrorGenFailure
  // when the lock file cannot be opened.
  uint32_t Acquire(const std::string& name);
  // The same in the device root given (a desktop tool holds the lock of the
  // root it works on, whatever root DeviceRoot() names).
  uint32_t Acquire(const std::string& name, const std::filesystem::path& deviceRoot);
  // Gives the lock up; the file stays.
  void Release();
  bool IsHeld() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace ostrel::win
