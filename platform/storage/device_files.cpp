/*
 * Opens, flushes, replaces, cuts and removes files named by device path. A device path goes
 * through MapDevicePath first, and a refused one ends the call before the host is touched.
 * Operations that change a file then test its type and owner write bit themselves, because the
 * host calls alone would let some of these cases through. Commits pass one process-wide switch.
 */
#include "platform/storage/device_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/storage/device_path.h"
#include "platform/storage/dos_attributes.h"
#include "platform/storage/small_volume.h"

namespace ostrel::storage {
namespace {

// The '+' matters for "r+b", which begins like a read but can write; plain "rb" gives false.
bool OpensForWriting(const char* mode) {
  return mode[0] == 'w' || mode[0] == 'a' || std::strchr(mode, '+') != nullptr;
}

std::FILE* Fail(OpenFailure* failure, OpenFailure reason) {
  if (failure) *failure = reason;
  return nullptr;
}

std::atomic<bool>& CommitsReachMedium() {
  static std::atomic<bool> reach{true};
  return reach;
}

}  // namespace

std::FILE* OpenHostFile(const std::filesystem::path& path, const char* mode, OpenFailure* failure) {
  if (failure) *failure = OpenFailure::kNone;
  if (path.empty() || mode == nullptr || mode[0] == '\0') return Fail(failure, OpenFailure::kNameRefused);
  struct stat info {};
  // A failing stat is no refusal: "wb" may be about to create the file, and fopen decides the
  // rest. Folders are caught here because on Linux fopen with "rb" can succeed on one.
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return Fail(failure, OpenFailure::kNameInUse);
    if (OpensForWriting(mode) && (info.st_mode & S_IWUSR) == 0) {
      return Fail(failure, OpenFailure::kNameInUse);
    }
  }
  std::FILE* stream = std::fopen(path.c_str(), mode);
  // "x" modes refuse a name that exists.
  if (stream == nullptr) return Fail(failure, errno == EEXIST ? OpenFailure::kNameInUse : OpenFailure::kOther);
  return stream;
}

std::FILE* OpenDeviceFile(std::string_view devicePath, const char* mode, OpenFailure* failure) {
  auto path = MapDevicePath(devicePath);
  if (!path) return Fail(failure, OpenFailure::kNameRefused);
  std::FILE* stream = OpenHostFile(*path, mode, failure);
  // Only streams that can write go through KeepToSmallVolume. Its result takes the stream's place,
  // and null from it fails the open with kOther.
  if (stream != nullptr && OpensForWriting(mode) && (stream = KeepToSmallVolume(stream)) == nullptr) {
    return Fail(failure, OpenFailure::kOther);
  }
  return stream;
}

bool FlushToMedium(std::FILE* stream) {
  if (stream == nullptr) return false;
  // fsync covers only what the kernel already has, so the stdio buffer goes first. The commit is
  // tried even after a failed fflush, but the result is then false.
  bool flushed = std::fflush(stream) == 0;
  return CommitToMedium(DeviceFileDescriptor(stream)) && flushed;
}

bool CommitToMedium(int fd) { return !CommitsReachMedium().load() || ::fsync(fd) == 0; }

void SetCommitsReachMedium(bool reach) { CommitsReachMedium().store(reach); }

bool DeleteDeviceFile(std::string_view devicePath) {
  auto path = MapDevicePath(devicePath);
  struct stat info {};
  // lstat looks at a link itself, which is also what unlink removes.
  if (!path || lstat(path->c_str(), &info) != 0) return false;
  // unlink asks for write permission on the folder, not on the file, so a read-only file would go
  // without this test.
  if (S_ISDIR(info.st_mode) || (info.st_mode & S_IWUSR) == 0) return false;
  return unlink(path->c_str()) == 0;
}

bool ReplaceDeviceFile(std::string_view fromDevicePath, std::string_view toDevicePath) {
  auto from = MapDevicePath(fromDevicePath);
  auto to = MapDevicePath(toDevicePath);
  struct stat info {};
  if (!from || !to || lstat(from->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // A missing target is fine. A read-only one must be caught here, since rename does not look at
  // the target's own write permission.
  if (lstat(to->c_str(), &info) == 0 && (S_ISDIR(info.st_mode) || (info.st_mode & S_IWUSR) == 0)) {
    return false;
  }
  if (std::rename(from->c_str(), to->c_str()) != 0) return false;
  // The new name lives in the folder, so the folder is what gets committed. The rename has already
  // happened by now, so a failure here does not change the result.
  int folder = ::open(to->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    CommitToMedium(folder);
    ::close(folder);
  }
  return true;
}

bool TruncateDeviceFile(std::string_view devicePath, std::uint64_t length) {
  auto path = MapDevicePath(devicePath);
  struct stat info {};
  if (!path || lstat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // ftruncate would lengthen a file with zeros: for a file of 100 bytes, 100 passes and 101 is
  // refused.
  if ((info.st_mode & S_IWUSR) == 0 || length > std::uint64_t(info.st_size)) return false;
  int fd = ::open(path->c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool cut = ::ftruncate(fd, off_t(length)) == 0 && CommitToMedium(fd);
  ::close(fd);
  return cut;
}

bool ClearDeviceArchiveBit(std::string_view devicePath) {
  auto path = MapDevicePath(devicePath);
  return path && ClearArchiveBit(*path);
}

bool IsDeviceFolder(std::string_view devicePath) {
  auto path = MapDevicePath(devicePath);
  struct stat info {};
  return path && stat(path->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace ostrel::storage
