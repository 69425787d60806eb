#include "frame/storage/storage_files.h"

#include <stdio_ext.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <new>
#include <string>
#include <vector>

#include "frame/storage/storage_paths.h"
#include "platform/storage/device_files.h"
#include "platform/storage/device_path.h"
#include "platform/storage/open_files.h"

namespace ostrel {

struct StorageFile {
  std::FILE* stream;
  bool commit;          // opened for writing: flush and close reach the medium
  bool uncommitted;     // written since the last commit
  // Where a stream opened for reading stands, when known: every seek, read
  // and tell through the layer keeps it, and anything whose effect on it is
  // not certain (a short read, a failed seek, a seek from the end, a line
  // read, a write, a flush) forgets it. Streams opened for writing never
  // know it (an appending stream writes at the end wherever it stands). A
  // known place also means no end mark is set, since a read that reaches
  // the end is short. A seek to the known place is then left out: fseek is
  // a system call each time, even where the stream's buffer holds the place
  // already.
  int64_t position;
  bool positionKnown;
  // A buffer of the stream's own, when it has a larger one than stdio's.
  std::unique_ptr<char[]> buffer;
};

namespace {

constexpr size_t kHostReadBuffer = size_t(1) << 18;

// The streams open for writing, for StorageBytesHeldBack. The registry's
// lock is taken before a stream's own lock, never while one is held.
std::mutex& WritingMutex() {
  static std::mutex m;
  return m;
}

std::vector<StorageFile*>& Writing() {
  static std::vector<StorageFile*> files;
  return files;
}

StorageFile* Wrap(std::FILE* stream, bool commit) {
  if (stream == nullptr) return nullptr;
  StorageFile* file = new (std::nothrow) StorageFile{stream, commit, commit, 0, false, {}};
  if (file == nullptr) {
    std::fclose(stream);
    return nullptr;
  }
  if (commit) {
    std::lock_guard lock(WritingMutex());
    try {
      Writing().push_back(file);
    } catch (const std::bad_alloc&) {
      std::fclose(stream);
      delete file;
      return nullptr;
    }
  }
  return file;
}

StorageFile* OpenForWriting(std::string_view name, int root, StorageError* error,
                            const char* mode = "wb") {
  std::string path = BuildStoragePath(name, root);
  storage::OpenFailure failure = storage::OpenFailure::kNone;
  StorageFile* file = Wrap(storage::OpenDeviceFile(path, mode, &failure), true);
  StorageError result = kStorageOk;
  if (file == nullptr) {
    bool unusable = name.empty() || failure == storage::OpenFailure::kNameRefused ||
                    failure == storage::OpenFailure::kNameInUse;
    // A refused path because no root folder exists is no fault of the name.
    if (path.empty() || (unusable && ResolveStorageRoot(root))) {
      result = kStorageNameUnusable;
    } else {
      result = kStorageCreateFailed;
    }
  }
  if (error) *error = result;
  return file;
}

}  // namespace

StorageFile* StorageOpenRead(std::string_view name, int root) {
  StorageFile* file = Wrap(storage::OpenDeviceFile(BuildStoragePath(name, root), "rb"), false);
  if (file != nullptr) file->positionKnown = true;  // at the start
  return file;
}

StorageFile* StorageOpenHostRead(const std::filesystem::path& path) {
  StorageFile* file = Wrap(storage::OpenHostFile(path, "rb"), false);
  if (file == nullptr) return nullptr;
  file->positionKnown = true;  // at the start
  // A tool reads a whole job or library through it: a buffer of a quarter
  // of a megabyte takes it in a few reads rather than one per 4 KB.
  file->buffer.reset(new (std::nothrow) char[kHostReadBuffer]);
  if (file->buffer) std::setvbuf(file->stream, file->buffer.get(), _IOFBF, kHostReadBuffer);
  // One thread uses a stream at a time (above): its reads, a few bytes
  // each, take no lock.
  __fsetlocking(file->stream, FSETLOCKING_BYCALLER);
  return file;
}

StorageFile* StorageCreateHost(const std::filesystem::path& path, StorageError* error) {
  storage::OpenFailure failure = storage::OpenFailure::kNone;
  StorageFile* file = Wrap(storage::OpenHostFile(path, "wb", &failure), true);
  if (error) {
    *error = file != nullptr                                ? kStorageOk
             : failure == storage::OpenFailure::kNameRefused ||
                     failure == storage::OpenFailure::kNameInUse
                 ? kStorageNameUnusable
                 : kStorageCreateFailed;
  }
  return file;
}

StorageFile* StorageCreate(std::string_view name, int root, StorageError* error) {
  return OpenForWriting(name, root, error);
}

StorageFile* StorageOpenWrite(std::string_view name, int root, StorageError* error) {
  return OpenForWriting(name, root, error);
}

StorageFile* StorageCreateNew(std::string_view name, int root, StorageError* error) {
  return OpenForWriting(name, root, error, "wbx");
}

StorageFile* StorageOpenWriteMode(std::string_view name, int root, std::string_view,
                                  StorageError* error) {
  return OpenForWriting(name, root, error);
}

StorageFile* StorageOpenAppend(std::string_view name, int root, StorageError* error) {
  return OpenForWriting(name, root, error, "ab");
}

StorageError StorageClose(StorageFile* file) {
  if (file == nullptr) return kStorageOk;
  if (file->commit) {
    std::lock_guard lock(WritingMutex());
    std::erase(Writing(), file);
  }
  // A file committed by its last flush and not written since is not
  // committed again.
  bool committed = !file->uncommitted || storage::FlushToMedium(file->stream);
  bool closed = std::fclose(file->stream) == 0;
  delete file;
  return committed && closed ? kStorageOk : kStorageShortWrite;
}

int StorageSeek(StorageFile* file, int64_t offset, int whence) {
  if (file == nullptr) return -1;
  if (file->commit) return fseeko(file->stream, off_t(offset), whence) == 0 ? 0 : -1;
  int64_t target = -1;  // the place the seek reaches, where it is certain
  if (whence == SEEK_SET && offset >= 0) {
    target = offset;
  } else if (whence == SEEK_CUR && file->positionKnown && offset >= -file->position &&
             offset <= INT64_MAX - file->position) {
    target = file->position + offset;
  }
  if (target >= 0 && file->positionKnown && target == file->position) return 0;
  const bool moved = fseeko(file->stream, off_t(offset), whence) == 0;
  file->positionKnown = moved && target >= 0;
  file->position = file->positionKnown ? target : 0;
  return moved ? 0 : -1;
}

int64_t StorageTell(StorageFile* file) {
  if (file == nullptr) return -1;
  if (file->positionKnown) return file->position;
  const int64_t at = ftello(file->stream);
  if (at >= 0 && !file->commit) {
    // A stream being read learns its place again (an appending stream's
    // place before its next write is not where the write goes).
    file->position = at;
    file->positionKnown = std::feof(file->stream) == 0 && std::ferror(file->stream) == 0;
  }
  return at;
}

size_t StorageRead(StorageFile* file, void* buffer, size_t n) {
  if (file == nullptr || buffer == nullptr) return 0;
  const size_t read = std::fread(buffer, 1, n, file->stream);
  if (read == n && uint64_t(n) <= uint64_t(INT64_MAX - file->position)) {
    file->position += int64_t(read);
  } else {
    file->positionKnown = false;
  }
  return read;
}

bool StorageIsEof(StorageFile* file) { return file == nullptr || std::feof(file->stream) != 0; }

size_t StorageReadLine(StorageFile* file, std::span<char> buffer) {
  if (file == nullptr || buffer.size() < 2) return 0;
  int size = buffer.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(buffer.size());
  file->positionKnown = false;  // a line may hold a zero byte: its length is not what was read
  if (std::fgets(buffer.data(), size, file->stream) == nullptr) {
    buffer[0] = '\0';
    return 0;
  }
  return std::strlen(buffer.data());
}

StorageError StorageWrite(StorageFile* file, const void* buffer, size_t n) {
  if (n == 0) return kStorageOk;
  if (file == nullptr || buffer == nullptr) return kStorageShortWrite;
  file->uncommitted = file->commit;
  file->positionKnown = false;
  return std::fwrite(buffer, 1, n, file->stream) == n ? kStorageOk : kStorageShortWrite;
}

StorageError StorageFlush(StorageFile* file) {
  if (file == nullptr) return kStorageShortWrite;
  if (!file->commit) {
    file->positionKnown = false;
    return std::fflush(file->stream) == 0 ? kStorageOk : kStorageShortWrite;
  }
  if (!file->uncommitted) return kStorageOk;  // all it holds is on the medium already
  if (!storage::FlushToMedium(file->stream)) return kStorageShortWrite;
  file->uncommitted = false;
  return kStorageOk;
}

uint64_t StorageBytesHeldBack() {
  std::lock_guard lock(WritingMutex());
  uint64_t held = 0;
  for (StorageFile* file : Writing()) {
    // The stream's lock: a write in progress on another thread ends first.
    flockfile(file->stream);
    held += __fpending(file->stream);
    funlockfile(file->stream);
  }
  return held;
}

StorageError StorageDelete(std::string_view name, int root) {
  std::string path = BuildStoragePath(name, root);
  return !name.empty() && storage::DeleteDeviceFile(path) ? kStorageOk : kStorageDeleteFailed;
}

bool StorageTruncate(std::string_view name, int root, uint64_t length) {
  return !name.empty() && storage::TruncateDeviceFile(BuildStoragePath(name, root), length);
}

bool StorageClearArchiveAttribute(std::string_view name, int root) {
  return !name.empty() && storage::ClearDeviceArchiveBit(BuildStoragePath(name, root));
}

bool StorageReplace(std::string_view from, std::string_view to, int root) {
  return !from.empty() && !to.empty() &&
         storage::ReplaceDeviceFile(BuildStoragePath(from, root), BuildStoragePath(to, root));
}

namespace {

bool CopyStream(StorageFile* source, StorageFile* target) {
  constexpr size_t kChunk = 256 * 1024;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
  if (!buffer) return false;
  for (;;) {
    size_t n = StorageRead(source, buffer.get(), kChunk);
    if (n == 0) return std::ferror(source->stream) == 0;
    if (StorageWrite(target, buffer.get(), n) != kStorageOk) return false;
  }
}

}  // namespace

bool StorageCopy(std::string_view name, int from, int to) {
  if (name.empty() || name == kStorageCopyTempName) return false;
  StorageFile* source = StorageOpenRead(name, from);
  if (source == nullptr) return false;
  StorageFile* target = StorageCreate(kStorageCopyTempName, to);
  bool copied = target != nullptr && CopyStream(source, target);
  StorageClose(source);
  if (target != nullptr && StorageClose(target) != kStorageOk) copied = false;
  if (copied && StorageReplace(kStorageCopyTempName, name, to)) return true;
  StorageDelete(kStorageCopyTempName, to);
  return false;
}

bool StorageIsFileOpen(std::string_view name, int root) {
  if (name.empty()) return false;
  std::optional<std::filesystem::path> host = storage::MapDevicePath(BuildStoragePath(name, root));
  return host && storage::IsOpenInThisProcess(*host);
}

void StorageInitHook() {
  // A copy killed midway leaves its temporary file, up to the size of what
  // it copied, under a name no listing shows; before this no copy runs.
  for (int root : {kStorageRootInternal, kStorageRootCard}) StorageDelete(kStorageCopyTempName, root);
}
void StorageFileHook() {}
void StorageListHook() {}
int StorageBusyHook() { return 0; }

}  // namespace ostrel
