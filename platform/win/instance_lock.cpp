/*
 * Holds a non-blocking flock on a file in the device root for as long as its descriptor stays
 * open. Acquire stores the descriptor only once the lock is taken, so fd_ >= 0 means held.
 */
#include "platform/win/instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/storage/device_root.h"
#include "platform/win/win_constants.h"

namespace ostrel::win {
namespace {

constexpr size_t kMaxNameLength = 200;

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
  // Unsigned, so that UTF-8 bytes above 0x7F pass instead of comparing as negative.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

uint32_t ErrorOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrorAccessDenied;
    default:
      return kErrorGenFailure;
  }
}

}  // namespace

InstanceLock::~InstanceLock() { Release(); }

uint32_t InstanceLock::Acquire(const std::string& name) { return Acquire(name, storage::DeviceRoot()); }

uint32_t InstanceLock::Acquire(const std::string& name, const std::filesystem::path& deviceRoot) {
  // Succeeds whatever name is given; the new name isn't looked at.
  if (fd_ >= 0) return kErrorSuccess;
  if (!IsPlainFileName(name)) return kErrorInvalidName;
  std::string path = (deviceRoot / (name + ".lock")).string();
  // Close-on-exec: a restarted or started program must not inherit the lock.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return ErrorOfErrno(errno);
  // The lock belongs to this open of the file, so a second object in the same process is refused
  // too.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, as close may overwrite errno.
    int error = errno;
    close(fd);
    return error == EWOULDBLOCK ? kErrorAlreadyExists : ErrorOfErrno(error);
  }
  fd_ = fd;
  return kErrorSuccess;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // closing the only descriptor ends the lock
  fd_ = -1;
}

}  // namespace ostrel::win
