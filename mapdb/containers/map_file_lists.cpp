/*
 * Keeps two process-wide file lists, one for detail maps and one for base maps, each filled by its
 * scan function and then queried by index or by root. The queries read whatever the last scan
 * left, so a scan has to come first. The detail scan also takes base-map files out of its list and
 * remembers the name of the last one as the default base map.
 */
#include "mapdb/containers/map_file_lists.h"

#include <cstring>
#include <string_view>

#include "frame/base/compare_no_case.h"
#include "frame/storage/storage_paths.h"

namespace ostrel {
namespace {

constexpr std::string_view kDetailPattern = "*.IMI";
constexpr std::string_view kBasePattern = "*.VKX";
constexpr std::string_view kBaseMapPrefix = "basemap";
constexpr int kListRoots = 4;

FileList& DetailList() {
  static FileList list;
  return list;
}

FileList& BaseList() {
  static FileList list;
  return list;
}

std::string& DefaultBaseName() {
  static std::string name(kDefaultBaseMapName);
  return name;
}

// The length is bounded by the array, so a name that fills it without a terminator is still read
// within bounds.
std::string_view EntryName(const FileListEntry& entry) {
  return std::string_view(entry.name, strnlen(entry.name, sizeof entry.name));
}

int FindBaseMapEntry(const FileList& list) {
  for (int i = 0; i < list.count; ++i) {
    if (CompareNoCaseN(EntryName(list.entries[i]), kBaseMapPrefix, kBaseMapPrefix.size()) == 0) return i;
  }
  return -1;
}

// Keeps the per-root numbers in step with the entries, which must be grouped by ascending root.
// With first indexes 0, 2, 5, 7, removing an entry of root 1 turns those of roots 2 and 3 into 4
// and 6.
void RemoveEntry(FileList& list, int index) {
  int root = list.entries[index].root;
  list.entries.erase(list.entries.begin() + index);
  --list.count;
  if (root < 0 || root >= kListRoots) return;
  --list.roots.count[root];
  for (int r = root + 1; r < kListRoots; ++r) --list.roots.first[r];
}

bool FilesOnRoot(const FileList& list, int root, int& count, int& first) {
  if (root < 1 || root > 3) {
    count = list.count;
    first = 0;
    return false;
  }
  count = list.roots.count[root];
  first = list.roots.first[root];
  return count > 0;
}

}  // namespace

int ScanDetailMapFiles() {
  FileList& list = DetailList();
  BuildFileList(list, kDetailPattern);
  // Set back before the search, so that a name found by an earlier scan does not survive when this
  // one finds none.
  DefaultBaseName() = kDefaultBaseMapName;
  // The search restarts after each removal because the indexes have shifted. When several names
  // match, the last in list order becomes the default.
  for (int found = FindBaseMapEntry(list); found >= 0; found = FindBaseMapEntry(list)) {
    DefaultBaseName() = std::string(EntryName(list.entries[found]));
    RemoveEntry(list, found);
  }
  return list.count;
}

int GetDetailMapFileCount() { return DetailList().count; }

bool GetDetailMapFileEntry(int index, FileListEntry& out) {
  return GetFileListEntry(index, DetailList(), out) != 0;
}

bool GetDetailMapFilesOnRoot(int root, int& count, int& first) {
  return FilesOnRoot(DetailList(), root, count, first);
}

int ScanBaseMapFiles() {
  BuildFileList(BaseList(), kBasePattern);
  return BaseList().count;
}

int GetBaseMapFileCount() { return BaseList().count; }

bool GetBaseMapFileEntry(int index, FileListEntry& out) {
  return GetFileListEntry(index, BaseList(), out) != 0;
}

bool GetBaseMapFilesOnRoot(int root, int& count, int& first) {
  return FilesOnRoot(BaseList(), root, count, first);
}

const std::string& DefaultBaseMapName() { return DefaultBaseName(); }

}  // namespace ostrel
