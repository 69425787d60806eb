/*
 * Checks how a map's layer configuration is read, with the POI file it may name. The helpers build
 * both files as text; the fixture packs them into a container as .ini text or in binary .dat form,
 * and the parameterised tests run once for each. The MapConfig constructor opens the file and
 * settles the layer counts, ReadLayers then fills the caller's parallel arrays, and the search and
 * label readers work on those layers. Names and streams that ReadLayers puts in the records belong
 * to the caller, so the fixture frees them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "mapdb/containers/data_file_stream.h"
#include "frame/base/engine_alloc.h"
#include "mapdb/config/reader/config_reader.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/map/map_config.h"
#include "mapdb/config/map/map_config_names.h"
#include "tests/mapdb/container_fixture.h"
#include "desktop/mapwrite/dat_config_writer.h"
#include "desktop/mapwrite/ini_writer.h"

namespace ostrel {
namespace {

using ostrel::mapwrite::ContainerWriter;
using ostrel::mapwrite::DatConfigWriter;
using ostrel::mapwrite::IniWriter;

// A layer line: detail d gets the levels d+1 .. d+6.
std::string LayerLine(const std::string& name, const std::string& file, int table, const std::string& colour,
                      const std::string& style, int drawLast0 = 9) {
  // The fields are name, file stem, cache size 100, enabled 1 and table index, then 5 details of 6
  // levels, then colour and style.
  std::string line = name + " " + file + " 100 1 " + std::to_string(table);
  for (int d = 0; d < 5; ++d)
    for (int k = 0; k < 6; ++k) line += " " + std::to_string(d == 0 && k == 1 ? drawLast0 : d + k + 1);
  // The second level of detail 0 is its DrawLast, the one value a test can choose: 9 by default
  // where the pattern would give 2.
  return line + " " + colour + " " + style;
}

// Five layers, each odd in its own way: a table of -1, a name and a file stem over their limits,
// an empty colour and style, and lower-case names that match nothing. ORDERDRAW names just two of
// the layers, and S_LAYS is a counted list whose second entry, 40, is no layer of the map.
mapwrite::IniWriter BaseConfig() {
  mapwrite::IniWriter ini;
  ini.Section("LAYERS").Key("NUMBER", 5).Key("ORDERDRAW", "4 3").Key("S_LAYS", "2 1 40").Key("POI_INDEX", "");
  ini.Key("0", LayerLine("Roads", "roads", 2, "RED", "US_STREET_LINE"));
  ini.Key("1", LayerLine("Rivers", "rivers", -1, "BLUE", "RIVER_LINE"));
  ini.Key("2", LayerLine("A_layer_name_longer_than_twenty_nine", "areasverylong", 0, "", ""));
  ini.Key("3", LayerLine("Labels", "labels", 0, "CUST_COLOR3", "TEXT_POINT"));
  ini.Key("4", LayerLine("Towns", "towns", 0, "black", "us_street_line"));
  ini.Section("POI").Key("POI_CONFIG", "poi.ini");
  ini.Section("DYNA_LBLS_ACLV_INFO").Key("REDUNDANCY_LBLS_LAYS", "2 1 40").Key("FORBIDDEN_SEM_TYPES", "2 11 5 13 7");
  ini.Key("HIGHWAY_SHIELDS", "3 1 2 3 4 5 6").Key("NAVAIDS", "2 7 MARINA 8 LIGHTSEC");
  ini.Section("LIMITRECTANGLE").Key("BOUNDRECT", "-10.5 20 -40 -38");
  ini.Section("TRANSFORMCOORD").Key("METRICINFO", "0.25");
  ini.Section("MARINE_MODE").Key("BKCOLOR4BITS", "CYAN").Key("EMPTY", "");
  ini.Section("SYMBOLS").Key("SUPERLAYER_OFF", "1 2  ");
  return ini;
}

// The count is passed as text so that it can exceed an int. Three layer lines are written whatever
// it says.
mapwrite::IniWriter PoiConfig(const std::string& number = "3") {
  mapwrite::IniWriter ini;
  ini.Section("LAYERS").Key("NUMBER", number).Key("ORDERDRAW", "2 0 1");
  for (int i = 0; i < 3; ++i) ini.Key(std::to_string(i), LayerLine("Poi" + std::to_string(i), "poi" + std::to_string(i), 7, "GREEN", "MARINA"));
  return ini;
}

class MapConfigTest : public ContainerFixture, public ::testing::WithParamInterface<bool> {
 protected:
  MapConfigTest() : layers_(20), enabled_(20), order_(20), cache_(20) {
    // The destructor frees the name and streams of each record, so records that are never filled
    // must hold null.
    std::memset(layers_.data(), 0, sizeof(LayerRecord) * layers_.size());
  }
  ~MapConfigTest() override {
    for (LayerRecord& r : layers_) {
      EngineFree(r.Name);
      SubfileStream::Destroy(r.DataFile);
      SubfileStream::Destroy(r.IndexFile);
    }
  }
  // The parameter picks the form: binary under .dat names if true, text under .ini names if false.
  // Tests ask for lay_info.ini in both cases, and the configuration finds the form that is there.
  void Attach(const mapwrite::IniWriter& base, const mapwrite::IniWriter& poi) {
    mapwrite::ContainerWriter container;
    if (GetParam())
      container.Add("lay_info.dat", mapwrite::DatConfigWriter(base).Bytes()).Add("poi.dat", mapwrite::DatConfigWriter(poi).Bytes());
    else
      container.Add("lay_info.ini", base.Text()).Add("poi.ini", poi.Text());
    ASSERT_TRUE(AttachBytes(0, container.Bytes()));
  }
  // The result points into the vectors, so they must keep their size while it is in use. The last
  // value is the number of records there is room for.
  LayerTableArrays Arrays() { return {layers_.data(), enabled_.data(), order_.data(), cache_.data(), 20}; }

  std::vector<LayerRecord> layers_;
  std::vector<uint8_t> enabled_;
  std::vector<uint16_t> order_;
  std::vector<int32_t> cache_;
};

// The POI file's layer count is added to the map's five layers: a count that
// does not fit the layers left (one near the 32-bit limit, an overlong one
// that saturates, one just too large, a negative one) refuses the POI file
// and leaves the map's own layers whole; one that just fits is taken.
TEST_P(MapConfigTest, PoiLayerCountBeyondTheLayersLeftRefusesThePoiFile) {
  struct Case {
    const char* number;
    bool taken;
  } cases[] = {{"2147483647", false}, {"99999999999999999999", false}, {"2147483643", false},
               {"65530", false},      {"-3", false},                   {"65529", true}};
  // With the map's 5 layers, 65529 makes 65534 and is taken, while 65530 makes 65535 and is
  // refused. 2147483643 + 5 would pass the largest 32-bit int by one.
  for (const Case& c : cases) {
    CloseMapContainers();
    Attach(BaseConfig(), PoiConfig(c.number));
    MapConfig config("lay_info.ini");
    // The layers are not read here, since the arrays hold 20 records and the file claims 65534
    // layers.
    if (c.taken) {
      EXPECT_EQ(config.LayerCount, 5 + 65529) << c.number;
      EXPECT_EQ(config.FirstPoiLayer, 5) << c.number;
      continue;
    }
    EXPECT_EQ(config.LayerCount, 5) << c.number;
    EXPECT_EQ(config.FirstPoiLayer, kNoLayer) << c.number;
    EXPECT_EQ(config.PoiReader, nullptr) << c.number;
    EXPECT_EQ(config.PoiIndex, 0) << c.number;
    ASSERT_TRUE(config.ReadLayers(Arrays(), nullptr, nullptr)) << c.number;
    EXPECT_STREQ(layers_[4].Name, "Towns");
    // The next count reads into the same records, so what this one allocated is freed now and the
    // pointers are cleared, which also keeps the destructor from freeing them twice.
    for (LayerRecord& r : layers_) {
      EngineFree(r.Name);
      r.Name = nullptr;
      SubfileStream::Destroy(r.DataFile);
      SubfileStream::Destroy(r.IndexFile);
      r.DataFile = r.IndexFile = nullptr;
    }
  }
}

TEST_P(MapConfigTest, LayersOfTheMapAndItsPoiFile) {
  Attach(BaseConfig(), PoiConfig());
  MapConfig config("lay_info.ini");
  ASSERT_NE(config.Reader, nullptr);
  EXPECT_EQ(config.Reader->Form(), GetParam() ? kConfigBinary : kConfigText);
  EXPECT_EQ(config.LayerCount, 8);
  EXPECT_EQ(config.FirstPoiLayer, 5);
  EXPECT_EQ(config.PoiIndex, 0);  // empty POI_INDEX reads as 0
  EXPECT_STREQ(config.PoiFileName, "poi.ini");
  ASSERT_TRUE(config.ReadLayers(Arrays(), nullptr, nullptr));
  EXPECT_EQ(config.NonBaseFlag, 0);
  EXPECT_EQ(config.GreyOnly, 0);  // RED is above 3
  EXPECT_STREQ(layers_[0].Name, "Roads");
  EXPECT_EQ(std::strlen(layers_[2].Name), kLayerNameLimit);
  // File stems are cut to 8 characters: areasverylong becomes areasver.
  EXPECT_STREQ(layers_[2].DataFile->name, "areasver.lay");
  EXPECT_STREQ(layers_[2].IndexFile->name, "areasver.clt");
  EXPECT_EQ(layers_[1].TableIndex, kNoLayer);
  EXPECT_EQ(layers_[0].TableIndex, 2);
  // The POI lines say table 7, but that number is not used.
  EXPECT_EQ(layers_[6].TableIndex, 0);  // POI layers take POI_INDEX
  EXPECT_EQ(cache_[4], 100);
  EXPECT_EQ(enabled_[7], 1);
  EXPECT_EQ(layers_[0].DrawLast[0], 9);
  EXPECT_EQ(layers_[0].LineLast[4], 10);
  struct Colour {
    // An empty colour reads as 3 and an empty style as 0. The lower-case names of layer 4 are
    // unknown, so both of its values are 0.
    int layer, colour, style;
  } colours[] = {{0, 7, 6}, {1, 4, 16}, {2, 3, 0}, {3, 11, 31}, {4, 0, 0}, {5, 5, 20}};
  for (const Colour& c : colours) {
    EXPECT_EQ(layers_[c.layer].Color, c.colour) << c.layer;
    EXPECT_EQ(layers_[c.layer].Style, c.style) << c.layer;
    EXPECT_EQ(layers_[c.layer].MarineStyle, c.style) << c.layer;
  }
  // The map's part has 4 and 3 and then zeros up to its five layers. The POI order 2 0 1 follows
  // from place 5, shifted by the first POI layer to 7, 5, 6.
  EXPECT_EQ(order_, (std::vector<uint16_t>{4, 3, 0, 0, 0, 7, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Key 1 is absent, so reading ends after layer 0 and key 2 is not reached. The layer already read
// stays in the array for the caller to free.
TEST_P(MapConfigTest, AMissingLayerKeyStopsTheReading) {
  mapwrite::IniWriter base;
  base.Section("LAYERS").Key("NUMBER", 3).Key("0", LayerLine("Roads", "roads", 0, "RED", "")).Key("2", "x y");
  Attach(base, mapwrite::IniWriter());
  MapConfig config("lay_info.ini");
  EXPECT_EQ(config.FirstPoiLayer, kNoLayer);
  // Without the POI_INDEX key the index is -1; an empty value, as in BaseConfig, gives 0.
  EXPECT_EQ(config.PoiIndex, -1);
  EXPECT_FALSE(config.ReadLayers(Arrays(), nullptr, nullptr));
  EXPECT_STREQ(layers_[0].Name, "Roads");
  EXPECT_EQ(layers_[1].Name, nullptr);
}

// An additional map writes its records from FirstLayer on, here places 10 to 14 of the shared
// arrays, and its draw order uses those same shared numbers.
TEST_P(MapConfigTest, AnAdditionalMapWithMarineLevels) {
  mapwrite::IniWriter base;
  base.Section("LAYERS").Key("NUMBER", 5).Key("ORDERDRAW", "0 1 2 3 9");  // 9: out of range
  for (int i = 0; i < 5; ++i) base.Key(std::to_string(i), LayerLine("L", "f" + std::to_string(i), 0, "BLACK", "", 5));
  Attach(base, mapwrite::IniWriter());
  MapConfig config("lay_info.ini");
  // Set before ReadLayers, which takes both the start place and the map index from the object.
  config.FirstLayer = 10;
  config.MapIndex = 1;
  ASSERT_TRUE(config.ReadLayers(Arrays(), nullptr, nullptr));
  EXPECT_EQ(config.NonBaseFlag, 0);
  EXPECT_EQ(config.GreyOnly, 1);
  // The lines give DrawLast 5 for detail 0 and 3 for detail 1; the marine levels put 7 and 5 in
  // their place.
  EXPECT_EQ(layers_[13].DrawLast[0], 7);
  EXPECT_EQ(layers_[13].DrawLast[1], 5);
  EXPECT_EQ(layers_[13].LabelLast[1], 4);
  EXPECT_EQ(layers_[14].LabelLast[0], 6);
  EXPECT_EQ(layers_[12].LabelLast[0], 7);
  EXPECT_EQ(layers_[12].MapIndex, 1);
  for (int i = 10; i < 15; ++i) EXPECT_EQ(order_[size_t(i)], i);  // the invalid order is ignored
  MapConfig tooMany("lay_info.ini");
  // 18 + 5 layers would end at 23 in a table of 20.
  tooMany.FirstLayer = 18;
  EXPECT_FALSE(tooMany.ReadLayers(Arrays(), nullptr, nullptr));  // beyond the table
}

// Partitioning groups the draw order into plain, searchable and label layers, keeping the order
// within each group. Layer 1 from S_LAYS and the POI layers 5 to 7 are searchable, and the
// boxed-point layer 3 is the label.
TEST_P(MapConfigTest, SearchLayersPartitionTheDrawOrder) {
  Attach(BaseConfig(), PoiConfig());
  MapConfig config("lay_info.ini");
  ASSERT_TRUE(config.ReadLayers(Arrays(), nullptr, nullptr));
  // ReadLayers leaves zeros in the order for layers that ORDERDRAW omits, so a full order without
  // repeats is set by hand, along with the object types.
  for (int i = 0; i < 8; ++i) {
    order_[size_t(i)] = uint16_t(i);
    layers_[size_t(i)].ObjectType = i < 5 ? kObjectLine : kObjectValuedPoint;
  }
  layers_[3].ObjectType = kObjectBoxedPoint;
  config.ReadSearchLayers();
  ASSERT_NE(config.SearchFlags, nullptr);
  EXPECT_EQ(config.SearchFlags[1], 1);
  EXPECT_EQ(config.SearchFlags[0], 0);
  ASSERT_TRUE(config.PartitionLayerOrder(layers_.data(), order_.data()));
  EXPECT_EQ(std::vector<uint16_t>(order_.begin(), order_.begin() + 8), (std::vector<uint16_t>{0, 2, 4, 1, 5, 6, 7, 3}));
  EXPECT_EQ(config.PlainStart, 0);
  EXPECT_EQ(config.PlainCount, 3);
  EXPECT_EQ(config.SearchStart, 3);
  EXPECT_EQ(config.SearchCount, 4);
  EXPECT_EQ(config.LabelStart, 7);
  EXPECT_EQ(config.LabelCount, 1);
  EXPECT_EQ(layers_[5].Searchable, 1);
  EXPECT_EQ(layers_[0].Searchable, 0);
  layers_[1].ObjectType = kObjectBoxedPoint;  // a label layer listed as searchable
  std::vector<uint16_t> before = order_;
  EXPECT_FALSE(config.PartitionLayerOrder(layers_.data(), order_.data()));
  // The conflict is found before anything is moved, so a refused call leaves the order as it was.
  EXPECT_EQ(order_, before);
}

TEST_P(MapConfigTest, NumberListsAndSmallSections) {
  Attach(BaseConfig(), PoiConfig());
  MapConfig config("lay_info.ini");
  config.FirstLayer = 12;
  std::vector<LayerRecord> many(30);
  std::memset(many.data(), 0, sizeof(LayerRecord) * many.size());
  config.ReadRedundantLabelLayers(many.data());
  // The list counts from the map's own first layer: entry 1 marks 12 + 1 = 13, and entry 40, past
  // the map's 8 layers, marks nothing.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(many[size_t(i)].RedundantLabels, i == 13 ? 1 : 0) << i;

  std::vector<std::pair<int, int>> marked;
  // The value 2 11 5 13 7 is a count of 2 followed by two pairs. The callback has no capture, so
  // the vector travels through the user pointer.
  config.ReadForbiddenSemTypes(
      [](void* out, uint8_t c, uint16_t t) { static_cast<std::vector<std::pair<int, int>>*>(out)->push_back({c, t}); },
      &marked);
  EXPECT_EQ(marked, (std::vector<std::pair<int, int>>{{11, 5}, {13, 7}}));

  uint16_t* shields = nullptr;
  // With no buffer given, the list is allocated and handed back through the last argument, and the
  // caller frees it with delete[]. The file has three pairs, but the limit of 1 keeps just the
  // first.
  EXPECT_EQ(config.ReadNumberList("DYNA_LBLS_ACLV_INFO", "HIGHWAY_SHIELDS", nullptr, 1, 0,
                                  kListCounted | kListPairs | kListSecondNumber, &shields), 1u);
  ASSERT_NE(shields, nullptr);
  EXPECT_EQ(shields[0], 1);
  EXPECT_EQ(shields[1], 2);
  delete[] shields;
  // Two pairs need four places, as the limit counts pairs here. Without kListSecondNumber the
  // second half of a pair is a name: MARINA becomes 20 and LIGHTSEC 29.
  uint16_t navaids[4];
  EXPECT_EQ(config.ReadNumberList("DYNA_LBLS_ACLV_INFO", "NAVAIDS", navaids, 2, 99, kListCounted | kListPairs, nullptr), 2u);
  EXPECT_EQ(std::vector<uint16_t>(navaids, navaids + 4), (std::vector<uint16_t>{7, 20, 8, 29}));
  uint16_t off[4];
  // A value ending in blanks yields no extra entry.
  EXPECT_EQ(config.ReadNumberList("SYMBOLS", "SUPERLAYER_OFF", off, 4, 77, 0, nullptr), 2u);
  // Two of the four places are filled and the rest take the default 77. An absent key returns 0
  // and fills the whole buffer with its default.
  EXPECT_EQ(std::vector<uint16_t>(off, off + 4), (std::vector<uint16_t>{1, 2, 77, 77}));
  EXPECT_EQ(config.ReadNumberList("SYMBOLS", "ABSENT", off, 4, 5, 0, nullptr), 0u);
  EXPECT_EQ(off[3], 5);

  EXPECT_EQ(config.ReadColor("MARINE_MODE", "BKCOLOR4BITS", 8), 10);
  // An empty value gives the caller's default, just as an absent key does.
  EXPECT_EQ(config.ReadColor("MARINE_MODE", "EMPTY", 8), 8);
  EXPECT_EQ(config.ReadColor("MARINE_MODE", "ABSENT", 8), 8);
  double rect[4] = {};
  ASSERT_TRUE(config.ReadBoundRect(rect));
  EXPECT_DOUBLE_EQ(rect[0], -10.5);
  EXPECT_DOUBLE_EQ(rect[3], -38);
  // Starts at another value to show that the file's 0.25 replaces it.
  double metric = 5;
  config.ReadMetricInfo(metric);
  EXPECT_DOUBLE_EQ(metric, 0.25);
}

// Without a file the reader is null and the object stays usable: calls that return a result report
// false, and ReadMetricInfo leaves the caller's value alone.
TEST_P(MapConfigTest, AMissingFileGivesAbsentResults) {
  Attach(mapwrite::IniWriter(), mapwrite::IniWriter());
  MapConfig config("absent.ini");
  EXPECT_EQ(config.Reader, nullptr);
  EXPECT_EQ(config.LayerCount, 0);
  EXPECT_FALSE(config.ReadLayers(Arrays(), nullptr, nullptr));
  double rect[4];
  EXPECT_FALSE(config.ReadBoundRect(rect));
  double metric = 5;
  config.ReadMetricInfo(metric);
  EXPECT_DOUBLE_EQ(metric, 5);
}

// Runs the parameterised tests twice, with false for the text form and true for the binary one.
INSTANTIATE_TEST_SUITE_P(Forms, MapConfigTest, ::testing::Bool());

// Names match by exact case. An unknown colour or style is 0, but an empty colour is 3, the same
// as BLACK. CUST_COLOR needs a known digit: with 3 it gives 11, with 7 or none it gives 0.
TEST(MapConfigNamesTest, ColoursAndStyles) {
  struct Colour {
    const char* name;
    int index;
  } colours[] = {{"", 3},          {"BLACK", 3},        {"black", 0},       {"MAGENTA", 15},
                 {"PAIL_GREEN", 13}, {"CUST_COLOR3", 11}, {"CUST_COLOR7", 0}, {"CUST_COLOR", 0}};
  for (const Colour& c : colours) EXPECT_EQ(ColorFromName(c.name), c.index) << c.name;
  struct Style {
    const char* name;
    int code;
  } styles[] = {{"US_STREET_LINE", 6}, {"us_street_line", 0}, {"1US", 0},        {"MEDIUM_CITIES", 14},
                {"HIGHWAY_LINE", 37},  {"WATERFALL_LINE", 18}, {"ARIAL11", 2},    {"CAT", 0}, {"", 0}};
  for (const Style& s : styles) EXPECT_EQ(StyleFromName(s.name), s.code) << s.name;
}

}  // namespace
}  // namespace ostrel
