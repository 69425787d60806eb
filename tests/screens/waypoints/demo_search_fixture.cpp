/*
 * Builds the demo map bytes once for the whole suite and gives each test its own device root and
 * open map set made from them. The suite set-up must run first, because the constructor reads the
 * shared static files_. The constructor writes the files before it starts the engine and opens the
 * set, and the destructor takes windows, set and containers down in that order. The helpers look
 * up search groups and drive the screens by key presses.
 */
#include "tests/screens/waypoints/demo_search_fixture.h"

#include "mapdb/config/icons/icon_set.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/containers/container_files.h"
#include "mapview/screen/map_startup.h"
#include "mapview/screen/map_update.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "platform/storage/device_root.h"
#include "screens/waypoints/find/find_by_list_screen.h"

namespace ostrel::testing {

demo::DemoMapWriter* DemoSearchTest::writer_ = nullptr;
demo::DemoMapFiles* DemoSearchTest::files_ = nullptr;

void DemoSearchTest::SetUpTestSuite() {
  writer_ = new demo::DemoMapWriter();
  files_ = new demo::DemoMapFiles(writer_->Build());
}

void DemoSearchTest::TearDownTestSuite() {
  delete files_;
  delete writer_;
  files_ = nullptr;
  writer_ = nullptr;
}

DemoSearchTest::DemoSearchTest() : root_(true) {
  storage::SetDeviceRoot(root_.Path());
  CloseMapContainers();
  root_.WriteFile("DaVadero/basemap.vkx", files_->baseMap);
  root_.WriteFile("DaVadero/detail00.imi", files_->detailMap);
  InitMapEngine();
  PrepareMapFiles();
  // EXPECT, because the ASSERT macros return from the function and cannot be used in a
  // constructor; a failed load is reported and the set-up goes on.
  EXPECT_TRUE(LoadStartupMap());
  set_ = std::make_unique<MapSet>();
  SetCurrentMapSet(set_.get());
  EXPECT_EQ(set_->Open("lay_info.ini"), 1);
}

DemoSearchTest::~DemoSearchTest() {
  // The screens go before the set they read.
  for (gui::GuiWidget* window : Windows()) delete window;
  // Cleared before the reset, or the current set would point at freed memory. A different set made
  // current by a test is left alone.
  if (CurrentMapSet() == set_.get()) SetCurrentMapSet(nullptr);
  set_.reset();
  CloseIconSets();
  CloseMapContainers();
  // The start-up set went with its containers: a later test's map screens
  // must not run the update cycle over it.
  CloseStartupMapSet();
}

int DemoSearchTest::GroupNamed(const std::string& name) const {
  for (uint16_t g = 0; g < set_->NameTableCount; ++g)
    if (set_->NameTables[g].Name == name) return g;
  return -1;
}

int DemoSearchTest::GroupOfLayer(uint16_t layerId) const {
  for (uint16_t i = 0; i < set_->LayerCount; ++i)
    if (set_->Layers[i].LayerId == layerId) return set_->Layers[i].NameTableIndex;
  return -1;
}

void DemoSearchTest::Radians(demo::DemoPosition p, double& latitude, double& longitude) {
  const demo::DemoLonLat g = demo::DemoToLonLat(p);
  latitude = g.latitude * kDeg;
  longitude = g.longitude * kDeg;
}

void DemoSearchTest::Press(int key) {
  PushKey(key);
  RunLoop();
}

bool DemoSearchTest::Choose(const std::string& text) {
  auto* list = TopAs<FindByListScreen>();
  if (list == nullptr) return false;
  // The search starts at the row selected now, not at the first. With 3 rows it looks at most 4
  // times, pressing Down after each miss; an empty list gets one look and gives false.
  for (int moves = 0; moves <= list->List()->RowCount(); ++moves) {
    gui::GuiWidget* row = list->List()->Current();
    const char* shown = row != nullptr ? list->RowText(row->Id()) : nullptr;
    if (shown != nullptr && text == shown) {
      Press(gui::kKeyEnter);
      return true;
    }
    Press(gui::kKeyDown);
  }
  return false;
}

}  // namespace ostrel::testing
