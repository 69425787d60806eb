// The map view's start-up: the graphics start-up, the lists of map files,
// the check of a map container file, the base-map name, the opening of the
// start-up map and its zoom level. Start-up calls them in this order:
// InitMapEngine, PrepareMapFiles, the base-map check with IsMapInMapList,
// MapFileName::Set, LoadStartupMap, SetInitialMapZoom.
//
// So far the map containers are not opened: LoadStartupMap only checks that
// the base-map file opens and is not empty, and there are no zoom levels to
// step through.
#pragma once
#include <string>
#include <string_view>

namespace ostrel {

void InitMapEngine();
void PrepareMapFiles();

// Opens the container file at the device path. With no name: true when the
// file opens. With a name: true when the container's directory lists it
// (name "." extension, case ignored); a directory with counts out of range
// or that cannot be read gives false.
bool IsMapInMapList(std::string_view devicePath, const char* name);

// The name of the current base-map file (at most 13 characters, so that the
// BaseMapFile setting always keeps its terminating zero).
class MapFileName {
 public:
  static constexpr size_t kMaxLength = 13;

  MapFileName();
  virtual ~MapFileName() = default;

  // Keeps the name (cut to kMaxLength) and stores it in the BaseMapFile
  // setting.
  void Set(std::string_view name);
  // Takes the name without touching the settings.
  void Assign(std::string_view name);
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// The one base-map name of the map view (CurrentBaseMapName).
MapFileName& GetMapFileName();

// True when the base-map file named by the map-name object opens (best
// storage root first, then the internal one) and is not empty.
bool LoadStartupMap();
void SetInitialMapZoom();

}  // namespace ostrel
