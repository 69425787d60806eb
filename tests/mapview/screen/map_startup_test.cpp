// The map view's start-up services over the map database: the file lists,
// the container check and the opening of the start-up map.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/containers/map_file_lists.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_keys.h"
#include "mapview/screen/map_startup.h"
#include "mapview/screen/map_update.h"
#include "mapview/view/map_set.h"
#include "platform/storage/device_root.h"
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using mapwrite::ContainerWriter;
using mapwrite::IconSetWriter;
using mapwrite::IconSpec;

// An icon set of count 16 x 16 icons at 4 bits per pixel.
std::string Icons(int count) {
  // Icon i is filled with the single pixel value i + 1, so no icon is blank. At 4 bits per pixel
  // that value must stay at 15 or below; the tests here ask for at most four icons.
  IconSetWriter writer;
  for (int i = 0; i < count; ++i) {
    IconSpec icon;
    icon.image = IconSetWriter::Pack(std::vector<uint8_t>(16 * 16, uint8_t(i + 1)), 4);
    writer.Add(icon);
  }
  return writer.Bytes();
}

// The icon count is the mark by which a test tells which file a set was read from. ADamagedBaseMap
// relies on there being exactly two entries here.
std::string BaseMap(int icons = 1) {
  return ContainerWriter().Add("meta.cfg", "; base\r\n").Add("bbmp4bit.ics", Icons(icons)).Bytes();
}

std::string DetailMap() {
  return ContainerWriter().Add("add_maps.cfg", "; detail\r\n").Add("bmp4bit.ics", Icons(1)).Bytes();
}

// The map files, icon sets, settings, cursor and device root are all process-wide, so the fixture
// clears them on both sides of a test. Each test writes its own files below root_ before it starts
// the map.
class MapStartupTest : public ::testing::Test {
 protected:
  MapStartupTest() : root_(true) {}
  void SetUp() override {
    saved_ = storage::DeviceRoot();
    storage::SetDeviceRoot(root_.Path());
    ResetSettingsToFactory();
    Close();
  }
  // Close runs while the test's directory still exists, since root_ goes only with the fixture.
  // The cursor mode and the key queue are reset because the first test changes both.
  void TearDown() override {
    Close();
    ResetSettingsToFactory();
    SetMapCursorMode(false);
    ResetMapCursorKeys();
    storage::SetDeviceRoot(saved_);
  }
  // The start's files, and the map set it made current: the next test
  // starts without a map set, as a program does.
  static void Close() {
    // An icon set can come out of an open container, so the sets are closed before the containers.
    CloseIconSets();
    CloseMapContainers();
    CloseStartupMapSet();
    DestroyMapSet();
  }
  // n counts from 0, so icon 2 is the last of a set of three. The bitmap has the 16 x 16 size that
  // Icons gives its images.
  static bool IconLoads(int kind, int n) {
    IconDescriptor descriptor{};
    gui::GuiBitmap image(16, 16);
    return LoadIconSetIcon(kind, n, &descriptor, &image, nullptr);
  }

  testing::TestRoot root_;
  std::filesystem::path saved_;
};

TEST_F(MapStartupTest, PrepareMapFilesResetsTheCursorAndListsTheMapFiles) {
  SetMapCursorMode(true);
  // Keys 7 and 11 are queued before a cursor step, and key 6 is left waiting after it, so
  // PrepareMapFiles meets both a used cursor and a queue that is not empty.
  PushMapKey(7);
  PushMapKey(11);
  HandleMapCursorKey(0);
  PushMapKey(6);
  // One letter is no container, so the lists have to be made without a look at what the files
  // hold.
  root_.WriteFile("DaVadero/BASEMAP.IMI", "b");
  root_.WriteFile("DaVadero/ROADS.IMI", "r");
  root_.WriteFile("SD Card/CITY.IMI", "c");
  root_.WriteFile("SD Card/WORLD.VKX", "w");
  PrepareMapFiles();

  EXPECT_FALSE(IsMapCursorMode());
  int16_t x = 0, y = 0;
  GetMapCursorPosition(x, y);
  // This is the middle of the 240 x 320 screen, rounded down: 239 / 2 = 119 and 319 / 2 = 159.
  EXPECT_EQ(x, 119);
  EXPECT_EQ(y, 159);
  HandleMapCursorKey(1);
  GetMapCursorPosition(x, y);
  EXPECT_EQ(x, 119) << "the queued key was dropped";

  // Four files give two detail maps and one base map, so at least one file is in neither list.
  // Root 2 holds one of the detail maps, at index 1, because the other root's file comes before
  // it.
  EXPECT_EQ(GetDetailMapFileCount(), 2);
  EXPECT_EQ(DefaultBaseMapName(), "BASEMAP.IMI");
  EXPECT_EQ(GetBaseMapFileCount(), 1);
  int count = 0, first = 0;
  EXPECT_TRUE(GetDetailMapFilesOnRoot(2, count, first));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(first, 1);
}

struct ListCase {
  const char* path;
  const char* name;  // null: the file only has to open
  bool found;
};

// GoogleTest finds this overload by the argument's namespace and uses it to show a case in its
// messages. A null name is replaced by text, as streaming a null char pointer is undefined.
void PrintTo(const ListCase& c, std::ostream* out) {
  *out << '"' << c.path << "\" " << (c.name ? c.name : "(no name)");
}

class MapListTable : public MapStartupTest, public ::testing::WithParamInterface<ListCase> {};

// junk.vkx is there but is no container: it is found when no name is asked for, and not found with
// any entry name.
TEST_P(MapListTable, FileOnARootAndNameInItsDirectory) {
  root_.WriteFile("DaVadero/base.vkx", BaseMap());
  root_.WriteFile("DaVadero/junk.vkx", "no container");
  root_.WriteFile("SD Card/card.vkx", ContainerWriter().Add("lay_info.ini", "l").Bytes());
  const ListCase c = GetParam();
  EXPECT_EQ(IsMapInMapList(c.path, c.name), c.found) << c.path << " " << (c.name ? c.name : "(no name)");
}

// The cases fix these rules: root and entry names match whatever their case, an entry name must
// match whole ("meta" is not "meta.cfg"), and a file counts only on the root that is named. A path
// with ".." is refused even where it would lead back to a file that exists.
INSTANTIATE_TEST_SUITE_P(
    Paths, MapListTable,
    ::testing::Values(ListCase{"DaVadero\\base.vkx", nullptr, true}, ListCase{"DAVADERO\\base.vkx", nullptr, true},
                      ListCase{"DaVadero\\junk.vkx", nullptr, true}, ListCase{"SD Card\\card.vkx", nullptr, true},
                      ListCase{"DaVadero\\card.vkx", nullptr, false}, ListCase{"DaVadero\\base.vkx", "META.CFG", true},
                      ListCase{"DaVadero\\base.vkx", "bbmp4bit.ics", true},
                      ListCase{"DaVadero\\base.vkx", "lay_info.ini", false},
                      ListCase{"DaVadero\\base.vkx", "meta", false}, ListCase{"DaVadero\\junk.vkx", "meta.cfg", false},
                      ListCase{"SD Card\\card.vkx", "LAY_INFO.INI", true}, ListCase{"\\base.vkx", nullptr, false},
                      ListCase{"Elsewhere\\base.vkx", nullptr, false}, ListCase{"DaVadero\\", nullptr, false},
                      ListCase{"DaVadero", nullptr, false}, ListCase{"", nullptr, false},
                      ListCase{"DaVadero\\..\\DaVadero\\base.vkx", nullptr, false},
                      ListCase{"DaVadero\\..\\SD Card\\card.vkx", "lay_info.ini", false}));

TEST_F(MapStartupTest, StartupMapOpensBothContainersAndTheIconSets) {
  // The three sets have 2, 1 and 3 icons, so a set read from the wrong file shows up in its count.
  root_.WriteFile("DaVadero/basemap.vkx", BaseMap(2));
  root_.WriteFile("DaVadero/detail00.imi", DetailMap());
  root_.WriteFile("DaVadero/waypoint.ics", Icons(3));
  PrepareMapFiles();
  ASSERT_TRUE(LoadStartupMap());
  EXPECT_TRUE(GetContainerFileState(kBaseContainer).open);
  EXPECT_TRUE(GetContainerFileState(kDetailContainer).open);
  EXPECT_EQ(GetIconSet(kBaseIconSet)->Count(), 2);
  EXPECT_EQ(GetIconSet(kDetailIconSet)->Count(), 1);
  EXPECT_EQ(GetIconSet(kWaypointIconSet)->Count(), 3);
  EXPECT_TRUE(IconLoads(kWaypointIconSet, 2));
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "basemap.vkx");
}

// pins.ics exists twice, with four icons inside the base map and two as a loose file; a count of 4
// proves that the container was asked first.
TEST_F(MapStartupTest, WaypointIconsComeFromTheOpenContainersFirst) {
  WriteSettingText(setting::WaypointIconSetFile, "pins.ics");
  root_.WriteFile("DaVadero/basemap.vkx", ContainerWriter()
                                              .Add("meta.cfg", "m")
                                              .Add("bbmp4bit.ics", Icons(1))
                                              .Add("pins.ics", Icons(4))
                                              .Bytes());
  root_.WriteFile("DaVadero/pins.ics", Icons(2));
  ASSERT_TRUE(LoadStartupMap());
  EXPECT_EQ(GetIconSet(kWaypointIconSet)->Count(), 4);
  EXPECT_FALSE(GetContainerFileState(kDetailContainer).open) << "no detail map on the device";
}

TEST_F(MapStartupTest, AMissingWaypointIconSetStillLoadsTheMap) {
  root_.WriteFile("DaVadero/basemap.vkx", BaseMap());
  EXPECT_TRUE(LoadStartupMap());
  EXPECT_FALSE(GetIconSet(kWaypointIconSet)->IsOpen());
}

TEST_F(MapStartupTest, AMissingRecordedBaseMapFallsBackAndTheSettingsNameTheFileUsed) {
  // No mine.vkx is written, so the recorded choice cannot be opened. After the fallback both
  // settings must have changed, the choice from 0 to 2 and the name to basemap.img.
  WriteSetting(setting::BaseMapChoice, int32_t{0});
  WriteSettingText(setting::BaseMapFile, "mine.vkx");
  root_.WriteFile("SD Card/basemap.img", BaseMap());
  ASSERT_TRUE(LoadStartupMap());
  EXPECT_EQ(ReadSetting(setting::BaseMapChoice), 2);
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "basemap.img");
}

// Every cut of a base map before the end of its directory leaves it unusable;
// none of them may crash or leave a container open.
TEST_F(MapStartupTest, ADamagedBaseMapIsNoMap) {
  const std::string whole = BaseMap();
  // Entries count from 0 and a base map has two, so the offset of entry 2 is where the directory
  // ends. The 2 must follow if BaseMap gets another entry.
  const size_t directoryEnd = ContainerWriter::EntryOffset(2);
  for (size_t length = 0; length < directoryEnd; ++length) {
    root_.WriteFile("DaVadero/basemap.vkx", whole.substr(0, length));
    EXPECT_FALSE(LoadStartupMap()) << length;
    EXPECT_FALSE(GetContainerFileState(kBaseContainer).open) << length;
  }
  std::string badCounts = whole;
  // The file keeps its full length here, so it can only be refused for the value in the field at
  // byte 4.
  mapwrite::PokeU32(badCounts, 4, 301);
  root_.WriteFile("DaVadero/basemap.vkx", badCounts);
  EXPECT_FALSE(LoadStartupMap());
  // The undamaged file must still load after all the refusals, which shows that a failed start
  // leaves nothing behind that blocks the next one.
  root_.WriteFile("DaVadero/basemap.vkx", whole);
  EXPECT_TRUE(LoadStartupMap());
}

// A second start in the same process (the program restarts itself, tests run
// it many times) opens the files afresh and keeps nothing of the first.
TEST_F(MapStartupTest, ASecondStartForgetsTheFirstOnesFiles) {
  root_.WriteFile("DaVadero/basemap.vkx", BaseMap());
  root_.WriteFile("DaVadero/detail00.imi", DetailMap());
  root_.WriteFile("DaVadero/waypoint.ics", Icons(1));
  ASSERT_TRUE(LoadStartupMap());
  ASSERT_TRUE(GetIconSet(kDetailIconSet)->IsOpen());

  std::filesystem::remove(root_.Internal() / "detail00.imi");
  // The base map goes from one icon to three, so a set kept from the first start would show the
  // old count, and icon 2 can only come from the new file.
  root_.WriteFile("DaVadero/basemap.vkx", BaseMap(3));
  ASSERT_TRUE(LoadStartupMap());
  EXPECT_FALSE(GetContainerFileState(kDetailContainer).open);
  EXPECT_FALSE(GetIconSet(kDetailIconSet)->IsOpen()) << "no icon set of a container that is gone";
  EXPECT_EQ(GetIconSet(kBaseIconSet)->Count(), 3);
  EXPECT_TRUE(IconLoads(kBaseIconSet, 2));
  EXPECT_TRUE(IconLoads(kWaypointIconSet, 0));
}

}  // namespace
}  // namespace ostrel
