// The point-of-interest name list over a category of 25 names: 10 rows that
// page through the name order as the selection moves past an edge,
// wrapping at the category's ends both ways, with the scroll bar; and a
// subcategory of every fifth name, filled densely (first row, then the
// rest through the posted continuation), its selection wrapping.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mapdb/config/mapset/map_set_config.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/config/mapset/map_containers.h"
#include "mapdb/search/attribute_database.h"
#include "mapview/view/map_set.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/storage/device_root.h"
#include "screens/waypoints/search/poi_name_list.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "desktop/mapwrite/attribute_db_writer.h"
#include "desktop/mapwrite/container_writer.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

// Builds a small points database on a test device root, opens a name list over it and checks the
// rows after key presses. The fixture's constructor writes the container, opens it, makes the map
// set with its attribute database current and opens a holder screen. Each test then opens a
// focused list on that screen, sends keys and compares the loaded rows with names worked out from
// the same numbering. Names, counts and the wrap arithmetic all derive from this constant.
constexpr int kNames = 25;

// The number is padded to two digits so that text order equals numeric order: 5 gives "NAME 05",
// which sorts before "NAME 10".
std::string NameOf(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "NAME %02d", k);
  return name;
}

class PoiNameListTest : public testing::WaypointScreenTest {
 protected:
  PoiNameListTest() : root_(true) {
    mapwrite::AttributeDbWriter w("pois");
    mapwrite::NameIndexWriter& poi = w.AddPoiTable();
    poi.AddRange(0, {1});
    poi.AddCategory(0, 0, "Every fifth", {1, 0}, kNames / 5);
    poi.AddCategory(0, 1, "The others", {1, 0}, kNames - kNames / 5);
    // Multiples of five (0, 5, 10, 15, 20) go to subcategory 0 and the other 20 names to
    // subcategory 1, matching the counts declared above.
    for (int k = 0; k < kNames; ++k) poi.AddName(0, k % 5 == 0 ? 0 : 1, NameOf(k), uint32_t(k + 1), 0);
    w.Finish();
    mapwrite::ContainerWriter container;
    for (const auto& [name, bytes] : w.Files()) container.Add(name, bytes);
    root_.WriteFile("DaVadero/basemap.vkx", container.Bytes());
    storage::SetDeviceRoot(root_.Path());
    // Containers already open are closed first, so that the open below reads from the new root.
    CloseMapContainers();
    EXPECT_TRUE(OpenMapContainers());

    set_ = std::make_unique<MapSet>();
    set_->NameTables.reset(new NameTable[1]);
    set_->NameTableCount = 1;
    set_->NameTables[0].TableIndex = 0;
    set_->NameTables[0].DatabaseIndex = 0;
    MapDatabaseInfo info;
    info.Name = "pois";
    info.PoiIndex = 0;
    AttributeDatabaseSources sources;
    sources.Names = "pois";
    // The span only refers to the array held by the set, so the set has to outlive the database's
    // use of it.
    sources.NameTables = std::span<NameTable>(set_->NameTables.get(), 1);
    sources.NameTableCount = 1;
    sources.Databases.push_back(info);
    set_->AttributeDb = new AttributeDatabase(sources);
    EXPECT_TRUE(set_->AttributeDb->IsReady());
    SetCurrentMapSet(set_.get());

    holder_ = new TitledScreen("POI", false);
    OpenScreen(holder_);
  }
  ~PoiNameListTest() override {
    // Windows go first, while the map set still exists; the current-set pointer is cleared before
    // the set is freed, so it never dangles.
    for (gui::GuiWidget* window : Windows()) delete window;
    SetCurrentMapSet(nullptr);
    set_.reset();
    CloseMapContainers();
  }
  // A list of the category (subcategory as given) on the holder screen,
  // holding the focus.
  PoiNameList* Open(const char* filter, uint8_t subcategory, int direction = 0) {
    auto* list = new PoiNameList(gui::GuiRect(0, 20, 239, 263), filter, 1, 0, 0, 0, subcategory, direction);
    holder_->Add(list, false);
    desktop_->SetFocus(list);
    return list;
  }
  // Reads only the rows loaded at this moment, so a list still being filled gives fewer names.
  static std::vector<std::string> Names(PoiNameList* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->RowCount(); ++i) names.push_back(list->Row(i)->Name());
    return names;
  }
  static std::vector<std::string> Range(int from, int count) {
    std::vector<std::string> names;
    // The modulo carries the run past the last name: Range(16, 10) is NAME 16 to NAME 24, then
    // NAME 00.
    for (int i = 0; i < count; ++i) names.push_back(NameOf((from + i) % kNames));
    return names;
  }
  void Press(int key, int times = 1) {
    for (int i = 0; i < times; ++i) PushKey(key);
    RunLoop();
  }

  testing::TestRoot root_;
  std::unique_ptr<MapSet> set_;
  TitledScreen* holder_ = nullptr;
};

TEST_F(PoiNameListTest, TenRowsPageThroughTheCategoryAndWrapAtItsEnds) {
  // A space sorts before every letter, so this filter starts at the first name; 255 leaves the
  // list unrestricted by subcategory.
  PoiNameList* list = Open(" ", 255);
  EXPECT_EQ(Names(list), Range(0, 10));
  EXPECT_TRUE(list->Paging());
  EXPECT_NE(list->VerticalBar(), nullptr) << "a scroll bar";
  EXPECT_EQ(list->Style() & gui::kStyleWrapAround, 0) << "the list pages instead of wrapping";
  Press(gui::kKeyDown, 9);
  EXPECT_STREQ(list->SelectedRow()->Name(), "NAME 09");
  Press(gui::kKeyDown);
  EXPECT_EQ(Names(list), Range(1, 10)) << "one row loaded at the bottom";
  EXPECT_STREQ(list->SelectedRow()->Name(), "NAME 10");
  gui::GuiScrollInfo info;
  ASSERT_TRUE(list->VScrollInfo(info));
  // The maximum is 34, one page plus the 25 names less one. The position is the selected name's
  // index, 10, although the top row is NAME 01.
  EXPECT_EQ(info.max, 10 + kNames - 1);
  EXPECT_EQ(info.visible, 10);
  EXPECT_EQ(info.position, 10);

  // From the category's last name down: its first.
  list->Destroy();
  list = Open("NAME 15", 255);
  EXPECT_EQ(Names(list), Range(15, 10));
  // Nine presses reach NAME 24 on the bottom row; the tenth loads NAME 00 below it and drops NAME
  // 15.
  Press(gui::kKeyDown, 10);
  EXPECT_EQ(Names(list), Range(16, 10));
  EXPECT_STREQ(list->SelectedRow()->Name(), "NAME 00");
  // And up from the first name: the last.
  list->Destroy();
  list = Open(" ", 255);
  Press(gui::kKeyUp);
  EXPECT_EQ(Names(list), Range(24, 10));
  EXPECT_STREQ(list->SelectedRow()->Name(), "NAME 24");
}

TEST_F(PoiNameListTest, ASubcategoryFillsDenselyAndItsSelectionWraps) {
  PoiNameList* list = Open(" ", 0);
  EXPECT_TRUE(list->Dense());
  EXPECT_EQ(list->SubcategoryCount(), 5u);
  // This must be checked before the loop runs, since the loop carries out the posted continuation
  // that adds the other four rows.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"NAME 00"})) << "the first row at once";
  RunLoop();
  EXPECT_EQ(Names(list), (std::vector<std::string>{"NAME 00", "NAME 05", "NAME 10", "NAME 15", "NAME 20"}));
  EXPECT_FALSE(list->Paging());
  EXPECT_NE(list->Style() & gui::kStyleWrapAround, 0);
  Press(gui::kKeyDown, 4);
  EXPECT_STREQ(list->SelectedRow()->Name(), "NAME 20");
  Press(gui::kKeyDown);
  EXPECT_STREQ(list->SelectedRow()->Name(), "NAME 00") << "the selection wraps";
  // A filter between two members starts at the next one.
  list->Destroy();
  list = Open("NAME 11", 0);
  RunLoop();
  // Filling runs past NAME 20 to the start and ends at NAME 10, so all five members appear once.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"NAME 15", "NAME 20", "NAME 00", "NAME 05", "NAME 10"}));
}

}  // namespace
}  // namespace ostrel
