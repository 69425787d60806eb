// Layer categories from what the configuration gives each layer (object
// type, style value, layer name, name-table name) as one table, the name
// word test, and the colours and styles a map without colours of its own
// gets when its layers are classified, in land and marine use.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapview/render/layer_categories.h"
#include "mapview/view/map_set.h"

namespace ostrel {
namespace {

struct LayerSpec {
  std::string name;
  uint8_t type;
  uint16_t style;
  std::string table;  // empty: the layer has no name table
};

// A map set that holds the given layers in one map group, without files.
class CategorySet {
 public:
  explicit CategorySet(const std::vector<LayerSpec>& specs) : records_(specs.size()), names_(specs.size()) {
    set_.NameTables.reset(new NameTable[specs.size() + 1]);
    for (size_t i = 0; i < specs.size(); ++i) {
      names_[i] = specs[i].name;
      LayerRecord& r = records_[i];
      r = LayerRecord{};
      r.Name = names_[i].data();
      r.ObjectType = specs[i].type;
      r.Style = r.NormalStyle = r.MarineStyle = specs[i].style;
      r.Color = r.NormalColor = r.MarineColor = 3;
      r.NameTableIndex = specs[i].table.empty() ? kNoNameTable : uint16_t(i);
      if (!specs[i].table.empty()) set_.NameTables[i].SetName(specs[i].table);
    }
    set_.Layers = records_.data();
    set_.LayerCount = uint16_t(records_.size());
    set_.NameTableCount = uint16_t(specs.size());
    set_.Groups.reset(new MapGroup[1]);
    set_.GroupCount = 1;
    set_.Groups[0].FirstLayer = 0;
    set_.Groups[0].LayerCount = uint16_t(records_.size());
    set_.Groups[0].LayerFlags[1] = 1;
  }
  ~CategorySet() {
    set_.Layers = nullptr;
    set_.LayerCount = 0;
  }
  MapSet& Set() { return set_; }
  const LayerRecord& Layer(uint16_t i) const { return records_[i]; }

 private:
  MapSet set_;
  std::vector<LayerRecord> records_;
  std::vector<std::string> names_;
};

struct CategoryCase {
  LayerSpec layer;
  int road, street, waterway, park, lineCategory, roadWord, waterWord;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const CategoryCase& c, std::ostream* os) {
  *os << "\"" << c.layer.name << "\" type " << int(c.layer.type) << " style " << c.layer.style;
}

class CategoryTable : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(CategoryTable, PredicatesOfALayer) {
  const CategoryCase& c = GetParam();
  CategorySet set({c.layer});
  MapSet& s = set.Set();
  EXPECT_EQ(IsRoadLayer(s, 0), c.road);
  EXPECT_EQ(IsStreetLayer(s, 0), c.street);
  EXPECT_EQ(IsWaterwayLayer(s, 0), c.waterway);
  EXPECT_EQ(IsParkLayer(s, 0), c.park);
  EXPECT_EQ(IsLineCategoryLayer(s, 0), c.lineCategory);
  EXPECT_EQ(RoadWordIndex(s, 0), c.roadWord);
  EXPECT_EQ(WaterWordIndex(s, 0), c.waterWord);
  EXPECT_EQ(IsRoadLayer(s, 1), 0);  // beyond the table
}

INSTANTIATE_TEST_SUITE_P(
    Layers, CategoryTable,
    ::testing::Values(
        // road street water park line roadWord waterWord
        CategoryCase{{"Main Street", 13, 19, ""}, 1, 1, 0, 0, 0, 6, -1},
        CategoryCase{{"HIGHWAY 5", 13, 19, ""}, 1, 0, 0, 0, 0, 2, -1},
        CategoryCase{{"Hwy", 13, 19, ""}, 1, 0, 0, 0, 0, 0, -1},
        CategoryCase{{"Main Street", 12, 19, ""}, 0, 0, 0, 0, 0, 6, -1},
        CategoryCase{{"Boundary", 13, 19, ""}, 0, 0, 0, 0, 0, -1, -1},
        CategoryCase{{"Boundary", 13, 9, ""}, 1, 1, 0, 0, 0, -1, -1},
        CategoryCase{{"Boundary", 13, 37, ""}, 1, 0, 0, 0, 0, -1, -1},
        CategoryCase{{"Rail", 13, 7, ""}, 0, 0, 0, 0, 1, -1, -1},
        CategoryCase{{"Rail", 13, 10, "Transport_Network"}, 1, 0, 0, 0, 1, -1, -1},
        CategoryCase{{"Links", 13, 19, "01_Roads"}, 1, 1, 0, 0, 0, -1, -1},
        CategoryCase{{"Canal", 13, 15, ""}, 0, 0, 1, 0, 0, -1, -1},
        CategoryCase{{"Canal", 13, 16, ""}, 0, 0, 1, 0, 0, -1, -1},
        CategoryCase{{"Canal", 13, 18, ""}, 0, 0, 1, 0, 0, -1, -1},
        CategoryCase{{"Canal", 13, 19, ""}, 0, 0, 0, 0, 0, -1, -1},
        CategoryCase{{"Canal", 12, 16, ""}, 0, 0, 0, 0, 0, -1, -1},
        CategoryCase{{"Canal", 12, 16, "Hydrography"}, 0, 0, 1, 0, 0, -1, -1},
        CategoryCase{{"Canal", 13, 19, "Hydrography"}, 0, 0, 1, 0, 0, -1, -1},
        CategoryCase{{"Canal", 13, 19, "US_Hydro"}, 0, 0, 1, 0, 0, -1, -1},
        CategoryCase{{"Canal", 13, 19, "Watercourse"}, 0, 0, 1, 0, 0, -1, -1},
        CategoryCase{{"Lakes", 12, 2, "Waterways"}, 0, 0, 1, 0, 0, -1, 5},
        CategoryCase{{"Ocean", 12, 2, "Hyd"}, 0, 0, 0, 0, 0, -1, 2},
        CategoryCase{{"Parks", 12, 2, "Parks"}, 0, 0, 0, 1, 0, -1, -1},
        CategoryCase{{"Parks", 12, 2, "NatParks"}, 0, 0, 0, 1, 0, -1, -1},
        CategoryCase{{"Parks", 12, 2, "Park"}, 0, 0, 0, 0, 0, -1, -1},
        CategoryCase{{"Parks", 13, 2, "Parks"}, 1, 0, 0, 0, 0, -1, -1},
        CategoryCase{{"Sea Road", 13, 19, "Coastal"}, 1, 1, 0, 0, 0, 4, 3}));

TEST(NameContains, WithoutRegardToCaseAndNeverBeyondTheText) {
  EXPECT_EQ(NameContains("Main Street", "Street"), 1);
  EXPECT_EQ(NameContains("main street", "STREET"), 1);
  EXPECT_EQ(NameContains("Street", "Street"), 1);
  EXPECT_EQ(NameContains("Stree", "Street"), 0);
  EXPECT_EQ(NameContains("Hw", "Hwy"), 0);
  EXPECT_EQ(NameContains("", "Hwy"), 0);
  EXPECT_EQ(NameContains("Old Rd", "Road"), 0);
  EXPECT_EQ(NameContains(std::string_view("Ro\0ad", 5), "Road"), 0);
}

TEST(StyleLayers, PointStylesAndStyleValues) {
  CategorySet set({{"Cities", 11, 12, ""}, {"Towns", 11, 15, ""}, {"Marks", 12, 20, ""}});
  MapSet& s = set.Set();
  EXPECT_EQ(IsPointStyleLayer(s, 0, 12), 1);
  EXPECT_EQ(IsPointStyleLayer(s, 0, 13), 0);
  EXPECT_EQ(IsPointStyleLayer(s, 1, 15), 1);
  EXPECT_EQ(IsPointStyleLayer(s, 2, 20), 0);  // an area
  EXPECT_EQ(IsStyleLayer(s, 2, 20), 1);
  EXPECT_EQ(IsStyleLayer(s, 2, 21), 0);
}

// A map without colours of its own: waterways blue (marine colour 10), a
// single-line waterway becomes a river line, parks green with style 127,
// roads black, a "Highway" single line becomes the state highway style.
TEST(ClassifyMapLayers, ColoursAndStylesOfCategoriesInLandAndMarineUse) {
  ResetSettingsToFactory();
  CategorySet set({{"Rivers", 13, 19, "Hydrography"},
                   {"Parks", 12, 2, "Parks"},
                   {"Highway 1", 13, 19, ""},
                   {"Main Street", 13, 19, ""},
                   {"Fences", 13, 19, ""}});
  MapSet& s = set.Set();
  ClassifyMapLayers(s, 1);
  struct Expect {
    uint8_t land, marine;
    uint16_t style;
  };
  const Expect expected[] = {{4, 10, 16}, {5, 5, 127}, {3, 3, 4}, {3, 3, 19}, {3, 3, 19}};
  for (uint16_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(set.Layer(i).NormalColor, expected[i].land);
    EXPECT_EQ(set.Layer(i).MarineColor, expected[i].marine);
    EXPECT_EQ(set.Layer(i).Color, expected[i].land);
    EXPECT_EQ(set.Layer(i).Style, expected[i].style);
  }
  SelectLayerStyleSet(s, 1, 1);
  EXPECT_EQ(set.Layer(0).Color, 10);
  SelectLayerStyleSet(s, 1, 0);
  for (uint16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(set.Layer(i).Color, expected[i].land);
    EXPECT_EQ(set.Layer(i).Style, expected[i].style);
  }

  // A map with colours of its own keeps them.
  CategorySet coloured({{"Rivers", 13, 19, "Hydrography"}});
  coloured.Set().Groups[0].LayerFlags[1] = 0;
  ClassifyMapLayers(coloured.Set(), 1);
  EXPECT_EQ(coloured.Layer(0).Color, 3);
  EXPECT_EQ(coloured.Layer(0).Style, 19);
}

}  // namespace
}  // namespace ostrel
