/*
 * Walks the matching files of each root's folder, either to count them or to copy them into
 * fixed-size entries. BuildFileList does both: a first walk gives the size of the buffer, a second
 * fills it root by root. Files may come or go between the two walks, so the span bounds the second
 * one and the number really filled becomes the list's count.
 */
#include "frame/storage/file_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "frame/storage/storage_paths.h"
#include "platform/storage/dos_attributes.h"
#include "platform/storage/file_search.h"

namespace ostrel {
namespace {

constexpr int kListRoots = 4;
constexpr int kMaxListCount = std::numeric_limits<int16_t>::max();

bool IsFolder(const storage::FindData& found) {
  return (found.attributes & storage::kAttributeDirectory) != 0;
}

// Calls visit for every matching file of root 0 or 2 until it returns false.
template <typename Visit>
void ForEachFile(int root, std::string_view pattern, Visit visit) {
  std::optional<std::string_view> folder = StorageRootName(root);
  // A pattern with a backslash could reach outside the root's own folder, so it matches nothing.
  if (!folder || pattern.find('\\') != std::string_view::npos) return;
  std::string devicePattern = "\\" + std::string(*folder) + "\\" + std::string(pattern);
  storage::FileSearch search;
  storage::FindData found;
  for (bool more = search.First(devicePattern, found); more; more = search.Next(found)) {
    if (!IsFolder(found) && !visit(found)) return;
  }
}

void FillEntry(const storage::FindData& found, int root, FileListEntry& entry) {
  std::memset(&entry, 0, sizeof entry);
  // The copy is not bounded here: the caller must have checked the name against kFileListNameMax.
  // The zeroed entry supplies the terminator.
  std::memcpy(entry.name, found.name.data(), found.name.size());
  entry.size = found.size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(found.size);
  entry.root = root;
}

}  // namespace

int StorageCountFiles(int root, std::string_view pattern) {
  int count = 0;
  ForEachFile(root, pattern, [&count](const storage::FindData&) {
    ++count;
    return true;
  });
  return count;
}

int StorageCountFilesInRoot(int root, std::string_view pattern) {
  if (root != kStorageRootInternal && root != kStorageRootCard) return 0;
  return StorageCountFiles(root, pattern);
}

int StorageCountAllFiles(std::string_view pattern) {
  int total = 0;
  for (int root = 0; root < kListRoots; ++root) total += StorageCountFilesInRoot(root, pattern);
  return total;
}

int StorageListFiles(int root, std::string_view pattern, std::span<FileListEntry> entries) {
  size_t count = 0;
  ForEachFile(root, pattern, [&](const storage::FindData& found) {
    if (count == entries.size()) return false;
    // An overlong name takes no entry but StorageCountFiles still counts it, so fewer files may be
    // listed than were counted.
    if (found.name.size() <= kFileListNameMax) FillEntry(found, root, entries[count++]);
    return true;
  });
  return static_cast<int>(count);
}

int FillFileList(FileListRootTable& table, std::string_view pattern,
                 std::span<FileListEntry> entries) {
  size_t total = 0;
  for (int root = 0; root < kListRoots; ++root) {
    int listed = StorageListFiles(root, pattern, entries.subspan(total));
    // A root without files gets the index where its first entry would be: 3 files on root 0 and 2
    // on root 2 give first 0, 3, 3, 5 and count 3, 0, 2, 0.
    table.first[root] = static_cast<int16_t>(total);
    table.count[root] = static_cast<int16_t>(listed);
    total += static_cast<size_t>(listed);
  }
  return static_cast<int>(total);
}

int BuildFileList(FileList& list, std::string_view pattern) {
  // The cap keeps the total and each root's first index and count within int16_t.
  int counted = std::min(StorageCountAllFiles(pattern), kMaxListCount);
  list.entries.clear();
  list.count = 0;
  list.roots = {};
  if (counted == 0) return 0;
  try {
    list.entries.assign(static_cast<size_t>(counted) + 1, FileListEntry{});
  } catch (const std::bad_alloc&) {
    // Count and roots were cleared above, so a failed allocation leaves an empty list.
    return 0;
  }
  int filled = FillFileList(list.roots, pattern,
                            std::span(list.entries).first(static_cast<size_t>(counted)));
  list.count = static_cast<int16_t>(filled);
  return filled;
}

int GetFileListEntry(int index, const FileList& list, FileListEntry& out) {
  if (index < 0 || index >= list.count || static_cast<size_t>(index) >= list.entries.size()) {
    return 0;
  }
  out = list.entries[static_cast<size_t>(index)];
  return 1;
}

}  // namespace ostrel
