// A device root as a value: the host folder that stands for the device's
// file system ("DaVadero", the internal storage, and "SD Card" in it), and
// the program's single-instance lock on it. The program runs on one root
// (the storage layer's, platform/storage/device_root.h); a desktop tool
// names the roots it works on by these values, so that one process can hold
// several at once.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/instance_lock.h"

namespace ostrel::session {

// The name of the program's single-instance lock: the file "<name>.lock"
// in the root.
inline constexpr const char kInstanceLockName[] = "Ostrel.exe";

class DeviceRoot {
 public:
  DeviceRoot() = default;
  explicit DeviceRoot(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& Folder() const { return folder_; }
  // The internal storage, "<root>/DaVadero".
  std::filesystem::path InternalFolder() const;
  bool HasInternalFolder() const;
  // The host path of a file of the internal storage named as the device
  // names it ("JOB1.QVJ"): an existing file whatever the case of its name,
  // as the device finds it. Nothing for a name the device cannot hold (a
  // path, "..", a refused character).
  std::optional<std::filesystem::path> InternalFile(std::string_view name) const;
  // The lock's file.
  std::filesystem::path LockFile() const;

 private:
  std::filesystem::path folder_;
};

// The program's single-instance lock on a root: the running program holds
// it, and so does a tool while it works on the root, each refused while
// another holds it. Given up when the holder goes.
class RootLock {
 public:
  // win::kErrorSuccess when this object now holds the root's lock (or held
  // it already), win::kErrorAlreadyExists when the program, a tool or
  // another object of this process holds it, another win::kError... when
  // the lock file cannot be opened.
  uint32_t Take(const DeviceRoot& root);
  // The same with the reason in words, naming the root; false when not
  // taken.
  bool Take(const DeviceRoot& root, std::string& error);
  void Release() { lock_.Release(); }
  bool IsHeld() const { return lock_.IsHeld(); }

 private:
  win::InstanceLock lock_;
};

}  // namespace ostrel::session
