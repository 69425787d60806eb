// The map view's start-up services that the base-map check uses.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapview/screen/map_startup.h"
#include "platform/storage/device_root.h"
#include "tests/app/startup/startup_fixture.h"
#include "desktop/mapwrite/container_writer.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

// A container of empty subfiles with the given stored counts.
std::string Container(int32_t used, int32_t capacity, const std::vector<std::string>& names) {
  // The stored counts are set apart from the entries added, so a directory can claim more or fewer
  // than it holds, such as 3 used of 2.
  mapwrite::ContainerWriter writer;
  for (const std::string& name : names) writer.Add(name, "");
  return writer.SetUsed(used).SetCapacity(capacity).Bytes();
}

// Gives each test a device root of its own and puts the shared program state back afterwards: the
// root path, the settings, the map file name and the open containers.
class BaseMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = storage::DeviceRoot();
    storage::SetDeviceRoot(root_.Path());
    ResetSettingsToFactory();
  }
  void TearDown() override {
    storage::SetDeviceRoot(saved_);
    ResetSettingsToFactory();
    // The map name is shared by the whole process, and one test leaves a cut one in it.
    GetMapFileName().Assign("basemap.vkx");
    CloseIconSets();
    CloseMapContainers();
  }
  testing::TestRoot root_;
  std::filesystem::path saved_;
};

// With a null name the directory is not looked at, so even an empty file passes. A folder, an
// empty path and a path that climbs out with ".." do not.
TEST_F(BaseMapTest, WithoutANameTheFileOnlyHasToOpen) {
  EXPECT_FALSE(IsMapInMapList("DaVadero\\basemap.vkx", nullptr));
  root_.WriteFile("DaVadero/basemap.vkx", "");
  EXPECT_TRUE(IsMapInMapList("DaVadero\\basemap.vkx", nullptr));
  EXPECT_FALSE(IsMapInMapList("DaVadero", nullptr)) << "a folder is no map";
  EXPECT_FALSE(IsMapInMapList("", nullptr));
  EXPECT_FALSE(IsMapInMapList("DaVadero\\..\\..\\etc\\passwd", nullptr));
}

// The stored counts, which may be false, and whether the second of the two entries really present
// should be found.
struct DirectoryCase {
  int32_t used;
  int32_t capacity;
  bool found;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const DirectoryCase& c, std::ostream* os) {
  *os << c.used << " of " << c.capacity << (c.found ? ", found" : ", not found");
}

class DirectoryTable : public BaseMapTest, public ::testing::WithParamInterface<DirectoryCase> {};

// The name is asked for in lower case but stored in upper case, so the search must ignore case. It
// is the second entry, so a used count of 1 hides it.
TEST_P(DirectoryTable, NameIsLookedUpInASoundDirectoryOnly) {
  const DirectoryCase c = GetParam();
  root_.WriteFile("DaVadero/map.vkx", Container(c.used, c.capacity, {"lay_info.ini", "BASEMAP.IMG"}));
  EXPECT_EQ(IsMapInMapList("DaVadero\\map.vkx", "basemap.img"), c.found);
}

// The limits lie between neighbouring cases: a capacity of 300 is accepted and 301 refused, and a
// used count above the capacity (3 of 2, 2 of 0) or below zero makes the whole directory unusable.
INSTANTIATE_TEST_SUITE_P(Counts, DirectoryTable,
                         ::testing::Values(DirectoryCase{2, 2, true}, DirectoryCase{2, 300, true},
                                           DirectoryCase{1, 2, false},  // beyond the used entries
                                           DirectoryCase{0, 2, false}, DirectoryCase{2, 301, false},
                                           DirectoryCase{3, 2, false}, DirectoryCase{-1, 2, false},
                                           DirectoryCase{2, 0, false}));

TEST_F(BaseMapTest, TruncatedDirectoryIsNoMatch) {
  std::string bytes = Container(2, 2, {"a.b", "basemap.img"});
  // The subfiles are empty, so taking five bytes off the end cuts into the directory and not into
  // subfile data.
  root_.WriteFile("DaVadero/map.vkx", bytes.substr(0, bytes.size() - 5));
  EXPECT_FALSE(IsMapInMapList("DaVadero\\map.vkx", "basemap.img"));
  // The stored "a.b" is the beginning of this name, which must not count as a match.
  EXPECT_FALSE(IsMapInMapList("DaVadero\\map.vkx", "a.b.c"));
}

TEST_F(BaseMapTest, MapFileNameKeepsThirteenCharactersAndTheSettingItsEnd) {
  GetMapFileName().Set("a_very_long_map_name.vkx");
  // The cut is made by length alone: thirteen characters end at the "m" of "map", and the
  // extension is lost.
  EXPECT_EQ(GetMapFileName().Name(), "a_very_long_m");
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "a_very_long_m");
  // False means the block was found in order, so Set must have renewed the check word along with
  // the name.
  EXPECT_FALSE(ValidateSettingsBlock(0)) << "the check word stays valid";
}

// Goes from no file through an empty one and one byte of data to a real container, so each refusal
// has a different cause.
TEST_F(BaseMapTest, StartupMapMustBeAContainer) {
  GetMapFileName().Assign("basemap.vkx");
  EXPECT_FALSE(LoadStartupMap());
  root_.WriteFile("DaVadero/basemap.vkx", "");
  EXPECT_FALSE(LoadStartupMap());
  root_.WriteFile("DaVadero/basemap.vkx", "x");
  EXPECT_FALSE(LoadStartupMap()) << "data without a directory";
  root_.WriteFile("DaVadero/basemap.vkx", testing::StartupBaseMap());
  EXPECT_TRUE(LoadStartupMap());
  // The card holds no map, so a load that looked there alone would fail now.
  root_.AddCard();
  EXPECT_TRUE(LoadStartupMap()) << "falls back to the internal storage";
}

}  // namespace
}  // namespace ostrel
