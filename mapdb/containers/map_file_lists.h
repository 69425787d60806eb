// The map container files on the storage roots: the detail-map list
// ("*.IMI", without any file whose name begins with "basemap") and the
// base-map list ("*.VKX"), each with its per-root counts.
#pragma once
#include <string>

#include "frame/storage/file_list.h"

namespace ostrel {

int ScanDetailMapFiles();
int GetDetailMapFileCount();
bool GetDetailMapFileEntry(int index, FileListEntry& out);
// For root 1, 2 or 3: that root's count and first index, true when the count
// is above 0. Any other root: the total count, index 0 and false.
bool GetDetailMapFilesOnRoot(int root, int& count, int& first);

int ScanBaseMapFiles();
int GetBaseMapFileCount();
bool GetBaseMapFileEntry(int index, FileListEntry& out);
bool GetBaseMapFilesOnRoot(int root, int& count, int& first);

// The base-map file found among the detail files by the last detail scan,
// "basemap.vkx" when there was none.
const std::string& DefaultBaseMapName();

}  // namespace ostrel
