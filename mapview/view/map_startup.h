// The map view's start-up: the graphics start-up, the lists of map files,
// the check of a map container file, the base-map name, the opening of the
// start-up map and its zoom level. Start-up calls them in this order:
// InitMapEngine, PrepareMapFiles, the base-map check with IsMapInMapList,
// MapFileName::Set, LoadStartupMap, SetInitialMapZoom.
//
// The map view itself (map set, view, zoom levels) is not built yet:
// LoadStartupMap opens the map containers and the waypoint icon set but
// loads no map set, and there are no zoom levels to step through.
#pragma once
#include <string>
#include <string_view>

namespace ostrel {

// The graphics start-up: the drawing state (which clears the canvas
// surfaces), the colour map, the language's fonts and the map text font.
void InitMapEngine();

// Puts the map cursor back to its start (not in cursor mode, no queued
// keys), then lists the detail-map and base-map container files on the
// storage roots.
void PrepareMapFiles();

// Opens the file at the device path ("DaVadero\basemap.vkx", as
// BuildStoragePath makes it). With no name: true when the file opens. With a
// name: true when the file is a container whose directory is sound and lists
// the name ("name.ext", case ignored).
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

// Opens the map containers (the base container named by the settings, with
// its fallbacks, then the detail container) and loads the waypoint icon set
// named by the settings. True when the base container opened. Containers
// and icon sets left open by an earlier start in the same process are
// closed first.
bool LoadStartupMap();
void SetInitialMapZoom();

}  // namespace ostrel
