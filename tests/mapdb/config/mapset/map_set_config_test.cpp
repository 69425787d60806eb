// The map-set configuration through the loader's steps: the maps of
// add_maps.cfg and their layer limit, map versions, notices, custom colours,
// additional maps and their boxes and regions, layer control entries,
// database names, search groups and state lists, the inspection order,
// field interpreters, and the scales and zoom limits reset.
#include "mapdb/config/mapset/map_set_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "mapdb/config/reader/config_reader.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/config/map/map_config_names.h"
#include "mapdb/config/mapset/state_list.h"
#include "mapdb/config/map/zoom_limits.h"
#include "tests/mapdb/config/mapset/map_set_config_fixture.h"
#include "desktop/mapwrite/map_set_writer.h"

namespace ostrel {
namespace {

using mapwrite::IniWriter;
using mapwrite::LayerLine;
using mapwrite::MapSetWriter;

using MapSetConfigTest = MapSetConfigFixture;

// A one-map set whose base file holds the given sections after a layer.
MapSetWriter OneMap(const std::function<void(IniWriter&)>& more) {
  // The base map gets two layers, 0 and 1, which the range limits in the cases below rely on. The
  // callback runs after LAYERS and opens its own sections.
  MapSetWriter set;
  IniWriter& base = set.File("lay_info.ini");
  base.Section("LAYERS").Key("NUMBER", 2).Key("0", LayerLine("A", "a", 0)).Key("1", LayerLine("B", "b", 0));
  more(base);
  return set;
}

// The maps of "add_maps.cfg": as many as announced and named (a file that
// does not open keeps its slot without layers).
TEST_F(MapSetConfigTest, AddMapsLine) {
  MapSetWriter set = mapwrite::StandardMapSet();
  IniWriter& second = set.File("second.ini");
  second.Section("MAP_INFO").Key("BND_BOX", "0 1 0 1");
  second.Section("LAYERS").Key("NUMBER", 1).Key("0", LayerLine("X", "x", 0));
  struct Case {
    const char* line;  // null: no add_maps.cfg
    // The expected layer count of each map in order, the base map's 8 first. The announced number
    // is an upper limit and the names present are the other, so 2147483647 with one name adds one
    // map. In the last case just the first line is read: missing.ini keeps a slot with 0 layers
    // and detail.ini on the second line is not added.
    std::vector<uint16_t> layers;
  } cases[] = {
      {nullptr, {8}},
      {"", {8}},
      {"2 detail.ini", {8, 3}},  // announces two, names one
      {"1 second.ini detail.ini", {8, 1}},
      {"2 second.ini detail.ini", {8, 1, 3}},
      {"-1 detail.ini", {8}},
      {"2147483647 detail.ini", {8, 3}},
      {"1", {8}},
      {"x detail.ini", {8}},
      {"2 missing.ini second.ini\r\n9 detail.ini", {8, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line != nullptr ? c.line : "(none)");
    // Works on a copy, so that one case's add_maps.cfg does not reach the next.
    MapSetWriter written = set;
    written.Remove("add_maps.cfg");
    if (c.line != nullptr) written.Plain("add_maps.cfg", c.line);
    Mount(written);
    LoadedMapSetConfig s;
    std::vector<uint16_t> layers;
    for (const auto& map : s.config->Maps) layers.push_back(map->LayerCount);
    EXPECT_EQ(layers, c.layers);
    s.Run();
    // A single map without layers fails the whole layer step, which here happens only with
    // missing.ini.
    EXPECT_EQ(s.layersLoaded, std::find(c.layers.begin(), c.layers.end(), 0) == c.layers.end());
  }
  // Additional maps without MAP_NAME are named by their index.
  set.Plain("add_maps.cfg", "2 second.ini detail.ini");
  Mount(set);
  LoadedMapSetConfig s;
  s.Run();
  ASSERT_EQ(s.groups.size(), 3u);
  EXPECT_STREQ(s.groups[1].Name, "ADD_MAP#1");
  EXPECT_STREQ(s.groups[2].Name, "ADD_MAP#2");
}

TEST_F(MapSetConfigTest, MapsBeyondTheLayerNumbersEndTheSet) {
  MapSetWriter set;
  // The files announce layer counts without any layer lines. That is enough because only the
  // counts are read at this stage, and the layers are not loaded in this test.
  set.File("lay_info.ini").Section("LAYERS").Key("NUMBER", 40000);
  set.File("big.ini").Section("LAYERS").Key("NUMBER", 30000);
  set.File("small.ini").Section("LAYERS").Key("NUMBER", 20000);
  set.AddMaps("3 small.ini big.ini small.ini");
  Mount(set);
  std::unique_ptr<MapSetConfig> config = LoadMapSetConfig("lay_info.ini");
  ASSERT_EQ(config->MapCount(), 2);  // 40000 + 20000; 30000 more would pass 65534
  EXPECT_EQ(config->TotalLayerCount, 60000);
}

TEST(MapVersionTest, VersionTexts) {
  struct Case {
    const char* text;
    // With a point, the whole part counts thousands and up to three decimals are added: "1.05" is
    // 1000 + 50, and "1.2345" drops its last digit. Without a point the number stands as it is, so
    // "10" gives 10 while "2." gives 2000. Reading stops at a character that is no digit, so
    // "1.x5" keeps 1000 and "v1.5" keeps just the 500.
    uint16_t version;
  } cases[] = {{"1.5", 1500}, {"1.05", 1050}, {"10", 10},      {"2.", 2000},   {"1.044", 1044},
               {"3", 3},      {"", 0},        {"1.2345", 1234}, {"1.x5", 1000}, {"v1.5", 500}};
  for (const Case& c : cases) EXPECT_EQ(ParseMapVersion(c.text), c.version) << c.text;
}

TEST_F(MapSetConfigTest, NoticesComeFromTheFirstTwoFilesOnly) {
  MapSetWriter set;
  auto map = [&set](const std::string& file, int lines) {
    IniWriter& ini = set.File(file);
    // Marks the map as one that needs no BND_BOX. Without it LoadMapInfo would stop at the first
    // additional map and the group checks at the end would fail.
    if (file != "lay_info.ini") ini.Section("MAP_INFO").Key("IS_ADD", 1);
    ini.Section("LAYERS").Key("NUMBER", 1).Key("0", LayerLine("L", file.substr(0, 2), 0));
    ini.Section("COPYRIGHT");
    for (int k = 1; k <= lines; ++k) ini.Key(std::to_string(k), file + " line " + std::to_string(k) + " cut here");
  };
  map("lay_info.ini", 7);
  map("one.ini", 4);
  map("two.ini", 2);
  set.AddMaps("2 one.ini two.ini");
  Mount(set);
  LoadedMapSetConfig s;
  // The table is shared by the program and is already filled by building the configuration, before
  // Run.
  const MapNoticeTable& notices = CurrentMapNotices();
  ASSERT_EQ(notices.Count, 9);  // 7 of the base map, 2 of the first additional map
  EXPECT_STREQ(notices.Lines[0], "lay_info.ini line 1 cut");  // at most 23 characters
  EXPECT_STREQ(notices.Lines[8], "one.ini line 2 cut here");
  s.Run();
  EXPECT_EQ(s.groups[1].NoticeCount, 4);  // a group keeps its own lines
  EXPECT_EQ(s.groups[2].NoticeCount, 2);
}

TEST_F(MapSetConfigTest, CustomColours) {
  struct Case {
    const char* value;
    // The value is a pair count followed by slot and colour pairs; slots count from 1, so slot 3
    // is CustomColours[2]. The last six hex digits count and each channel keeps one: FF, 80, 00
    // become 0x0F80, and 12345678 is read as 34, 56, 78 and gives 0x0357. Fewer than six digits
    // leave the slot at 65535, the mark for no colour. A count above the pairs present is
    // harmless, and a negative one reads none.
    uint16_t slot3;
  } cases[] = {{"1 3 FF8000", 0x0F80},   {"1 3 0xFF8000", 0x0F80}, {"1 3 0XFF8000", 0x0F80},
               {"1 3 FFF", 65535},       {"1 3 0xFFF", 65535},     {"2 0 FF8000 7 FF8000", 65535},
               {"9 3 FF8000", 0x0F80},   {"-1 3 FF8000", 65535},   {"1 3 12345678", 0x0357},
               {"1 3 zzFF8000", 0x0F80}, {"", 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Mount(OneMap([&c](IniWriter& ini) { ini.Section("COLORS4BITS").Key("MYCOLORS", c.value); }));
    LoadedMapSetConfig s;
    s.Run();
    EXPECT_EQ(s.groups[0].CustomColours[2], c.slot3);
    // Slots 1 and 6 are the neighbours of the refused slots 0 and 7, so a pair out of range must
    // not spill into them.
    EXPECT_EQ(s.groups[0].CustomColours[0], 65535);
    EXPECT_EQ(s.groups[0].CustomColours[5], 65535);
  }
}

// An additional map: IS_ADD 1 reads none of the detail-map keys; IS_ADD 0
// without BND_BOX stops LoadMapInfo at that map.
TEST_F(MapSetConfigTest, IsAddAndMissingBox) {
  for (int isAdd : {1, 0}) {
    SCOPED_TRACE(isAdd);
    MapSetWriter set = mapwrite::StandardMapSet();
    IniWriter& extra = set.File("extra.ini");
    extra.Section("MAP_INFO").Key("IS_ADD", isAdd).Key("MAP_NAME", "Extra").Key("START_SCALE", "7");
    extra.Section("LAYERS").Key("NUMBER", 1).Key("0", LayerLine("E", "e", 0));
    extra.Section("GROUPS").Key("SEARCH_GROUPS", "1 9");
    extra.Section("SYMBOLS").Key("SUPERLAYER_OFF", "5");
    extra.Section("DYNA_LBLS_ACLV_INFO").Key("HIGHWAY_SHIELDS", "1 40 3");
    set.File("third.ini").Section("MAP_INFO").Key("IS_ADD", 1);
    set.File("third.ini").Section("LAYERS").Key("NUMBER", 1).Key("0", LayerLine("T", "t", 0));
    set.AddMaps("3 detail.ini extra.ini third.ini");
    Mount(set);
    LoadedMapSetConfig s;
    s.Run();
    // Group 0 is the base map and group 1 detail.ini, so extra.ini is group 2 and third.ini group
    // 3.
    const MapGroup& g = s.groups[2];
    EXPECT_STREQ(g.Name, "Extra");
    // Without IS_ADD the detail-map keys before BND_BOX are read.
    EXPECT_EQ(g.SearchGroups != nullptr, isAdd == 0);
    EXPECT_EQ(g.SuperlayerOff, isAdd == 0 ? 5 : 0);
    EXPECT_EQ(g.ShieldCount, isAdd == 0 ? 1 : 0);
    EXPECT_EQ(g.Coverage.PointCount, 0);
    // The name is set in both runs, so a group with a name is not necessarily a loaded one; Loaded
    // tells.
    EXPECT_EQ(g.Loaded, isAdd);
    EXPECT_EQ(s.infoLoaded, isAdd == 1);
    EXPECT_EQ(s.groups[3].Loaded, isAdd);  // maps after a failed one keep their built values
    EXPECT_EQ(s.groups[3].Name[0] != '\0', isAdd == 1);
  }
}

TEST_F(MapSetConfigTest, DetailMapWithoutRegionTakesItsBox) {
  MapSetWriter set = mapwrite::StandardMapSet();
  // A null value removes the key from the written file.
  set.SetKey("detail.ini", "REGION", nullptr);
  set.SetKey("detail.ini", "START_SCALE", nullptr);
  Mount(set);
  LoadedMapSetConfig s;
  s.Run();
  const MapCoverageRegion& r = s.groups[1].Coverage;
  EXPECT_EQ(r.FromBox, 1);
  // The start scale used without START_SCALE, the same value as the largest scale of the default
  // range.
  EXPECT_EQ(r.StartScale, 20000000.0);
  ASSERT_EQ(r.PointCount, 4);
  // The box holds x from 1 to 2 and y from 3 to 9, and its corners are listed around the edge
  // starting at (1, 3). RegionBox below keeps the order x low, x high, y low, y high.
  EXPECT_EQ(std::vector<double>(r.Points.get(), r.Points.get() + 8), (std::vector<double>{1, 3, 2, 3, 2, 9, 1, 9}));
  EXPECT_EQ(std::vector<double>(r.RegionBox, r.RegionBox + 4), (std::vector<double>{1, 2, 3, 9}));
}

TEST_F(MapSetConfigTest, RegionCountsBeyondThePoints) {
  struct Case {
    const char* region;
    // The first number announces the points and x y pairs follow. Kept is the smaller of the
    // announced count and the complete pairs: "2 1 3 2" has one full pair and gives 1. A negative
    // count takes the pairs present. A count of 0 or a text without numbers falls back to the four
    // corners of the box.
    uint16_t points;
  } cases[] = {{"3 1 3 2 3 1.5 9", 3}, {"60000 1 3 2 3", 2}, {"2 1 3 2", 1}, {"0 1 3", 4},
               {"-1 1 3 2 3", 2},      {"abc", 4},           {"1 nan inf", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region);
    MapSetWriter set = mapwrite::StandardMapSet();
    set.SetKey("detail.ini", "REGION", c.region);
    Mount(set);
    LoadedMapSetConfig s;
    s.Run();
    EXPECT_EQ(s.groups[1].Coverage.PointCount, c.points);
  }
}

TEST_F(MapSetConfigTest, LayerControlEntries) {
  struct Case {
    // A list of pairs and not a map, because the order of the keys in the file matters to the
    // second case.
    std::vector<std::pair<std::string, std::string>> keys;
    // The last two numbers of a value are the first and last layer. Reading ends at the first
    // entry that is empty or out of range, so a good MAP2 after an empty MAP1 does not count, and
    // a bad MAP0 leaves no table even with a good MAP1.
    int entries;  // -1: no table
  } cases[] = {
      {{{"NUM_MAPS", "3"}, {"MAP0", "1 9 0 1 0 1 0 1"}, {"MAP1", ""}, {"MAP2", "1 9 0 1 0 1 0 0"}}, 1},
      {{{"NUM_MAPS", "2"}, {"MAP1", "1 9 0 1 0 1 0 0"}, {"MAP0", "1 9 0 1 0 1 0 1"}}, 1},  // MAP1 above MAP0
      {{{"NUM_MAPS", "99999"}, {"MAP0", "1 9 0 1 0 1 0 1"}, {"MAP1", "1 9 0 1 0 1 1 1"}}, 2},
      {{{"NUM_MAPS", "-2"}, {"MAP0", "1 9 0 1 0 1 0 1"}}, -1},
      {{{"NUM_MAPS", "1"}, {"MAP0", "1 9 0 1 0 1 0 2"}}, -1},   // layer 2 is beyond the map's two
      {{{"NUM_MAPS", "2"}, {"MAP0", "1 9 0 1 0 1 -1 0"}, {"MAP1", "1 9 0 1 0 1 0 1"}}, -1},
      {{{"NUM_MAPS", "0"}, {"MAP0", "1 9 0 1 0 1 0 1"}}, -1},
  };
  for (const Case& c : cases) {
    // Takes the second key of the case, so a case needs at least two keys.
    SCOPED_TRACE(c.keys[0].second + " " + c.keys[1].first);
    Mount(OneMap([&c](IniWriter& ini) {
      ini.Section("LAYER_CTRL");
      for (const auto& [key, value] : c.keys) ini.Key(key, value);
    }));
    LoadedMapSetConfig s;
    s.Run();
    const LayerControl* control = s.groups[0].Control;
    if (c.entries < 0) {
      EXPECT_EQ(control, nullptr);
      continue;
    }
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Count, c.entries);
    EXPECT_LE(control->Count, control->Capacity);
    // An announced 99999 with two entries therefore allocates two.
    EXPECT_EQ(control->Capacity, c.entries);  // sized by the entries present
  }
}

TEST_F(MapSetConfigTest, DatabaseNames) {
  MapSetWriter set = mapwrite::StandardMapSet();
  set.File("third.ini").Section("LAYERS").Key("NUMBER", 1).Key("DB_NAME", std::string(40, 'T'));
  set.File("third.ini").Key("0", LayerLine("T", "t", 0));
  set.AddMaps("2 detail.ini third.ini");
  set.SetKey("detail.ini", "DB_NAME", nullptr);
  Mount(set);
  LoadedMapSetConfig s;
  s.Run();
  // Names are joined with a semicolon, detail.ini adds nothing, and the 40 letters are cut to the
  // limit.
  EXPECT_EQ(s.sources.Names, "basedb;" + std::string(kDatabaseNameLimit, 'T'));
  ASSERT_EQ(s.sources.Databases.size(), 2u);
  // The index counts databases and not maps: detail.ini has none, so the third map gets 1. Its
  // layer is number 11, after 8 of the base map and 3 of detail.ini.
  EXPECT_EQ(s.layers[11].DatabaseIndex, 1);  // the third map's layer: the second database
  EXPECT_EQ(s.layers[9].DatabaseIndex, kNoLayer);
  EXPECT_EQ(s.tables[5].DatabaseIndex, kNoLayer);
  EXPECT_EQ(s.tables[0].DatabaseIndex, 0);

  set.SetKey("lay_info.ini", "DB_NAME", nullptr);
  set.AddMaps("1 detail.ini");
  Mount(set);
  LoadedMapSetConfig none;
  none.Run();
  EXPECT_TRUE(none.sources.Names.empty());
  EXPECT_TRUE(none.sources.Databases.empty());
  for (const LayerRecord& r : none.layers) {
    // The array has one record past the last layer, which stays zeroed and has no name; its index
    // was not set by the load.
    if (r.Name != nullptr) {
      EXPECT_EQ(r.DatabaseIndex, kNoLayer);
    }
  }
  EXPECT_EQ(OpenAttributeDatabase(*none.config, none.layers.data(), none.tables), nullptr);
}

TEST_F(MapSetConfigTest, SearchGroupsAndStateListOfTheSet) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> keys;
    // An absent SEARCH_GROUPS gives -1, and "5 1 2" gives the two groups present. A CITY_GROUP of
    // 0 counts as absent and gives 4. ABB_NUM holds the highest code before the lowest, so "12 10"
    // with three names makes 11 "CD". An unclosed quote keeps the range but leaves code 11 with an
    // empty text.
    int16_t searchCount, city, first, last;
    const char* second;  // abbreviation of first + 1
  } cases[] = {
      {{}, -1, 4, 1, 74, "AK"},
      {{{"CITY_GROUP", "0"}, {"SEARCH_GROUPS", "5 1 2"}}, 2, 4, 1, 74, "AK"},
      {{{"CITY_GROUP", "3"}, {"ABB_NUM", "12 10"}, {"ABB_LIST", "AB CD EF"}}, -1, 3, 10, 12, "CD"},
      {{{"ABB_NUM", "12 10"}, {"ABB_LIST", "AL AK CO CT DE DC FL GA HI"}}, -1, 4, 1, 74, "AK"},
      {{{"ABB_NUM", "10 12"}, {"ABB_LIST", "AB CD"}}, -1, 4, 1, 74, "AK"},   // highest below lowest
      {{{"ABB_NUM", "12"}, {"ABB_LIST", "AB CD"}}, -1, 4, 1, 74, "AK"},      // one number: built-in
      {{{"ABB_NUM", "12 10"}}, -1, 4, 1, 74, "AK"},                         // no list: built-in
      {{{"ABB_NUM", "12 10"}, {"ABB_LIST", "AB \"CD EF"}}, -1, 4, 10, 12, ""},
  };
  for (const Case& c : cases) {
    Mount(OneMap([&c](IniWriter& ini) {
      ini.Section("GROUPS");
      for (const auto& [key, value] : c.keys) ini.Key(key, value);
    }));
    LoadedMapSetConfig s;
    // Called directly, because this step needs the configuration but no loaded layers.
    s.config->LoadSearchGroups(s.set);
    EXPECT_EQ(s.set.SearchGroups->Count, c.searchCount);
    EXPECT_EQ(s.set.CityGroup, c.city);
    EXPECT_EQ(s.set.States->First, c.first);
    EXPECT_EQ(s.set.States->Last, c.last);
    ASSERT_NE(s.set.States->Find(uint16_t(c.first + 1)), nullptr);
    EXPECT_EQ(*s.set.States->Find(uint16_t(c.first + 1)), c.second);
  }
}

TEST_F(MapSetConfigTest, InspectionOrderThatDoesNotFitIsRefused) {
  MapSetWriter set = mapwrite::StandardMapSet();
  // Twelve entries are more than the eleven layers of the whole set.
  set.SetKey("detail.ini", "TOT_INSP_ORDER", "12 0 1 2 0 1 2 0 1 2 0 1 2");
  Mount(set);
  LoadedMapSetConfig s;
  // A marker value set before the load: a refused order must not write the count.
  s.inspectionCount = 77;
  s.Run();
  EXPECT_FALSE(s.inspectionLoaded);
  EXPECT_EQ(s.inspectionCount, 77);
}

TEST_F(MapSetConfigTest, FieldInterpreterEntries) {
  struct Case {
    // An entry is a kind name between exclamation marks, a pair count, and table and field pairs:
    // "1 0 3" is table 0, field 3. Table 5 would fit the eight tables of the interpreter set, so
    // its refusal comes from the name tables, of which this map has two.
    std::vector<std::pair<std::string, std::string>> keys;
    bool ok;
  } cases[] = {
      {{{"NUMBER", "2"}, {"0", ""}, {"1", "!STATE_IND_FLD! 1 0 3"}}, true},
      {{{"NUMBER", "1"}, {"0", "!OTHER! 1 0 3"}}, false},             // a kind not known
      {{{"NUMBER", "1"}, {"0", "!STATE_IND_FLD! 1 5 3"}}, false},     // no fifth name table
      {{{"NUMBER", "1"}, {"0", "!STATE_IND_FLD! 1 -1 3"}}, false},
      {{{"NUMBER", "1"}, {"0", "!STATE_IND_FLD! 1 0 99"}}, false},    // no field 99
      {{{"NUMBER", "1"}, {"0", "!STATE_IND_FLD! 9 0 3"}}, true},      // pairs beyond the value
      {{{"NUMBER", "1"}, {"0", "!! 1 0 3"}}, true},                    // an empty name is skipped
      {{{"NUMBER", "2147483647"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.back().second);
    Mount(OneMap([&c](IniWriter& ini) {
      ini.Section("FLDS_INTERPRETATORS");
      for (const auto& [key, value] : c.keys) ini.Key(key, value);
    }));
    LoadedMapSetConfig s;
    s.Run();
    EXPECT_EQ(s.interpretersLoaded, c.ok);
  }
  // The map has a name table per layer: 0 and 1, no 2.
  Mount(OneMap([](IniWriter& ini) { ini.Section("UNVISIBLE_FIELDS").Key("FIELDS", "2 0 1 2 1"); }));
  LoadedMapSetConfig hidden;
  hidden.Run();
  EXPECT_FALSE(hidden.interpretersLoaded);
  // The pairs are applied in order: field 1 of table 0 is hidden before the pair for table 2 is
  // refused, and it stays hidden.
  EXPECT_EQ(hidden.interpreters->Slot(0, 1)->Visible, 0);
}

TEST_F(MapSetConfigTest, ScalesAndZoomLimitsAreReset) {
  Mount(mapwrite::StandardMapSet());
  LoadedMapSetConfig s;
  s.Run();
  // The zoom limit tables are shared by the program and the getters give access to the live
  // values. Both are spoiled here so that the check proves the reset writes them again.
  GetFirstZoomLimitTable()[0] = 1;
  GetSecondZoomLimitTable()[4] = 1;
  s.scales.CurrentIndex = 2;
  EXPECT_EQ(s.config->ResetScales(s.scales), 0);
  EXPECT_EQ(GetFirstZoomLimitTable(), (ZoomLimitTable{9, 8, 7, 7, 7}));
  EXPECT_EQ(GetSecondZoomLimitTable(), (ZoomLimitTable{11, 10, 10, 10, 10}));
  EXPECT_EQ(s.scales.ScaleCount, kDefaultScaleCount);
  EXPECT_EQ(s.scales.LevelCount, kDefaultScaleCount);  // the level table is never shortened
  double largest = 0, smallest = 0;
  s.config->GetScaleRange(largest, smallest);
  EXPECT_EQ(largest, 20000000.0);
  EXPECT_EQ(smallest, 10.0);
}

}  // namespace
}  // namespace ostrel
