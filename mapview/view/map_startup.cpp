#include "mapview/view/map_startup.h"

#include <optional>

#include "frame/base/compare_no_case.h"
#include "frame/settings/settings_store.h"
#include "frame/storage/storage_files.h"
#include "frame/storage/storage_paths.h"
#include "frame/language/ui_language.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/config/icon_set.h"
#include "mapdb/containers/map_containers.h"
#include "mapdb/containers/map_file_lists.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_keys.h"

namespace ostrel {
namespace {

constexpr std::string_view kDefaultMapName = "basemap.vkx";

// A file on a storage root, as a device path names it.
struct RootFile {
  int root;
  std::string_view name;
};

// "DaVadero\name" or "SD Card\name": the root and the name behind its
// folder; nothing for any other path.
std::optional<RootFile> SplitDevicePath(std::string_view devicePath) {
  for (int root : {kStorageRootInternal, kStorageRootCard}) {
    std::string_view folder = *StorageRootName(root);
    if (devicePath.size() <= folder.size() + 1 || devicePath[folder.size()] != '\\') continue;
    if (CompareNoCase(devicePath.substr(0, folder.size()), folder) != 0) continue;
    return RootFile{root, devicePath.substr(folder.size() + 1)};
  }
  return std::nullopt;
}

bool FileOpens(const RootFile& file) {
  StorageFile* stream = StorageOpenRead(file.name, file.root);
  if (stream == nullptr) return false;
  StorageClose(stream);
  return true;
}

}  // namespace

void InitMapEngine() {
  InitDrawingState();
  BuildColorMap();
  ApplyLanguageFonts();
  SetTextFont(DefaultMapTextFont());
}

void PrepareMapFiles() {
  SetMapCursorMode(false);
  ResetMapCursorKeys();
  InitMapCursor();
  ScanDetailMapFiles();
  ScanBaseMapFiles();
}

bool IsMapInMapList(std::string_view devicePath, const char* name) {
  std::optional<RootFile> file = SplitDevicePath(devicePath);
  if (!file) return false;
  if (name == nullptr) return FileOpens(*file);
  return ValidateMapContainer(true, name, file->name, file->root) == 0;
}

MapFileName::MapFileName() { Assign(kDefaultMapName); }

void MapFileName::Set(std::string_view name) {
  Assign(name);
  WriteSettingText(setting::BaseMapFile, name_);
}

void MapFileName::Assign(std::string_view name) { name_ = std::string(name.substr(0, kMaxLength)); }

MapFileName& GetMapFileName() {
  static MapFileName name;
  return name;
}

bool LoadStartupMap() {
  // An earlier start in this process left its containers open, and icon sets
  // that hold subfiles of them: close both, so that no icon set keeps a
  // handle into a container opened afresh.
  CloseIconSets();
  CloseMapContainers();
  bool baseOpen = OpenMapContainers();
  LoadIconSet(kWaypointIconSet, ReadSettingText(setting::WaypointIconSetFile));
  return baseOpen;
}

void SetInitialMapZoom() {}

}  // namespace ostrel
