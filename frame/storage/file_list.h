// File lists: the files matching a pattern ("*.IMI") on the storage roots,
// with their sizes and roots, and the counts behind them. Folders are never
// counted or listed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ostrel {

// One file of a listing. A name of up to 13 characters is terminated inside
// the name field; a 14-character name is terminated by the first zero
// halfword.
struct FileListEntry {
  char name[14];
  uint16_t zero1;
  uint16_t zero2;
  uint16_t reserved;  // alignment, always zero
  uint32_t size;      // bytes, 0xFFFFFFFF for 4 GiB or more
  int32_t root;       // storage root
};
static_assert(sizeof(FileListEntry) == 28);
static_assert(offsetof(FileListEntry, zero1) == 14);
static_assert(offsetof(FileListEntry, zero2) == 16);
static_assert(offsetof(FileListEntry, size) == 20);
static_assert(offsetof(FileListEntry, root) == 24);

// Longest name a FileListEntry holds.
inline constexpr size_t kFileListNameMax = sizeof(FileListEntry::name);

// Per root 0..3: how many entries of a list lie on it and where its first
// entry is.
struct FileListRootTable {
  int16_t count[4];
  int16_t first[4];
};

struct FileList {
  std::vector<FileListEntry> entries;  // count + 1 records, the last one zero
  int16_t count = 0;
  FileListRootTable roots{};
};

// Files matching the pattern in the folder of root 0 or 2; 0 for any other
// root index and for a pattern that is not allowed.
int StorageCountFiles(int root, std::string_view pattern);
int StorageCountFilesInRoot(int root, std::string_view pattern);
// The sum over roots 0 to 3.
int StorageCountAllFiles(std::string_view pattern);

// Fills consecutive entries with the matching files of root 0 or 2 (at most
// entries.size()) and returns how many. Files whose names do not fit the
// 14-byte field are left out: a cut name would name no file.
int StorageListFiles(int root, std::string_view pattern, std::span<FileListEntry> entries);

// For roots 0 to 3 in order lists each root's files after the previous ones
// into entries and records each root's count and first index in table;
// returns the total.
int FillFileList(FileListRootTable& table, std::string_view pattern,
                 std::span<FileListEntry> entries);

// Rebuilds the list: counts all matching files, makes room for them (plus one
// zero record) and fills them root by root. Returns the number listed. With
// no matching file the list is emptied.
int BuildFileList(FileList& list, std::string_view pattern);

// Copies entry index (0 <= index < count) to out and returns 1; otherwise
// returns 0 and leaves out untouched.
int GetFileListEntry(int index, const FileList& list, FileListEntry& out);

}  // namespace ostrel
