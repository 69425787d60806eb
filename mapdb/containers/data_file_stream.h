// Data files of the map code: a name opened either as a subfile of the open
// map containers (SubfileStream) or as a plain file on a storage root, then
// sought and read alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel {

struct StorageFile;

// A subfile of the map containers as a stream; allocated with EngineAlloc.
// After a failed open, seek or short read it is in error and refuses every
// further seek and read until it is closed and opened again.
struct SubfileStream {
  char name[14];  // NUL-terminated, at most 13 characters
  uint8_t handle[4];  // SubfileHandle, stored unaligned
  uint32_t error;     // non-zero after a failure

  static SubfileStream* Create(std::string_view name);
  static void Destroy(SubfileStream* stream);
  static int Open(SubfileStream* stream);
  static void Close(SubfileStream* stream);
  // The new position; 0x7FFFFFFF for a missing, closed or failed stream; -1
  // when the seek fails.
  static int64_t Seek(SubfileStream* stream, int whence, int64_t offset);
  // Seeks, then reads exactly n bytes: n, or -1 (anything short is an error).
  static int64_t Read(SubfileStream* stream, int whence, int64_t offset, size_t n, void* buffer);

  uint32_t Handle() const;
  bool IsOpen() const;
};
static_assert(sizeof(SubfileStream) == 24);
static_assert(offsetof(SubfileStream, handle) == 14);
static_assert(offsetof(SubfileStream, error) == 20);

inline constexpr int64_t kSubfileStreamUnusable = 0x7FFFFFFF;

// Kinds of MapDataFile.
enum MapDataFileKind : int32_t {
  kDataFileAny = -1,        // as a kind to open: subfile, card, internal, best root
  kDataFileClosed = -1,
  kDataFileSubfile = -2,
  kDataFileInternal = 0,
  kDataFileCard = 2,
  kDataFileBestRoot = 3,
};

class MapDataFile {
 public:
  MapDataFile() { Reset(); }
  ~MapDataFile() { Close(); }
  MapDataFile(const MapDataFile&) = delete;
  MapDataFile& operator=(const MapDataFile&) = delete;

  bool IsOpen() const { return kind_ != kDataFileClosed; }
  int32_t Kind() const { return kind_; }
  void Reset();
  // 1 when open. A negative kind tries the container subfile first (only the
  // subfile with kDataFileSubfile); then the roots the kind names.
  int Open(std::string_view name, int32_t kind);
  void Close();
  // From the start: the offset, or a negative error.
  int64_t Seek(int64_t offset);
  // At the current position: the count read, or -1.
  int64_t Read(size_t n, void* buffer);

 private:
  SubfileStream* subfile_ = nullptr;
  StorageFile* file_ = nullptr;
  int32_t kind_ = kDataFileClosed;
};

}  // namespace ostrel
