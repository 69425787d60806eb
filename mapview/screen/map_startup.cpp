#include "mapview/screen/map_startup.h"

#include <optional>

#include "frame/base/compare_no_case.h"
#include "frame/settings/settings_store.h"
#include "frame/storage/storage_files.h"
#include "frame/storage/storage_paths.h"
#include "frame/language/ui_language.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/config/mapset/map_containers.h"
#include "mapdb/containers/map_file_lists.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_keys.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "mapview/screen/map_update.h"
#include "mapview/view/map_zoom.h"
#include "geodesy/datums/geodesy_constants.h"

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

StartupViewRecord gStartupView;
bool gMapSetLoaded = false;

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
  InitMapDisplay();
  gStartupView.viewport = {0, 0, 383, 383};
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

StartupViewRecord& GetStartupViewRecord() { return gStartupView; }

bool IsMapSetLoaded() { return gMapSetLoaded; }

bool OpenStartupMapFiles() {
  gMapSetLoaded = false;
  // An earlier start in this process left its containers open, and icon sets
  // that hold subfiles of them: close both, so that no icon set keeps a
  // handle into a container opened afresh.
  CloseIconSets();
  CloseMapContainers();
  // The earlier start's set went with its containers; a start that finds
  // no base container must not leave it marked open.
  CloseStartupMapSet();
  const bool baseOpen = OpenMapContainers();
  LoadIconSet(kWaypointIconSet, ReadSettingText(setting::WaypointIconSetFile));
  if (!baseOpen) return false;
  OpenStartupMapSet();
  ReloadMapSet();
  gMapSetLoaded = true;
  return true;
}

bool LoadStartupMap() {
  gMapSetLoaded = false;
  OpenStartupMapFiles();
  // A base container whose map set did not open leaves the map view empty
  // (no current set with a transform) rather than ending the start-up: the
  // program runs without a map until one is installed.
  MapSet* set = CurrentMapSet();
  if (set != nullptr && set->Transform != nullptr) set->Transform->SetViewport(gStartupView.viewport);
  return gMapSetLoaded;
}

void SetInitialMapZoom() {
  const int16_t target = int16_t((GetMaxZoomLevel() + 1) / 2);
  WriteSetting(setting::MapZoomLevel, int16_t{1});
  SyncZoomLevelToView();
  MapSet* set = CurrentMapSet();
  while (set != nullptr && GetZoomLevel() != target) {
    const int16_t before = GetZoomLevel();
    if (target <= before) {
      set->ZoomIn(GetViewCentreGeo());
    } else {
      set->ZoomOut(GetViewCentreGeo());
    }
    // A view that cannot reach the level (its scale range ends first) stops
    // where it is.
    if (GetZoomLevel() == before) break;
  }
  ApplyZoomLevel();
  WriteSetting(setting::MapZoomLevel, GetZoomLevel());
  gStartupView.centreLongitude = GetMapFileName().DefaultLongitude();
  gStartupView.centreLatitude = GetMapFileName().DefaultLatitude();
}

PositionFix MapStartPosition() {
  PositionFix fix{};
  FixHeader header{};
  GetCurrentFix(fix, header);
  if (fix.valid == 0 && fix.latitude == 0.0 && fix.longitude == 0.0) {
    fix.latitude = GetMapFileName().DefaultLatitude() * kDegToRad;
    fix.longitude = GetMapFileName().DefaultLongitude() * kDegToRad;
  }
  return fix;
}

}  // namespace ostrel
