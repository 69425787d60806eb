// What the benchmarks on the demonstration town share: the town's two
// containers (the test support's DemoMapWriter) on a device root kept for
// the process, the map engine started on it as start-up starts it, and the
// start-up map set opened at its start-up view.
#pragma once
#include <filesystem>

#include "desktop/demo/demo_map_writer.h"
#include "frame/settings/settings_store.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_startup.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_zoom.h"
#include "platform/gui/core/display.h"
#include "platform/storage/device_root.h"
#include "tests/support/test_root.h"

namespace ostrel::bench {

// Builds the town and writes its base and detail maps into the internal
// folder of a temporary device root that stays to the end of the process;
// that root becomes the device root and the settings go back to factory.
// The writer and the containers' bytes live as long as the object.
class DemoTownRoot {
 public:
  DemoTownRoot() : files_(writer_.Build()) {
    static testing::TestRoot root;
    const std::filesystem::path internal = "DaVadero";
    root.WriteFile(internal / demo::DemoMapWriter::kBaseMapName, files_.baseMap);
    root.WriteFile(internal / demo::DemoMapWriter::kDetailMapName, files_.detailMap);
    storage::SetDeviceRoot(root.Path());
    ResetSettingsToFactory();
  }
  DemoTownRoot(const DemoTownRoot&) = delete;
  DemoTownRoot& operator=(const DemoTownRoot&) = delete;

 private:
  demo::DemoMapWriter writer_;
  demo::DemoMapFiles files_;
};

// The map engine started and the map files of the device root taken as
// start-up takes them; false when the start-up map does not load.
inline bool LoadStartupMaps() {
  InitMapEngine();
  PrepareMapFiles();
  return LoadStartupMap();
}

// The start-up set made current in `town` and opened, at its start-up view
// and zoom level; false when it does not open.
inline bool OpenStartupSet(MapSet& town) {
  SetCurrentMapSet(&town);
  if (town.Open("lay_info.ini") == 0) return false;
  town.ShowStartupView();
  ApplyZoomLevel();
  return true;
}

// The town installed, the map canvas made on a display kept for the
// process and the start-up set opened in `town` as start-up opens it; false
// when a step fails.
inline bool OpenDemoTown(MapSet& town) {
  static gui::GuiDisplay display;
  DemoTownRoot installed;
  GetMapCanvas().Create(&display);
  return LoadStartupMaps() && OpenStartupSet(town);
}

}  // namespace ostrel::bench
