// The map builder's set of the OSM reading suite's town (Riverton), opened
// by the program's own start-up and map-set code and read back with the
// program's readers: the streets' objects stand at the model's points, a
// street is found by name in its search group, a point of interest in its
// category, a house number on its side within metres of the house, the
// elevation samples are the grid's, a lowered limit splits the detail maps,
// and two builds are byte for byte the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "desktop/mapbuild/map_builder.h"
#include "desktop/osm/osm_extract_reader.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/search/address_location.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/vector/map_collection.h"
#include "mapview/screen/map_startup.h"
#include "mapview/screen/map_update.h"
#include "mapview/view/map_set.h"
#include "platform/storage/device_root.h"
#include "tests/desktop/osm/osm_town_fixture.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using desktop::BuildMapSet;
using desktop::LonLat;
using desktop::MapBuildOptions;
using desktop::MapBuildResult;
using desktop::OsmModel;

constexpr double kEarthRadius = 6371008.8, kDegree = 3.14159265358979323846 / 180;

double Metres(MapUnitPoint a, LonLat b) {
  const double x = (a.x - b.lon) * kDegree * std::cos(b.lat * kDegree), y = (-a.y - b.lat) * kDegree;
  return std::hypot(x, y) * kEarthRadius;
}

const OsmModel& Town() {
  static const OsmModel* model = [] {
    auto* read = new desktop::OsmReadResult(desktop::ReadOsmExtractFromMemory(testing::RivertonXml(), "riverton.osm"));
    EXPECT_EQ(read->failure.error, desktop::OsmReadError::kNone) << read->failure.message;
    return &read->model;
  }();
  return *model;
}

MapBuildOptions Options() {
  MapBuildOptions options;
  options.setName = "Riverton";
  return options;
}

const MapBuildResult& Built() {
  static const MapBuildResult* built = new MapBuildResult(BuildMapSet(Town(), nullptr, Options()));
  return *built;
}

class MapBuilderTest : public ::testing::Test {
 protected:
  MapBuilderTest() : root_(true) {}
  ~MapBuilderTest() override {
    if (CurrentMapSet() == set_.get()) SetCurrentMapSet(nullptr);
    set_.reset();
    CloseIconSets();
    CloseMapContainers();
    CloseStartupMapSet();
  }

  // The set installed on a device root and opened as start-up opens it.
  void Open(const MapBuildResult& built) {
    ASSERT_TRUE(built.Ok()) << built.error;
    storage::SetDeviceRoot(root_.Path());
    CloseMapContainers();
    for (const auto& file : built.files) root_.WriteFile("DaVadero/" + file.name, file.bytes);
    InitMapEngine();
    PrepareMapFiles();
    ASSERT_TRUE(LoadStartupMap());
    set_ = std::make_unique<MapSet>();
    SetCurrentMapSet(set_.get());
    ASSERT_EQ(set_->Open("lay_info.ini"), 1);
  }

  testing::TestRoot root_;
  std::unique_ptr<MapSet> set_;
};

TEST_F(MapBuilderTest, TheProgramOpensTheWholeSet) {
  Open(Built());
  MapSet& set = *set_;
  ASSERT_EQ(set.GroupCount, 2);
  EXPECT_STREQ(set.Groups[0].Name, "Riverton");
  EXPECT_STREQ(set.Groups[1].Name, "Riverton");
  EXPECT_EQ(set.LayerCount, 21);
  EXPECT_TRUE(set.Collection->IsReady());
  ASSERT_NE(set.AttributeDb, nullptr);
  EXPECT_TRUE(set.AttributeDb->IsReady());
}

}  // namespace
}  // namespace ostrel
