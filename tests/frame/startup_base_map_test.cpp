// The map view's start-up services that the base-map check uses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/settings_store.h"
#include "mapview/map_startup.h"
#include "platform/storage/device_root.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

// Stores the lowest byte first. The cast to unsigned keeps the shift well defined for negative
// values: -1 becomes four 0xFF bytes. The string must already reach to at + 4.
void PutI32(std::string& out, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = char(uint32_t(value) >> (8 * i));
}

// A container directory: used count, capacity, then 24-byte entries.
std::string Container(int32_t used, int32_t capacity, const std::vector<std::pair<std::string, std::string>>& names) {
  // Zero filled, so names shorter than their place end in NUL. The counts are written as given and
  // need not match the entries, which lets a test build a directory that lies about its size.
  std::string bytes(8 + 24 * names.size(), '\0');
  PutI32(bytes, 0, used);
  PutI32(bytes, 4, capacity);
  for (size_t i = 0; i < names.size(); ++i) {
    std::memcpy(&bytes[8 + 24 * i], names[i].first.data(), names[i].first.size());
    // The extension sits 9 bytes into the entry, so a name may have 8 characters and still be
    // followed by a NUL. The second entry starts at 8 + 24 = 32 and has its extension at 41.
    std::memcpy(&bytes[8 + 24 * i + 9], names[i].second.data(), names[i].second.size());
  }
  return bytes;
}

class BaseMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The device root is global. It is remembered before being pointed at the test folder and put
    // back in TearDown.
    saved_ = storage::DeviceRoot();
    storage::SetDeviceRoot(root_.Path());
    ResetSettingsToFactory();
  }
  void TearDown() override {
    storage::SetDeviceRoot(saved_);
    ResetSettingsToFactory();
    // The current map name is put back as well, for the tests that change it.
    GetMapFileName().Assign("basemap.vkx");
  }
  testing::TestRoot root_;
  std::filesystem::path saved_;
};

TEST_F(BaseMapTest, WithoutANameTheFileOnlyHasToOpen) {
  EXPECT_FALSE(IsMapInMapList("DaVadero\\basemap.vkx", nullptr));
  // An empty file is enough here, because without an entry name the content is not examined.
  // LoadStartupMap below is stricter.
  root_.WriteFile("DaVadero/basemap.vkx", "");
  EXPECT_TRUE(IsMapInMapList("DaVadero\\basemap.vkx", nullptr));
  EXPECT_FALSE(IsMapInMapList("DaVadero", nullptr)) << "a folder is no map";
  EXPECT_FALSE(IsMapInMapList("", nullptr));
  EXPECT_FALSE(IsMapInMapList("DaVadero\\..\\..\\etc\\passwd", nullptr));
}

// The two header counts written to the file and whether the second entry should then be found.
struct DirectoryCase {
  int32_t used;
  int32_t capacity;
  bool found;
};

class DirectoryTable : public BaseMapTest, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(DirectoryTable, NameIsLookedUpInASoundDirectoryOnly) {
  const DirectoryCase c = GetParam();
  // The entry is stored in capitals and looked up in small letters, so a hit also shows that case
  // is ignored.
  root_.WriteFile("DaVadero/map.vkx", Container(c.used, c.capacity, {{"lay_info", "ini"}, {"BASEMAP", "IMG"}}));
  EXPECT_EQ(IsMapInMapList("DaVadero\\map.vkx", "basemap.img"), c.found);
}

// Both entries are present in each file; just the counts differ. A capacity of 300 is accepted and
// 301 refused, and a used count that is negative or above the capacity makes the directory
// unsound.
INSTANTIATE_TEST_SUITE_P(Counts, DirectoryTable,
                         ::testing::Values(DirectoryCase{2, 2, true}, DirectoryCase{2, 300, true},
                                           DirectoryCase{1, 2, false},  // beyond the used entries
                                           DirectoryCase{0, 2, false}, DirectoryCase{2, 301, false},
                                           DirectoryCase{3, 2, false}, DirectoryCase{-1, 2, false},
                                           DirectoryCase{2, 0, false}));

TEST_F(BaseMapTest, TruncatedDirectoryIsNoMatch) {
  std::string bytes = Container(2, 2, {{"a", "b"}, {"basemap", "img"}});
  // The full directory has 8 + 2 * 24 = 56 bytes. Cutting 5 leaves the second entry's name and
  // extension readable, yet an incomplete entry must not match.
  root_.WriteFile("DaVadero/map.vkx", bytes.substr(0, bytes.size() - 5));
  EXPECT_FALSE(IsMapInMapList("DaVadero\\map.vkx", "basemap.img"));
  EXPECT_FALSE(IsMapInMapList("DaVadero\\map.vkx", "a.b.c"));
}

TEST_F(BaseMapTest, MapFileNameKeepsThirteenCharactersAndTheSettingItsEnd) {
  // Set changes the current name and the stored setting together, and both are cut to 13
  // characters.
  GetMapFileName().Set("a_very_long_map_name.vkx");
  EXPECT_EQ(GetMapFileName().Name(), "a_very_long_m");
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "a_very_long_m");
  EXPECT_FALSE(ValidateSettingsBlock(0)) << "the check word stays valid";
}

// Goes through the steps in order: no file, an empty file, then a single byte, which is already
// enough to count as data.
TEST_F(BaseMapTest, StartupMapMustOpenAndHoldData) {
  GetMapFileName().Assign("basemap.vkx");
  EXPECT_FALSE(LoadStartupMap());
  root_.WriteFile("DaVadero/basemap.vkx", "");
  EXPECT_FALSE(LoadStartupMap());
  root_.WriteFile("DaVadero/basemap.vkx", "x");
  EXPECT_TRUE(LoadStartupMap());
  root_.AddCard();
  EXPECT_TRUE(LoadStartupMap()) << "falls back to the internal storage";
}

}  // namespace
}  // namespace ostrel
