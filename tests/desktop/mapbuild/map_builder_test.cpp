// The map builder's set of the OSM reading suite's town (Riverton), opened
// by the program's own start-up and map-set code and read back with the
// program's readers: the streets' objects stand at the model's points, a
// street is found by name in its search group, a point of interest in its
// category, a house number on its side within metres of the house, the
// elevation samples are the grid's, a lowered limit splits the detail maps,
// and two builds are byte for byte the same and the bytes recorded for the
// town.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/mapbuild/address_pieces.h"
#include "desktop/mapbuild/map_builder.h"
#include "desktop/mapbuild/map_set_plan.h"
#include "desktop/osm/osm_extract_reader.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/search/address_location.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/map_collection.h"
#include "mapview/screen/map_startup.h"
#include "mapview/screen/map_update.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "platform/storage/device_root.h"
#include "tests/desktop/mapbuild/built_set_fixture.h"
#include "tests/desktop/osm/osm_town_fixture.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using desktop::BuildMapSet;
using desktop::LonLat;
using desktop::MapBuildOptions;
using desktop::MapBuildResult;
using desktop::OsmModel;
using desktop::Place;
using desktop::PlaceKind;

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
    testing::OpenAsStartup(root_, built.files, set_);
  }

  // The attribute table of the name table (search group) with the name,
  // counted from the map's first.
  AttributeTable* GroupTable(const std::string& name, int map = 1) {
    for (uint16_t t = set_->Groups[map].FirstNameTable; t < set_->NameTableCount; ++t) {
      if (set_->NameTables[t].Name == name) return set_->AttributeDb->Table(set_->NameTables[t].TableIndex);
    }
    ADD_FAILURE() << "no search group " << name;
    return nullptr;
  }
  // The built set opened, and its detail map's street table.
  AttributeTable* OpenStreets() {
    Open(Built());
    return ::testing::Test::HasFatalFailure() ? nullptr : GroupTable("STREETS");
  }
  // Every record of a table: its name and its object.
  struct Entry {
    std::string name;
    RecordObjectRef ref;
  };
  static std::vector<Entry> Entries(AttributeTable& table) {
    std::vector<Entry> out;
    for (uint32_t i = 0; i < table.RecordCount; ++i) {
      SearchResult result;
      std::vector<RecordObjectRef> refs;
      EXPECT_TRUE(table.ReadEntry(i, result, &refs, true)) << i;
      EXPECT_EQ(refs.size(), 1u) << result.name;
      if (refs.size() == 1) out.push_back({result.name, refs[0]});
    }
    return out;
  }
  // The table configuration (name table) that serves a table.
  uint32_t ConfigOf(const AttributeTable& table) {
    AttributeDatabase& db = *set_->AttributeDb;
    const uint32_t global = uint32_t(&table - db.Table(0));
    for (uint32_t k = 0; k < db.TableConfigs.size(); ++k) {
      if (db.TableConfigs[k].TableIndex == global) return k;
    }
    ADD_FAILURE() << "no configuration of table " << global;
    return 0;
  }
  MapUnitPoint Along(const RecordObjectRef& ref, double t) {
    MapUnitPoint at{};
    EXPECT_TRUE(GetPointAlongStreet(*set_->Collection, ref, at, t));
    return at;
  }

  testing::TestRoot root_;
  std::unique_ptr<MapSet> set_;
};

// The point at a fraction of a polyline's length.
LonLat PointAlong(const std::vector<LonLat>& points, double t) {
  double total = 0;
  for (size_t i = 1; i < points.size(); ++i) total += desktop::MetresBetween(points[i - 1], points[i]);
  double left = t * total;
  for (size_t i = 1; i < points.size(); ++i) {
    const double length = desktop::MetresBetween(points[i - 1], points[i]);
    if (left <= length || i + 1 == points.size()) {
      const double f = length > 0 ? std::min(1.0, left / length) : 0;
      return {points[i - 1].lon + f * (points[i].lon - points[i - 1].lon),
              points[i - 1].lat + f * (points[i].lat - points[i - 1].lat)};
    }
    left -= length;
  }
  return points.back();
}

// The distance of a point from a polyline, in metres.
double FromLine(MapUnitPoint p, const std::vector<LonLat>& line) {
  double best = 1e18;
  for (int k = 0; k <= 200; ++k) best = std::min(best, Metres(p, PointAlong(line, k / 200.0)));
  return best;
}

TEST_F(MapBuilderTest, TheProgramOpensTheWholeSetAndShowsItsCredit) {
  Open(Built());
  MapSet& set = *set_;
  ASSERT_EQ(set.GroupCount, 2);
  EXPECT_STREQ(set.Groups[0].Name, "Riverton");
  EXPECT_STREQ(set.Groups[1].Name, "Riverton");
  EXPECT_EQ(set.Groups[1].Loaded, 1) << "the detail map's box was read";
  EXPECT_EQ(set.LayerCount, 27) << "the base map's 10 layers and the detail map's 17";
  EXPECT_TRUE(set.Collection->IsReady());
  ASSERT_NE(set.AttributeDb, nullptr);
  EXPECT_TRUE(set.AttributeDb->IsReady());
  const std::vector<std::string> notices = MapSetNoticeTexts();
  // The credit the data's licence asks for, whole: a notice line holds 23
  // characters.
  const auto credit = std::find(notices.begin(), notices.end(), "\xA9 OpenStreetMap");
  ASSERT_NE(credit, notices.end()) << ::testing::PrintToString(notices);
  ASSERT_NE(credit + 1, notices.end());
  EXPECT_EQ(credit[1], "contributors");
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "contributors"), 1)
      << "the credit is said once: " << ::testing::PrintToString(notices);
  // The search groups where the Find By lists take them.
  std::vector<std::string> groups;
  for (uint16_t t = 0; t < set.NameTableCount; ++t) groups.push_back(set.NameTables[t].Name);
  const std::vector<std::string> expected = {"LAND", "BUILT_UP", "WATER", "ROADS", "CITIES", "AIRPORTS", "PARKS",
                                             "STREETS", "PLACES", "WATER", "PARKS"};
  EXPECT_EQ(std::vector<std::string>(groups.begin(), groups.begin() + std::ptrdiff_t(expected.size())), expected);
  const NameTable& streets = set.NameTables[set.Groups[1].FirstNameTable];
  ASSERT_NE(streets.WordLists, nullptr);
  EXPECT_EQ(streets.WordLists->Words[2], Town().words.types);
  EXPECT_EQ(streets.AddressInfo, 1);
}

TEST_F(MapBuilderTest, EveryStreetRecordsObjectLiesOnItsStreetAndEverySegmentStartsOne) {
  AttributeTable* table = OpenStreets();
  ASSERT_NE(table, nullptr);
  const std::vector<Entry> entries = Entries(*table);
  size_t named = 0;
  for (const desktop::Street& street : Town().streets) {
    if (street.name.IsEmpty()) continue;
    for (const desktop::StreetSegment& segment : street.segments) {
      ++named;
      bool starts = false;
      for (const Entry& e : entries) {
        if (e.name != street.name.Display()) continue;
        starts = starts || Metres(Along(e.ref, 0), segment.points.front()) < 1.0;
      }
      EXPECT_TRUE(starts) << street.name.Display() << " way " << segment.wayId;
    }
  }
  EXPECT_GE(entries.size(), named);
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    double nearest = 1e18;
    for (const desktop::Street& street : Town().streets) {
      if (street.name.Display() != e.name) continue;
      for (const desktop::StreetSegment& segment : street.segments) {
        double worst = 0;
        for (double t : {0.0, 0.3, 0.5, 1.0}) worst = std::max(worst, FromLine(Along(e.ref, t), segment.points));
        nearest = std::min(nearest, worst);
      }
    }
    EXPECT_LT(nearest, 1.0);
  }
}

TEST_F(MapBuilderTest, AStreetIsFoundByItsTypedNameInTheStreetsGroup) {
  AttributeTable* table = OpenStreets();
  ASSERT_NE(table, nullptr);
  for (const char* typed : {"n oak st", "zurich", "peace st"}) {
    SCOPED_TRACE(typed);
    table->ResetSearch();
    int status = 0;
    ASSERT_TRUE(table->SearchByName(typed, status, -1));
    SearchResult result;
    uint32_t index = 0;
    ASSERT_TRUE(table->ReadCurrentResult(result, index, true, true));
    const std::string shown = result.name;
    const std::string wanted = std::string(typed) == "n oak st" ? "N Oak St"
                               : std::string(typed) == "zurich" ? "Z\xFCrich Ln"
                                                                : "Peace St";
    EXPECT_EQ(shown, wanted);
  }
}

TEST_F(MapBuilderTest, APointOfInterestIsListedInItsCategoryAtItsPlace) {
  Open(Built());
  // The detail map's last layer (after the base map's 10).
  AttributeTable* poi = set_->AttributeDb->FindTableForLayer(set_->Layers[26].LayerId, false);
  ASSERT_NE(poi, nullptr);
  ASSERT_NE(poi->Search, nullptr);
  for (const desktop::Poi& p : Town().pois) {
    SCOPED_TRACE(p.name);
    poi->ResetSearch();
    int status = 0;
    const int range = int(p.category);
    ASSERT_TRUE(poi->SearchByName(p.name.substr(0, 4), status, range));
    SearchResult result;
    uint32_t index = 0;
    bool found = false;
    do {
      ASSERT_TRUE(poi->ReadCurrentResult(result, index, true, true));
      found = result.name == p.name;
    } while (!found && poi->NextResult());
    ASSERT_TRUE(found);
    EXPECT_EQ(result.RangeNumber(), range + 1);
    poi->ResetSearch();
    std::vector<RecordObjectRef> refs;
    ASSERT_TRUE(poi->ReadEntry(index, result, &refs, false));
    ASSERT_EQ(refs.size(), 1u);
    MapUnitPoint centre{}, position{};
    ASSERT_TRUE(GetObjectPositionForRecord(*set_->AttributeDb, *set_->Collection, int32_t(refs[0].objectId),
                                           refs[0].subId, 0, ConfigOf(*poi), -1, -1, centre, position));
    EXPECT_LT(Metres(position, p.at), 1.0);
  }
}

TEST_F(MapBuilderTest, AHouseNumberLandsOnItsSideWithinMetresOfTheHouse) {
  AttributeTable* table = OpenStreets();
  ASSERT_NE(table, nullptr);
  size_t checked = 0;
  for (const desktop::Street& street : Town().streets) {
    for (const desktop::StreetSegment& segment : street.segments) {
      for (int s = 0; s < 2; ++s) {
        for (const desktop::HouseOnSegment& house : (s == 0 ? segment.left : segment.right).houses) {
          SCOPED_TRACE(house.text + " " + street.name.Display());
          const LonLat foot = PointAlong(segment.points, house.fraction);
          int found = 0;
          for (uint32_t i = 0; i < table->RecordCount; ++i) {
            SearchResult result;
            std::vector<RecordObjectRef> refs;
            ASSERT_TRUE(table->ReadEntry(i, result, &refs, true));
            if (result.name != street.name.Display()) continue;
            int side = -1;
            double t = -1;
            if (!table->HouseNumberToFraction(house.text, side, t)) continue;
            ++found;
            EXPECT_EQ(side, s);
            EXPECT_LT(Metres(Along(refs.at(0), t), foot), 4.0);
          }
          // A number where two pieces meet is in both, at the same place.
          EXPECT_GE(found, 1);
          ++checked;
        }
      }
    }
  }
  EXPECT_GE(checked, 20u);
}

// Heights over the town on the elevation tiles' grid: a smooth surface in
// whole metres.
desktop::ElevationGrid TownHeights() {
  const desktop::LonLatBox& box = Town().bounds;
  desktop::ElevationGrid grid;
  const double tile = desktop::kElevationTileSide * grid.spacing;
  grid.firstColumn = int(std::floor((box.southWest.lon + 180) / tile));
  grid.firstRow = int(std::floor((box.southWest.lat + 90) / tile));
  grid.tileColumns = int(std::floor((box.northEast.lon + 180) / tile)) - grid.firstColumn + 1;
  grid.tileRows = int(std::floor((box.northEast.lat + 90) / tile)) - grid.firstRow + 1;
  for (int j = 0; j < grid.Height(); ++j)
    for (int i = 0; i < grid.Width(); ++i)
      grid.heights.push_back(float(std::round(300 + 60 * std::sin(i / 37.0) + 40 * std::cos(j / 23.0))));
  return grid;
}

TEST_F(MapBuilderTest, TheElevationSamplesAreTheGridsAndASetWithoutHeightsHasNone) {
  const desktop::ElevationGrid grid = TownHeights();
  const MapBuildResult built = BuildMapSet(Town(), &grid, Options());
  Open(built);
  ASSERT_EQ(set_->HasTopoLayer(), 1);
  TopoLayer& topo = *set_->ElevationLayer;
  for (const auto& [i, j] : {std::pair{10, 20}, std::pair{grid.Width() / 2, grid.Height() / 2},
                             std::pair{grid.Width() - 5, grid.Height() - 9}}) {
    const LonLat at = grid.PositionOf(i, j);
    const double line[2] = {at.lon, at.lat};
    int16_t height = 0;
    ASSERT_EQ(topo.ElevationsAlongLine(line, 1, &height, 0), 1);
    EXPECT_NEAR(height, grid.At(i, j), 1.0) << i << " " << j;
  }
  Open(Built());
  EXPECT_EQ(set_->HasTopoLayer(), 0);

  // A grid whose samples do not fill its tiles is refused.
  desktop::ElevationGrid damaged = grid;
  damaged.heights.pop_back();
  const MapBuildResult refused = BuildMapSet(Town(), &damaged, Options());
  EXPECT_FALSE(refused.Ok());
  EXPECT_NE(refused.error.find("elevation grid"), std::string::npos) << refused.error;
}

TEST_F(MapBuilderTest, ALoweredLimitSplitsTheDetailMapsAndTheyHoldEveryObject) {
  // Objects of each detail layer and street records, over all detail maps.
  // The streets' runs are each map's own (a run that a split cuts is two):
  // they are counted apart.
  uint32_t runs = 0;
  auto count = [&](uint32_t& objects, uint32_t& streets, uint32_t& most) {
    objects = streets = most = runs = 0;
    for (uint16_t i = 10; i < set_->LayerCount; ++i) {
      const uint32_t n = set_->Collection->GetLayer(i)->file->header.contentCount;
      const std::string name = set_->Layers[i].Name != nullptr ? set_->Layers[i].Name : "";
      most = std::max(most, n);
      if (name.starts_with("Street_Runs") || name.starts_with("Main_Road_Runs") || name.starts_with("Main_Roads_Wide")) {
        runs += n;
        continue;
      }
      objects += n;
    }
    for (uint16_t t = set_->Groups[1].FirstNameTable; t < set_->NameTableCount; ++t) {
      if (set_->NameTables[t].Name == "STREETS") streets += set_->AttributeDb->Table(set_->NameTables[t].TableIndex)->RecordCount;
    }
  };
  Open(Built());
  uint32_t objects = 0, streets = 0, most = 0;
  count(objects, streets, most);
  ASSERT_GT(most, 30u);
  const uint32_t wholeRuns = runs;
  ASSERT_GT(wholeRuns, 0u);

  // Lowered limits of a layer's objects and of an index node's (the town's
  // fullest node holds more than 15; halves of it fewer).
  for (const bool perNode : {false, true}) {
    SCOPED_TRACE(perNode ? "index node" : "layer");
    MapBuildOptions options = Options();
    (perNode ? options.maxObjectsPerNode : options.maxObjectsPerLayer) = perNode ? 15 : 30;
    // The split alone: a town's maps that overlapped by a view's reach
    // would each hold the whole town.
    options.nearbyReach = 0;
    // A set's name as long as the program keeps of a map's: each detail
    // map's number still shows after it.
    options.setName = "Riverton Heights N";
    const MapBuildResult split = BuildMapSet(Town(), nullptr, options);
    Open(split);
    EXPECT_GT(set_->GroupCount, 2);
    EXPECT_EQ(split.summary.maps, set_->GroupCount);
    for (int g = 1; g < set_->GroupCount; ++g) {
      EXPECT_EQ(set_->Groups[g].Loaded, 1) << g;
      const std::string name = set_->Groups[g].Name;
      const std::string number = " " + std::to_string(g);
      EXPECT_TRUE(name.size() > number.size() && name.ends_with(number)) << name;
    }
    uint32_t splitObjects = 0, splitStreets = 0, splitMost = 0;
    count(splitObjects, splitStreets, splitMost);
    if (!perNode) {
      EXPECT_LE(splitMost, 30u);
    }
    EXPECT_EQ(splitObjects, objects);
    EXPECT_EQ(splitStreets, streets);
    EXPECT_GE(runs, wholeRuns) << "no run is lost";
  }
  EXPECT_GE(streets, 28u);

  // A limit no split can keep is refused with its reason.
  MapBuildOptions options = Options();
  options.maxObjectsPerLayer = 0;
  const MapBuildResult refused = BuildMapSet(Town(), nullptr, options);
  EXPECT_FALSE(refused.Ok());
  EXPECT_TRUE(refused.files.empty());
  EXPECT_NE(refused.error.find("at most 0"), std::string::npos) << refused.error;
}

// The subfiles of the detail container whose names start with a map's
// two-letter code, counted by code.
std::map<std::string, size_t> SubfilesPerMap(const std::string& container) {
  std::map<std::string, size_t> out;
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(container[at + size_t(i)]);
    return v;
  };
  const uint32_t used = u32(0);
  for (uint32_t i = 0; i < used; ++i) {
    const std::string name = container.substr(8 + 24 * size_t(i), 9).c_str();
    if (name != "add_maps" && name != "bmp4bit" && name.size() >= 2) ++out[name.substr(0, 2)];
  }
  return out;
}

// A built set's files' bytes, a spooled container's read from its file.
std::vector<std::string> SpooledOrBytes(const MapBuildResult& built) {
  std::vector<std::string> out;
  for (const auto& file : built.files) {
    if (file.spooled.empty()) {
      out.push_back(file.bytes);
      continue;
    }
    std::ifstream in(file.spooled, std::ios::binary);
    out.push_back(std::string{std::istreambuf_iterator<char>(in), {}});
  }
  return out;
}

TEST_F(MapBuilderTest, ABudgetOfObjectsSplitsTheDetailMapsWhileTheContainerHasRoom) {
  // The objects of each detail map, all its layers, as the opened set
  // counts them.
  const auto perMap = [&] {
    std::vector<uint32_t> out;
    for (int g = 1; g < set_->GroupCount; ++g) {
      uint32_t n = 0;
      const MapGroup& group = set_->Groups[g];
      for (uint16_t i = group.FirstLayer; i < group.FirstLayer + group.LayerCount; ++i)
        n += set_->Collection->GetLayer(i)->file->header.contentCount;
      out.push_back(n);
    }
    return out;
  };
  Open(Built());
  const std::vector<uint32_t> whole = perMap();
  ASSERT_EQ(whole.size(), 1u);
  const struct {
    const char* name;
    size_t budget;
    size_t fewestMaps;
  } cases[] = {
      {"a budget of half the map", whole[0] / 2, 2},
      // More maps than the container holds would be wanted: it stops there,
      // and the set is still made.
      {"a budget of one object", 1, desktop::mapbuild::kDetailMapsPerContainer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapBuildOptions options = Options();
    options.maxObjectsPerMap = c.budget;
    options.nearbyReach = 0;  // the budget alone
    const MapBuildResult split = BuildMapSet(Town(), nullptr, options);
    Open(split);
    if (::testing::Test::HasFatalFailure()) return;
    const std::vector<uint32_t> maps = perMap();
    EXPECT_GE(maps.size(), c.fewestMaps);
    EXPECT_LE(maps.size(), desktop::mapbuild::kDetailMapsPerContainer);
    if (maps.size() < desktop::mapbuild::kDetailMapsPerContainer) {
      for (uint32_t objects : maps) EXPECT_LE(objects, c.budget);
    }
    const std::map<std::string, size_t> subfiles = SubfilesPerMap(split.files[1].bytes);
    EXPECT_EQ(subfiles.size(), maps.size());
    for (const auto& [code, count] : subfiles) EXPECT_LE(count, desktop::mapbuild::kDetailMapSubfilesMost) << code;
  }
}

// The detail maps are built on as many threads as the cores given (or the
// options say), and the set is the same bytes whatever the count: maps of a
// lowered limit, a budget's maps overlapping by their views' reach, with
// heights and spooled.
TEST_F(MapBuilderTest, TheMapsBuiltOnSeveralThreadsAreTheSameBytesAsOnOne) {
  const desktop::ElevationGrid heights = TownHeights();
  testing::TestRoot temporary;
  const std::filesystem::path folder = temporary.Internal();
  MapBuildOptions limited = Options();
  limited.maxObjectsPerLayer = 30;
  limited.nearbyReach = 0;
  MapBuildOptions budgeted = Options();
  budgeted.maxObjectsPerMap = 100;
  MapBuildOptions spooled = limited;
  spooled.spool = {folder / "subfiles.tmp", folder / "detail00.imi"};
  spooled.spoolFromObjects = 0;
  const struct {
    const char* name;
    MapBuildOptions options;
  } cases[] = {{"a lowered limit", limited}, {"a budget, overlapping", budgeted}, {"spooled", spooled}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapBuildOptions one = c.options;
    one.threads = 1;
    const MapBuildResult single = BuildMapSet(Town(), &heights, one);
    ASSERT_TRUE(single.Ok()) << single.error;
    ASSERT_GE(single.summary.maps, 3) << "several detail maps";
    const std::vector<std::string> expected = SpooledOrBytes(single);
    for (const unsigned threads : {2u, 3u, 8u}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads");
      MapBuildOptions many = c.options;
      many.threads = threads;
      const MapBuildResult built = BuildMapSet(Town(), &heights, many);
      ASSERT_TRUE(built.Ok()) << built.error;
      EXPECT_TRUE(SpooledOrBytes(built) == expected);
      EXPECT_EQ(built.summary.objects, single.summary.objects);
      EXPECT_EQ(built.summary.pois, single.summary.pois);
      EXPECT_EQ(built.summary.addresses, single.summary.addresses);
    }
  }
}

// The files in a folder, by name.
std::vector<std::string> FolderListing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(MapBuilderTest, ASpooledContainerIsTheSameBytesAndLeavesNothingElse) {
  testing::TestRoot temporary;  // its maps' folder, empty, stands for the tool's temporary folder
  const std::filesystem::path folder = temporary.Internal();
  MapBuildOptions options = Options();
  options.spool = {folder / "subfiles.tmp", folder / "detail00.imi"};
  options.maxObjectsPerLayer = 30;  // several maps
  options.nearbyReach = 0;
  const desktop::ElevationGrid heights = TownHeights();
  MapBuildOptions inMemory = options;
  inMemory.spool = {};
  const MapBuildResult expected = BuildMapSet(Town(), &heights, inMemory);
  ASSERT_TRUE(expected.Ok()) << expected.error;

  // A set smaller than the threshold is made in memory.
  const MapBuildResult small = BuildMapSet(Town(), &heights, options);
  ASSERT_TRUE(small.Ok()) << small.error;
  EXPECT_TRUE(small.files[1].spooled.empty());
  EXPECT_TRUE(small.files[1].bytes == expected.files[1].bytes);
  EXPECT_TRUE(FolderListing(folder).empty());

  options.spoolFromObjects = 0;
  for (const bool handedOver : {false, true}) {
    SCOPED_TRACE(handedOver ? "handed over" : "kept");
    const MapBuildResult spooled =
        handedOver ? BuildMapSet(OsmModel(Town()), &heights, options) : BuildMapSet(Town(), &heights, options);
    ASSERT_TRUE(spooled.Ok()) << spooled.error;
    ASSERT_EQ(spooled.files.size(), 2u);
    EXPECT_TRUE(spooled.files[0].bytes == expected.files[0].bytes);
    EXPECT_TRUE(spooled.files[1].bytes.empty());
    EXPECT_EQ(spooled.files[1].spooled, folder / "detail00.imi");
    EXPECT_TRUE(temporary.ReadFile("DaVadero/detail00.imi") == expected.files[1].bytes);
    EXPECT_EQ(spooled.summary.bytes, expected.summary.bytes);
    EXPECT_EQ(FolderListing(folder), std::vector<std::string>{"detail00.imi"}) << "the spool of the maps' files is gone";
    std::filesystem::remove(folder / "detail00.imi");
  }

  // A build refused after the spool was begun leaves nothing in the folder.
  options.maxObjectsPerLayer = 0;
  const MapBuildResult refused = BuildMapSet(Town(), &heights, options);
  EXPECT_FALSE(refused.Ok());
  EXPECT_FALSE(refused.cannotWrite);
  EXPECT_TRUE(FolderListing(folder).empty());

  // A spool that cannot be written is told as such, naming the file.
  options.maxObjectsPerLayer = 30;
  options.spool = {folder / "missing" / "subfiles.tmp", folder / "missing" / "detail00.imi"};
  const MapBuildResult unwritable = BuildMapSet(Town(), &heights, options);
  EXPECT_FALSE(unwritable.Ok());
  EXPECT_TRUE(unwritable.cannotWrite);
  EXPECT_NE(unwritable.error.find((folder / "missing" / "subfiles.tmp").string()), std::string::npos)
      << unwritable.error;
}

TEST_F(MapBuilderTest, ASpooledBuildOfOverlappingMapsIsTheSameBytesAsInMemory) {
  // A budget of a few objects a map: several maps that draw their
  // neighbours' pieces too, each read back from the pieces' spool.
  testing::TestRoot temporary;
  const std::filesystem::path folder = temporary.Internal();
  MapBuildOptions inMemory = Options();
  inMemory.maxObjectsPerMap = 100;
  MapBuildOptions spooled = inMemory;
  spooled.spool = {folder / "subfiles.tmp", folder / "detail00.imi"};
  spooled.spoolFromObjects = 0;
  const desktop::ElevationGrid heights = TownHeights();
  const MapBuildResult expected = BuildMapSet(Town(), &heights, inMemory);
  ASSERT_TRUE(expected.Ok()) << expected.error;
  ASSERT_GE(expected.summary.maps, 3) << "several detail maps";
  ASSERT_GT(expected.summary.addresses, 0u) << "pieces with houses go through the spool";
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    spooled.threads = threads;
    const MapBuildResult built = BuildMapSet(OsmModel(Town()), &heights, spooled);
    ASSERT_TRUE(built.Ok()) << built.error;
    EXPECT_FALSE(built.files[1].spooled.empty());
    EXPECT_TRUE(SpooledOrBytes(built) == SpooledOrBytes(expected));
    EXPECT_EQ(built.summary.addresses, expected.summary.addresses);
    EXPECT_EQ(FolderListing(folder), std::vector<std::string>{"detail00.imi"}) << "no spool is left";
    std::filesystem::remove(folder / "detail00.imi");
  }
}

TEST_F(MapBuilderTest, ASetOfAnyExtentsShapeOpensNorthUp) {
  // The base map's frame follows the extract's box: square for the town, a
  // band for an extract stretched east or north.
  const struct {
    const char* name;
    double east, north;  // degrees added to the extract's box
  } cases[] = {{"the town", 0, 0}, {"wider than high", 0.09, 0}, {"higher than wide", 0, 0.07},
               {"a long band", 0.6, 0.02}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OsmModel model = Town();
    model.bounds.northEast.lon += c.east;
    model.bounds.northEast.lat += c.north;
    Open(BuildMapSet(model, nullptr, Options()));
    if (::testing::Test::HasFatalFailure()) return;
    set_->ShowStartupView();
    ASSERT_NE(CurrentMapTransform(), nullptr);
    const MapTransform& t = *CurrentMapTransform();
    ASSERT_EQ(t.Valid, 1);
    EXPECT_NEAR(std::atan2(t.C, t.A) / kDegree, 0.0, 1e-9) << "the view's turn in degrees";
    EXPECT_EQ(IsMapRotated(), 0);
    // North is up and east to the right: a point north of the centre lies
    // above it in the image, one east of it to its right.
    const MapPoint centre = t.ScreenToMap(192, 192);
    const MapImagePointD north = t.MapToScreenD(centre.X, centre.Y - 0.001);
    const MapImagePointD east = t.MapToScreenD(centre.X + 0.001, centre.Y);
    EXPECT_LT(north.y, 192 - 0.01);
    EXPECT_NEAR(north.x, 192, 1e-6);
    EXPECT_GT(east.x, 192 + 0.01);
    EXPECT_NEAR(east.y, 192, 1e-6);
  }
}

// The first start shows the extract's largest place, wherever it lies in
// the extract's box: the place of the highest rank, of those the most
// populous; the box's centre when the extract has no place.
TEST_F(MapBuilderTest, TheFirstStartStandsAtTheLargestPlace) {
  const testing::TownLonLat centre = testing::TownToLonLat(0, 0);
  const LonLat riverton{centre.lon, centre.lat};
  const LonLat far{riverton.lon + 0.5, riverton.lat + 0.01};
  const struct {
    const char* name;
    std::vector<Place> added;
    bool withoutPlaces;
    LonLat expected;
  } cases[] = {
      {"the town at the box's west end", {}, false, riverton},
      {"a city far east", {{PlaceKind::kCity, "Farcity", far, 0}}, false, far},
      {"a more populous town", {{PlaceKind::kTown, "Bigton", far, 9000}}, false, far},
      {"a less populous town", {{PlaceKind::kTown, "Smallton", far, 900}}, false, riverton},
      {"a populous village", {{PlaceKind::kVillage, "Bigville", far, 90000}}, false, riverton},
      {"no place", {}, true, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OsmModel model = Town();
    model.bounds.northEast.lon += 0.6;  // a band reaching far east of the town
    model.places.insert(model.places.end(), c.added.begin(), c.added.end());
    if (c.withoutPlaces) model.places.clear();
    Open(BuildMapSet(model, nullptr, Options()));
    if (::testing::Test::HasFatalFailure()) return;
    set_->ShowStartupView();
    ASSERT_NE(CurrentMapTransform(), nullptr);
    const MapPoint centre = CurrentMapTransform()->ScreenToMap(192, 192);
    const LonLat expected = c.withoutPlaces ? LonLat{(model.bounds.southWest.lon + model.bounds.northEast.lon) / 2,
                                                     (model.bounds.southWest.lat + model.bounds.northEast.lat) / 2}
                                            : c.expected;
    EXPECT_NEAR(centre.X, expected.lon, 1e-3);
    EXPECT_NEAR(-centre.Y, expected.lat, 1e-3);
  }
}

// A city's extract smaller than the city's reach (München's old town, 5 by
// 7 km, against 10 km on each side) starts on the extract, the place in
// the middle: the extract's box fills most of the image's width or height.
// Before, the view showed the whole reach, and the extract lay in its
// middle as a patch of a fifth of the image, at a scale where only the
// base map draws. A town's and a village's the same way.
TEST_F(MapBuilderTest, TheFirstStartShowsAnExtractSmallerThanItsPlacesReachFillingTheView) {
  const testing::TownLonLat centre = testing::TownToLonLat(0, 0);
  for (const PlaceKind kind : {PlaceKind::kCity, PlaceKind::kTown, PlaceKind::kVillage}) {
    SCOPED_TRACE(int(kind));
    OsmModel model = Town();
    model.places.push_back({kind, "Middleton", {centre.lon, centre.lat}, 2000000});
    Open(BuildMapSet(model, nullptr, Options()));
    if (::testing::Test::HasFatalFailure()) return;
    set_->ShowStartupView();
    ASSERT_NE(CurrentMapTransform(), nullptr);
    const MapTransform& t = *CurrentMapTransform();
    const MapPoint middle = t.ScreenToMap(192, 192);
    EXPECT_NEAR(middle.X, centre.lon, 1e-3);
    EXPECT_NEAR(-middle.Y, centre.lat, 1e-3);
    const MapImagePointD sw = t.MapToScreenD(model.bounds.southWest.lon, -model.bounds.southWest.lat);
    const MapImagePointD ne = t.MapToScreenD(model.bounds.northEast.lon, -model.bounds.northEast.lat);
    const double share = std::max(std::abs(ne.x - sw.x), std::abs(ne.y - sw.y)) / 384;
    EXPECT_GT(share, 0.45) << "the extract's box spans this much of the image";
    EXPECT_LT(share, 2.5) << "and the view is not within the box alone";
  }
}

TEST_F(MapBuilderTest, TwoBuildsAreTheSameByteForByteAndReportTheirStages) {
  std::vector<std::string> stages;
  const MapBuildResult again =
      BuildMapSet(Town(), nullptr, Options(), [&](const std::string& stage, uint64_t) { stages.push_back(stage); });
  ASSERT_TRUE(again.Ok()) << again.error;
  ASSERT_EQ(again.files.size(), Built().files.size());
  for (size_t i = 0; i < again.files.size(); ++i) {
    EXPECT_EQ(again.files[i].name, Built().files[i].name);
    EXPECT_TRUE(again.files[i].bytes == Built().files[i].bytes) << again.files[i].name;
  }
  EXPECT_EQ(again.files[0].name, "basemap.vkx");
  for (const char* stage : {"base map", "streets", "addresses", "points of interest"})
    EXPECT_NE(std::find(stages.begin(), stages.end(), stage), stages.end()) << stage;
  const desktop::MapBuildSummary& s = again.summary;
  EXPECT_EQ(s.maps, 2);
  EXPECT_EQ(s.pois, Town().pois.size());
  EXPECT_EQ(s.changedNames, Town().counts.renamedNames);
  EXPECT_EQ(s.bytes, again.files[0].bytes.size() + again.files[1].bytes.size());
  EXPECT_GT(s.addresses, 20u);
}

// Each file of a built set as "name size crc-32".
std::vector<std::string> Fingerprints(const MapBuildResult& built) {
  std::vector<std::string> out;
  for (const auto& file : built.files) {
    const uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(file.bytes.data()), uInt(file.bytes.size())));
    char line[96];
    std::snprintf(line, sizeof line, "%s %zu %08x", file.name.c_str(), file.bytes.size(), crc);
    out.push_back(line);
  }
  return out;
}

TEST_F(MapBuilderTest, TheTownsSetsKeepTheBytesRecordedForThem) {
  // The bytes the builder wrote for the town when its scale plan gave the
  // streets their runs, the places their ranks, the named lines their
  // names on their straight stretches and the POI icons their rank's
  // order: the set as Built()
  // makes it, and one split by a lowered limit, with heights. A change that means to change the maps
  // (a row of the plan, a writer) records the new values here; any other
  // change of the bytes is a fault.
  MapBuildOptions split = Options();
  split.maxObjectsPerLayer = 30;
  split.nearbyReach = 0;
  split.setName = "Riverton Heights N";
  const desktop::ElevationGrid heights = TownHeights();
  const struct {
    const char* name;
    MapBuildResult built;
    std::vector<std::string> fingerprints;
  } cases[] = {
      {"the town", Built(), {"basemap.vkx 32549 ff2e1416", "detail00.imi 62033 c5e9986c"}},
      {"split, with heights", BuildMapSet(Town(), &heights, split),
       {"basemap.vkx 32569 0bdf8b1f", "detail00.imi 200292 078411dc"}},
      // A model handed over is taken apart as the maps are written (each
      // detail map lets its pieces go): the same bytes.
      {"the town, handed over", BuildMapSet(OsmModel(Town()), nullptr, Options()),
       {"basemap.vkx 32549 ff2e1416", "detail00.imi 62033 c5e9986c"}},
      {"split, with heights, handed over", BuildMapSet(OsmModel(Town()), &heights, split),
       {"basemap.vkx 32569 0bdf8b1f", "detail00.imi 200292 078411dc"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.built.Ok()) << c.name << ": " << c.built.error;
    EXPECT_EQ(Fingerprints(c.built), c.fingerprints) << c.name;
  }
}

TEST_F(MapBuilderTest, AnExtractOfStreetsAloneMakesASetWhoseEmptyLayersOpen) {
  OsmModel streetsOnly = Town();
  streetsOnly.areas.clear();
  streetsOnly.lines.clear();
  streetsOnly.places.clear();
  streetsOnly.pois.clear();
  streetsOnly.addresses.clear();
  for (desktop::Street& street : streetsOnly.streets) {
    for (desktop::StreetSegment& segment : street.segments) segment.left = segment.right = {};
  }
  const MapBuildResult built = BuildMapSet(streetsOnly, nullptr, Options());
  Open(built);
  EXPECT_TRUE(set_->Collection->IsReady());
  EXPECT_EQ(built.summary.pois, 0u);
  EXPECT_EQ(built.summary.addresses, 0u);
  AttributeTable* table = GroupTable("STREETS");
  ASSERT_NE(table, nullptr);
  int status = 0;
  EXPECT_TRUE(table->SearchByName("s oak st", status, -1));

  // Without streets there is nothing to find an address on.
  streetsOnly.streets.clear();
  const MapBuildResult none = BuildMapSet(streetsOnly, nullptr, Options());
  EXPECT_FALSE(none.Ok());
  EXPECT_EQ(none.error, "the extract has no streets");
}

TEST_F(MapBuilderTest, AnAreaTooLargeForItsRecordIsThinnedAndReported) {
  OsmModel model = Town();
  desktop::Area lake;
  lake.kind = desktop::AreaKind::kWater;
  lake.name = "Round Lake";
  desktop::Polygon polygon;
  // A jagged shore of 40,000 corners; a record's payload holds about 32,000
  // corners of byte-sized steps.
  constexpr int kCorners = 40000;
  for (int k = 0; k <= kCorners; ++k) {
    const double a = 2 * 3.14159265358979323846 * (k % kCorners) / kCorners, r = k % 2 == 0 ? 1.0 : 1.15;
    polygon.outer.push_back({14.5 + 0.004 * r * std::cos(a), 46.49 + 0.003 * r * std::sin(a)});
  }
  lake.polygons.push_back(polygon);
  model.areas.push_back(lake);
  uint64_t thinned = 0;
  const MapBuildResult built = BuildMapSet(model, nullptr, Options(), [&](const std::string& stage, uint64_t n) {
    if (stage == "areas thinned") thinned = n;
  });
  ASSERT_TRUE(built.Ok()) << built.error;
  EXPECT_EQ(thinned, 2u) << "on the base map and the detail map";
  Open(built);
  AttributeTable* water = GroupTable("WATER");
  ASSERT_NE(water, nullptr);
  int status = 0;
  ASSERT_TRUE(water->SearchByName("round", status, -1));
  SearchResult result;
  uint32_t index = 0;
  ASSERT_TRUE(water->ReadCurrentResult(result, index, true, true));
  EXPECT_STREQ(result.name, "Round Lake");
}

TEST_F(MapBuilderTest, ABaseMapNameTheProgramCannotOpenIsRefused) {
  for (const char* name : {"region.vkx", "REGION.IMG"}) {
    MapBuildOptions options = Options();
    options.baseMapName = name;
    const MapBuildResult built = BuildMapSet(Town(), nullptr, options);
    EXPECT_TRUE(built.Ok()) << name << ": " << built.error;
    if (built.Ok()) {
      EXPECT_EQ(built.files[0].name, name);
    }
  }
  for (const char* name : {"", "basemap", "longbasemap.vkx", "base.map.vkx", "map.imi", "a/b.vkx"}) {
    MapBuildOptions options = Options();
    options.baseMapName = name;
    const MapBuildResult built = BuildMapSet(Town(), nullptr, options);
    EXPECT_FALSE(built.Ok()) << name;
    EXPECT_TRUE(built.files.empty()) << name;
    EXPECT_NE(built.error.find("base map's name"), std::string::npos) << built.error;
  }
}

}  // namespace
}  // namespace ostrel
