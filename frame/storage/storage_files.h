// The data-file streams of the storage layer: stdio streams on a storage root
// (see storage_paths.h). Every call reports its own result; a stream being
// read keeps where it stands, so that a seek to that place costs no system
// call, and nothing else is kept between calls, so the layer serves the
// GUI, receiver and PC-link threads at once (one stream is used by one
// thread at a time).
//
// Streams opened for writing commit their data to the medium (fflush and
// fsync) at StorageFlush and at StorageClose, each time only when something
// was written since the last commit: a flush followed by the close commits
// the file once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace ostrel {

// Results of the storage layer.
enum StorageError : uint32_t {
  kStorageOk = 0,
  kStorageShortWrite = 1,    // fewer bytes reached the file (or the medium) than asked
  kStorageDeleteFailed = 2,
  kStorageNameUnusable = 8,  // create: the name exists as a folder or read-only file (any file for
                             // StorageCreateNew), or is not allowed
  kStorageNoMoreFiles = 18,  // no (further) file found
  kStorageCreateFailed = 29, // create: any other failure (no root folder, no room, I/O)
};

// An open data file; made by the open functions, freed by StorageClose.
struct StorageFile;

// fopen "rb" of the file; null when it cannot be opened (folders never open).
StorageFile* StorageOpenRead(std::string_view name, int root);

// Open for writing, binary, truncating an existing file, with commit. Null on
// failure, with the reason in *error when error is given.
StorageFile* StorageCreate(std::string_view name, int root, StorageError* error = nullptr);
StorageFile* StorageOpenWrite(std::string_view name, int root, StorageError* error = nullptr);
// As StorageCreate for a file that does not exist yet: an existing file is
// never opened (nor truncated); its name fails with kStorageNameUnusable.
StorageFile* StorageCreateNew(std::string_view name, int root, StorageError* error = nullptr);
// As StorageOpenWrite; the mode is not used (every write open is "binary
// write with commit").
StorageFile* StorageOpenWriteMode(std::string_view name, int root, std::string_view mode,
                                  StorageError* error = nullptr);

// Opens for appending ("ab", with commit): an existing file is never
// truncated and every write goes to its end; a missing file is created.
StorageFile* StorageOpenAppend(std::string_view name, int root, StorageError* error = nullptr);

// StorageOpenRead and StorageCreate of a host path the caller has mapped
// (a file of a device root a desktop tool holds: storage::MapDevicePath
// with that root), whatever root the storage roots name.
StorageFile* StorageOpenHostRead(const std::filesystem::path& path);
StorageFile* StorageCreateHost(const std::filesystem::path& path, StorageError* error = nullptr);

// Closes and frees the stream (null is allowed). kStorageOk, or
// kStorageShortWrite when written data could not be committed.
StorageError StorageClose(StorageFile* file);

// fseek: 0 on success, -1 on failure. Offsets are 64-bit on every build
// (a map container reaches 4 GiB, a raw recording more; a 32-bit build's
// long stops at 2 GiB).
int StorageSeek(StorageFile* file, int64_t offset, int whence);
// ftell: the current offset, -1 on failure.
int64_t StorageTell(StorageFile* file);
// The bytes read (0 at the end or on failure).
size_t StorageRead(StorageFile* file, void* buffer, size_t n);
bool StorageIsEof(StorageFile* file);
// One line with its line end (fgets), always terminated; the length read, 0 at
// the end of the file or when the buffer has fewer than 2 bytes.
size_t StorageReadLine(StorageFile* file, std::span<char> buffer);
// kStorageOk, or kStorageShortWrite when fewer than n bytes were written.
StorageError StorageWrite(StorageFile* file, const void* buffer, size_t n);
// Flushes (and, for a file opened for writing, commits); kStorageOk or
// kStorageShortWrite.
StorageError StorageFlush(StorageFile* file);

// The bytes written to the streams open for writing that their buffers still
// hold: the medium's free space does not show them yet, though they are
// written. A free-space figure taken from the medium is that much too high.
uint64_t StorageBytesHeldBack();

// kStorageOk, or kStorageDeleteFailed (no such file, a folder, read-only).
StorageError StorageDelete(std::string_view name, int root);
// Cuts the file to its first `length` bytes and commits it; false when
// nothing changed (no such file, read-only, shorter than length).
bool StorageTruncate(std::string_view name, int root, uint64_t length);
// Clears the archive attribute (0x20) of the file; true on success.
bool StorageClearArchiveAttribute(std::string_view name, int root);
// Puts file `from` in the place of file `to` in one step (an existing `to` is
// replaced whole or not at all) and commits it to the medium; false when
// nothing changed.
bool StorageReplace(std::string_view from, std::string_view to, int root);

// Copies file `name` of root `from` to the same name on root `to`,
// overwriting a file there. The copy is written under a temporary name and
// put in place only when complete and committed, so a failed copy leaves no
// partial file (and an old file of the name as it was). False on any failure.
bool StorageCopy(std::string_view name, int from, int to);
// Temporary name StorageCopy writes under; no listing of data files takes it.
inline constexpr std::string_view kStorageCopyTempName = "~COPY.TMP";
// Whether this program holds the file open (under any name): a map
// container, an open raster map, a job or raw data file being written.
bool StorageIsFileOpen(std::string_view name, int root);
// The storage layer's start (the first module initialiser): deletes the
// temporary file of a copy that did not end (kStorageCopyTempName) on both
// roots.
void StorageInitHook();
// Hooks of the storage layer; they do nothing. StorageBusyHook returns 0.
void StorageFileHook();
void StorageListHook();
int StorageBusyHook();

}  // namespace ostrel
