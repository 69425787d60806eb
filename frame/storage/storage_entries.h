// Directory entries of the storage roots: the walk over all files of a
// root's folder and the entry of one named file, with the file time in GPS
// terms. The walk keeps its state in a caller-owned StorageWalk, so walks on
// different threads never disturb each other.
#pragma once
#include <cstdint>
#include <string_view>

#include "frame/storage/storage_files.h"
#include "platform/storage/file_search.h"

namespace ostrel {

struct FileEntry {
  uint32_t size;          // bytes; 0xFFFFFFFF for a file of 4 GiB or more
  uint32_t gpsSeconds;    // last write as GPS seconds of week ...
  int16_t gpsWeek;        // ... and GPS week (the time is taken as UTC)
  int16_t month;          // 1..12
  int16_t day;            // 1..31
  int16_t yearSince1900;
  char timeText[10];      // "hhmmss.00"
  char name[260];         // code page text, terminated
  uint8_t attributes;     // storage::kAttribute... bits
  uint64_t fullSize;      // bytes, not saturated
};

// The state of one directory walk; a new object holds no open walk.
using StorageWalk = storage::FileSearch;

// One step of a walk over every entry ("*.*") of the root's folder (any
// index other than 0 and 2 takes the best existing root). With first set any
// open walk of this object is closed and a new one started. Fills entry and
// returns kStorageOk, or returns kStorageNoMoreFiles when there is no
// (further) entry or no walk is open. The walk stays open after its last
// entry until the next start.
StorageError StorageFindEntry(StorageWalk& walk, FileEntry& entry, bool first, int root);
// StorageFindEntry on root 0.
StorageError StorageFindInternalEntry(StorageWalk& walk, FileEntry& entry, bool first);

// The entry of one named file; kStorageOk, or kStorageNoMoreFiles when it does
// not exist or the name is not allowed.
StorageError StorageGetEntry(std::string_view name, FileEntry& entry, int root);

// Fills a FileEntry from a host entry (exposed for the file lists and tests).
void FillFileEntry(const storage::FindData& found, FileEntry& entry);

}  // namespace ostrel
