#include "platform/storage/small_volume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/storage/device_root.h"

namespace ostrel::storage {
namespace {

namespace fs = std::filesystem;

// Guards the capacity and every write through a kept stream, so that two
// writers never both take the same free block.
std::mutex& VolumeMutex() {
  static std::mutex m;
  return m;
}

std::optional<uint64_t>& Capacity() {
  static std::optional<uint64_t> capacity;
  return capacity;
}

// A kept stream: the one OpenDeviceFile opened (its descriptor does the
// reads, writes and seeks) and the stream handed out over it.
struct Kept {
  std::FILE* inner;
  std::FILE* outer;
};

std::mutex& KeptMutex() {
  static std::mutex m;
  return m;
}

std::unordered_map<std::FILE*, Kept*>& KeptStreams() {
  static std::unordered_map<std::FILE*, Kept*> streams;
  return streams;
}

uint64_t WholeBlocks(uint64_t bytes) { return (bytes + kSmallVolumeBlock - 1) / kSmallVolumeBlock * kSmallVolumeBlock; }

// What the files under the device root take. Call with the volume lock held.
uint64_t UsedBytes() {
  std::error_code error;
  uint64_t used = 0;
  fs::recursive_directory_iterator it(DeviceRoot(), fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (it->is_regular_file(ignored)) used += WholeBlocks(it->file_size(ignored));
  }
  return used;
}

uint64_t FreeBytes(uint64_t capacity) {
  const uint64_t used = UsedBytes();
  return capacity > used ? capacity - used : 0;
}

ssize_t Read(void* cookie, char* buffer, size_t size) {
  return ::read(fileno(static_cast<Kept*>(cookie)->inner), buffer, size);
}

// Writes what fits: the file may fill its last block and take the free
// blocks of the volume. A write that does not fit stores that much and fails
// (a short count), as a full medium does.
ssize_t Write(void* cookie, const char* buffer, size_t size) {
  const int fd = fileno(static_cast<Kept*>(cookie)->inner);
  std::lock_guard lock(VolumeMutex());
  struct stat info {};
  if (fstat(fd, &info) != 0) return 0;
  const uint64_t end = uint64_t(info.st_size);
  uint64_t at = end;
  if ((fcntl(fd, F_GETFL) & O_APPEND) == 0) {
    const off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0) return 0;
    at = uint64_t(position);
  }
  size_t fits = size;
  if (Capacity()) {
    const uint64_t free = FreeBytes(*Capacity());
    const uint64_t limit = WholeBlocks(end) + free / kSmallVolumeBlock * kSmallVolumeBlock;
    fits = at >= limit ? 0 : size_t(std::min<uint64_t>(size, limit - at));
  }
  size_t done = 0;
  while (done < fits) {
    const ssize_t n = ::write(fd, buffer + done, fits - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  if (done < size) errno = ENOSPC;
  return ssize_t(done);
}

int Seek(void* cookie, off64_t* offset, int whence) {
  const off64_t at = lseek64(fileno(static_cast<Kept*>(cookie)->inner), *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int Close(void* cookie) {
  auto* kept = static_cast<Kept*>(cookie);
  {
    std::lock_guard lock(KeptMutex());
    KeptStreams().erase(kept->outer);
  }
  const int closed = std::fclose(kept->inner);
  delete kept;
  return closed == 0 ? 0 : -1;
}

}  // namespace

void SimulateSmallVolumeForTesting(std::optional<uint64_t> capacity) {
  std::lock_guard lock(VolumeMutex());
  Capacity() = capacity;
}

std::optional<SmallVolumeSpace> SmallVolumeSpaceNow() {
  std::lock_guard lock(VolumeMutex());
  if (!Capacity()) return std::nullopt;
  return SmallVolumeSpace{*Capacity(), FreeBytes(*Capacity())};
}

std::FILE* KeepToSmallVolume(std::FILE* stream) {
  if (stream == nullptr) return nullptr;
  {
    std::lock_guard lock(VolumeMutex());
    if (!Capacity()) return stream;
  }
  auto* kept = new (std::nothrow) Kept{stream, nullptr};
  std::FILE* outer = kept != nullptr ? fopencookie(kept, "r+", cookie_io_functions_t{Read, Write, Seek, Close}) : nullptr;
  if (outer == nullptr) {
    delete kept;
    std::fclose(stream);
    return nullptr;
  }
  kept->outer = outer;
  std::lock_guard lock(KeptMutex());
  KeptStreams()[outer] = kept;
  return outer;
}

int DeviceFileDescriptor(std::FILE* stream) {
  if (stream == nullptr) return -1;
  {
    std::lock_guard lock(KeptMutex());
    auto found = KeptStreams().find(stream);
    if (found != KeptStreams().end()) return fileno(found->second->inner);
  }
  return fileno(stream);
}

}  // namespace ostrel::storage
