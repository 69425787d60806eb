/*
 * Derives the paths of a device root from its host folder and takes the root's lock, turning the
 * lock's result code into a message where asked. Paths are built from the object's own folder, so
 * several roots can be used side by side.
 */
#include "session/device_root.h"

#include <system_error>

#include "platform/storage/device_path.h"
#include "platform/win/win_constants.h"

namespace ostrel::session {

std::filesystem::path DeviceRoot::InternalFolder() const { return folder_ / storage::kInternalFolder; }

bool DeviceRoot::HasInternalFolder() const {
  // The error_code overload keeps a file system error from throwing; such a folder counts as
  // absent.
  std::error_code ignored;
  return std::filesystem::is_directory(InternalFolder(), ignored);
}

std::optional<std::filesystem::path> DeviceRoot::InternalFile(std::string_view name) const {
  if (name.empty() || !storage::IsValidName(name)) return std::nullopt;
  // The mapper takes a device-style path, hence the backslash after the internal folder's name.
  return storage::MapDevicePath(std::string(storage::kInternalFolder) + "\\" + std::string(name), folder_);
}

std::filesystem::path DeviceRoot::LockFile() const { return folder_ / (std::string(kInstanceLockName) + ".lock"); }

uint32_t RootLock::Take(const DeviceRoot& root) { return lock_.Acquire(kInstanceLockName, root.Folder()); }

bool RootLock::Take(const DeviceRoot& root, std::string& error) {
  // Goes through the other overload, so both report on the same lock_ member.
  const uint32_t taken = Take(root);
  if (taken == win::kErrorAlreadyExists) {
    error = "the program is running on " + root.Folder().string() + " (its lock " +
            root.LockFile().filename().string() + " is held): end it first";
    return false;
  }
  if (taken != win::kErrorSuccess) {
    error = "cannot take the lock " + root.LockFile().filename().string() + " in " + root.Folder().string();
    return false;
  }
  return true;
}

}  // namespace ostrel::session
