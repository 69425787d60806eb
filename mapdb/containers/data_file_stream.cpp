/*
 * Opens a data file by name and gives container subfiles and plain storage files the same seek and
 * read calls. MapDataFile::Open tries the backends that the kind allows and stores the one that
 * answered in kind_, which Seek and Read then use to pick their path. For subfiles the work goes
 * through SubfileStream, whose error field is checked before a seek or read and set when one
 * fails. Close releases the backend and resets the object, so it can be opened again.
 */
#include "mapdb/containers/data_file_stream.h"

#include <cstdio>
#include <cstring>

#include "frame/base/engine_alloc.h"
#include "frame/storage/storage_files.h"
#include "mapdb/containers/container_subfiles.h"

namespace ostrel {
namespace {

constexpr size_t kMaxSubfileName = sizeof(SubfileStream::name) - 1;

void StoreHandle(SubfileStream* stream, uint32_t handle) { std::memcpy(stream->handle, &handle, 4); }

bool Usable(const SubfileStream* stream) {
  return stream != nullptr && stream->IsOpen() && stream->error == 0;
}

}  // namespace

uint32_t SubfileStream::Handle() const {
  uint32_t value = 0;
  // The handle sits at offset 14, which is not a multiple of 4, so its bytes are copied instead of
  // being read through a uint32_t pointer.
  std::memcpy(&value, handle, 4);
  return value;
}

bool SubfileStream::IsOpen() const { return !SubfileHandleFailed(Handle()); }

SubfileStream* SubfileStream::Create(std::string_view name) {
  if (name.empty() || name.size() > kMaxSubfileName || name.find('\0') != std::string_view::npos)
    return nullptr;
  auto* stream = static_cast<SubfileStream*>(EngineAlloc(sizeof(SubfileStream), 1));
  if (stream == nullptr) return nullptr;
  std::memcpy(stream->name, name.data(), name.size());
  StoreHandle(stream, kNoSubfile);
  stream->error = 0;
  return stream;
}

void SubfileStream::Destroy(SubfileStream* stream) {
  if (stream == nullptr) return;
  Close(stream);
  EngineFree(stream);
}

int SubfileStream::Open(SubfileStream* stream) {
  if (stream == nullptr) return 0;
  if (stream->IsOpen() && stream->error == 0) return 1;
  // A stream that is open but in error gives up its old handle first; otherwise the new handle
  // would overwrite it and it could no longer be closed.
  if (stream->IsOpen()) Close(stream);
  uint32_t handle = OpenContainerSubfile(stream->name, kSubfileReadMode);
  StoreHandle(stream, handle);
  stream->error = SubfileHandleFailed(handle) ? 1 : 0;
  return stream->IsOpen() ? 1 : 0;
}

void SubfileStream::Close(SubfileStream* stream) {
  if (stream == nullptr || !stream->IsOpen()) return;
  CloseContainerSubfile(stream->Handle());
  StoreHandle(stream, kNoSubfile);
  stream->error = 0;
}

int64_t SubfileStream::Seek(SubfileStream* stream, int whence, int64_t offset) {
  if (!Usable(stream)) return kSubfileStreamUnusable;
  int64_t position = SeekContainerSubfile(stream->Handle(), offset, whence);
  if (position == -1) stream->error = 1;
  return position;
}

int64_t SubfileStream::Read(SubfileStream* stream, int whence, int64_t offset, size_t n, void* buffer) {
  if (!Usable(stream)) return -1;
  if (SeekContainerSubfile(stream->Handle(), offset, whence) == -1) {
    stream->error = 1;
    return -1;
  }
  int64_t read = ReadContainerSubfile(stream->Handle(), buffer, n);
  if (read != int64_t(n)) {
    stream->error = 1;
    return -1;
  }
  return read;
}

void MapDataFile::Reset() {
  subfile_ = nullptr;
  file_ = nullptr;
  kind_ = kDataFileClosed;
}

int MapDataFile::Open(std::string_view name, int32_t kind) {
  Close();
  if (kind < 0) {
    SubfileStream* stream = SubfileStream::Create(name);
    // Create returns null for a name it refuses, and Open answers 0 for null, so the later
    // conditions never touch a null stream.
    if (SubfileStream::Open(stream) && stream->error == 0 && SubfileStream::Seek(stream, 0, 0) == 0) {
      subfile_ = stream;
      kind_ = kDataFileSubfile;
      return 1;
    }
    SubfileStream::Destroy(stream);
    if (kind == kDataFileSubfile) return 0;
  }
  for (int32_t root : {kDataFileCard, kDataFileInternal, kDataFileBestRoot}) {
    // With kind 0 the card is skipped, the internal root is tried and a failure returns at once;
    // with kind -1 the roots are tried in the order 2, 0, 3.
    if (kind >= 0 && kind != root) continue;
    file_ = StorageOpenRead(name, root);
    if (file_ != nullptr) {
      // The root that answered is stored, not the kind asked for, so Kind() tells where the file
      // was found.
      kind_ = root;
      return 1;
    }
    if (kind >= 0) return 0;
  }
  return 0;
}

void MapDataFile::Close() {
  if (subfile_ != nullptr) SubfileStream::Destroy(subfile_);
  if (file_ != nullptr) StorageClose(file_);
  Reset();
}

int64_t MapDataFile::Seek(int64_t offset) {
  if (kind_ == kDataFileSubfile) return SubfileStream::Seek(subfile_, 0, offset);
  if (file_ == nullptr) return -1;
  if (offset < 0 || StorageSeek(file_, int64_t(offset), SEEK_SET) != 0) return -1;
  return offset;
}

int64_t MapDataFile::Read(size_t n, void* buffer) {
  // Whence 1 with offset 0 keeps the current position. A short read gives -1 here and puts the
  // stream in error, while a plain file returns whatever count StorageRead reports.
  if (kind_ == kDataFileSubfile) return SubfileStream::Read(subfile_, 1, 0, n, buffer);
  if (file_ == nullptr || buffer == nullptr) return -1;
  return int64_t(StorageRead(file_, buffer, n));
}

}  // namespace ostrel
