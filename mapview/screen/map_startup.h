// The map view's start-up: the graphics start-up, the lists of map files,
// the check of a map container file, the base-map name, the opening of the
// start-up map and its zoom level. Start-up calls them in this order:
// InitMapEngine, PrepareMapFiles, the base-map check with IsMapInMapList,
// MapFileName::Set, LoadStartupMap, SetInitialMapZoom.
//
// Also the default map centre: the place the map shows while no position
// is known (the demonstration town, 45 N 16 E).
#pragma once
#include <string>
#include <string_view>

#include "mapview/view/map_types.h"
#include "navigation/fix/position_fix.h"

namespace ostrel {

// The graphics start-up: the drawing state (which clears the canvas
// surfaces), the colour map, the map display defaults, the start-up
// viewport, the language's fonts and the map text font.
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
// BaseMapFile setting always keeps its terminating zero) and the default map
// centre.
class MapFileName {
 public:
  static constexpr size_t kMaxLength = 13;
  static constexpr double kDefaultLongitude = 16.0;
  static constexpr double kDefaultLatitude = 45.0;

  MapFileName();
  virtual ~MapFileName() = default;

  // Keeps the name (cut to kMaxLength) and stores it in the BaseMapFile
  // setting.
  void Set(std::string_view name);
  // Takes the name without touching the settings.
  void Assign(std::string_view name);
  const std::string& Name() const { return name_; }
  double DefaultLongitude() const { return defaultLongitude_; }
  double DefaultLatitude() const { return defaultLatitude_; }

 private:
  double defaultLongitude_ = kDefaultLongitude;
  double defaultLatitude_ = kDefaultLatitude;
  std::string name_;
};

// The one base-map name of the map view (CurrentBaseMapName).
MapFileName& GetMapFileName();

// The start-up view: the viewport the map set's transform gets (the map
// image) and the view centre (degrees) SetInitialMapZoom sets.
struct StartupViewRecord {
  ImageRect viewport{0, 0, 383, 383};
  double centreLongitude = 0;
  double centreLatitude = 0;
};
StartupViewRecord& GetStartupViewRecord();

// MapSetLoaded: set when the base map container and the start-up map set
// were opened.
bool IsMapSetLoaded();

// Opens the map containers (the base container named by the settings, with
// its fallbacks, then the detail container; containers and icon sets left
// open by an earlier start in the same process are closed first) and loads
// the waypoint icon set named by the settings; with the base container
// open, opens the start-up map set from "lay_info.ini" and shows its
// start-up view. True when the base container opened.
bool OpenStartupMapFiles();
// OpenStartupMapFiles, then the transform of the map set gets the start-up
// viewport. False when the base container did not open; a base container
// whose map set does not open gives an empty map view.
bool LoadStartupMap();
// The start-up zoom: the middle of the scale list ((highest index + 1) / 2),
// stored in MapZoomLevel; the start-up view centre becomes the default
// centre.
void SetInitialMapZoom();

// The current fix for the map; while no position was ever known (no valid
// fix and none stored: latitude and longitude exactly 0) the default map
// centre, in radians.
PositionFix MapStartPosition();

}  // namespace ostrel
