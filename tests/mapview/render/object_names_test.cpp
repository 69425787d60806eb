// The names the renderer reads through the attribute database: an object's
// name from its record address, a text object's name identifier under a
// layer id (with the object type of that layer), and the POI filter of
// valued points; a missing table, record or layer gives no text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "mapdb/search/record_search.h"
#include "mapdb/vector/vector_object.h"
#include "mapview/render/object_names.h"
#include "tests/mapview/view/map_search_fixture.h"

namespace ostrel {
namespace {

class ObjectNamesTest : public testing::MapSearchFixture {
 protected:
  // The record address of every object of the set, by name read.
  struct Drawn {
    std::string name;
    int32_t recordId;
    uint16_t layerId;
    uint8_t value, code;
  };
  std::vector<Drawn> ReadAll() {
    std::vector<Drawn> out;
    EXPECT_TRUE(collection_->BeginQuery({9, 12, -49, -46}, kSelectByBox, 0, collection_->count));
    uint16_t layerIndex = 0;
    while (collection_->NextLayer(&layerIndex)) {
      ObjectRef ref;
      VectorObject* object = nullptr;
      while (collection_->NextObject(&ref, &object)) {
        char text[kObjectNameSize];
        std::memset(text, 'x', sizeof text);
        AttributeTable* table = LabelTableForLayer(database_, uint16_t(ref.layerId));
        EXPECT_EQ(ReadLabelName(table, *object, text), 1);
        out.push_back({text, object->GetRecordId(nullptr), uint16_t(ref.layerId), object->valueByte,
                       object->semanticCode});
      }
    }
    collection_->EndLayerQuery();
    return out;
  }
};

TEST_F(ObjectNamesTest, ObjectsAreNamedFromTheirRecords) {
  Open();
  std::vector<Drawn> drawn = ReadAll();
  std::vector<std::string> names;
  for (const Drawn& d : drawn) names.push_back(d.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ARAL", "DINER", "ELM ST", "MAIN ST"}));

  // The same address as a text object's name identifier under its layer id.
  for (const Drawn& d : drawn) {
    char text[kObjectNameSize];
    uint16_t style = 0;
    uint8_t kind = 0;
    ASSERT_EQ(GetObjectNameText(database_, d.recordId, d.layerId, text, style, kind), 1) << d.name;
    EXPECT_EQ(text, d.name);
    EXPECT_EQ(kind, d.layerId == kStreetLayer ? 13 : 16);
  }
}

TEST_F(ObjectNamesTest, MissingTablesRecordsAndLayersGiveNoText) {
  Open();
  const std::vector<Drawn> drawn = ReadAll();
  const Drawn& street = *std::find_if(drawn.begin(), drawn.end(), [](const Drawn& d) { return d.name == "MAIN ST"; });
  const uint32_t file = uint32_t(street.recordId) & 0xFF000000u;
  struct Case {
    const char* what;
    AttributeDatabase* database;
    int32_t nameId;
    uint16_t layerId;
  };
  const Case cases[] = {
      {"no database", nullptr, street.recordId, kStreetLayer},
      {"no name", database_, -1, kStreetLayer},
      {"a layer without a table", database_, street.recordId, 999},
      {"slot 0", database_, int32_t(file), kStreetLayer},
      {"a record beyond the table", database_, int32_t(file | 0xFFFFFF), kStreetLayer},
      {"a record beyond the table", database_, int32_t(file | 5), kStreetLayer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char text[kObjectNameSize];
    std::memset(text, 'x', sizeof text);
    uint16_t style = 7;
    uint8_t kind = 0;
    EXPECT_EQ(GetObjectNameText(c.database, c.nameId, c.layerId, text, style, kind), 0);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(kind, kNameLayerUnknown);
  }
  VectorObject object{};
  object.typeCode = kObjectLine;
  object.recordId = int32_t(file | 9);
  char text[kObjectNameSize] = "x";
  EXPECT_EQ(ReadLabelName(LabelTableForLayer(database_, kStreetLayer), object, text), 0);
  EXPECT_EQ(text[0], '\0');
  EXPECT_EQ(ReadLabelName(nullptr, object, text), 0);
}

// A valued point draws while its range and category are shown; a table
// without categories, or no table, shows every point.
TEST_F(ObjectNamesTest, ValuedPointsFollowTheShownFlags) {
  Open();
  AttributeTable* poi = LabelTableForLayer(database_, kFoodLayer);
  ASSERT_NE(poi, nullptr);
  ASSERT_NE(poi->Search, nullptr);
  EXPECT_TRUE(IsValuedPointShown(poi, 1, 1));
  EXPECT_TRUE(IsValuedPointShown(poi, 1, 2));
  EXPECT_FALSE(IsValuedPointShown(poi, 1, 3));
  EXPECT_FALSE(IsValuedPointShown(poi, 2, 1));
  EXPECT_FALSE(IsValuedPointShown(poi, 0, 1));
  poi->Search->Ranges[0].categories[1].shown = 0;
  EXPECT_TRUE(IsValuedPointShown(poi, 1, 1));
  EXPECT_FALSE(IsValuedPointShown(poi, 1, 2));
  EXPECT_TRUE(IsValuedPointShown(LabelTableForLayer(database_, kStreetLayer), 7, 7));
  EXPECT_TRUE(IsValuedPointShown(nullptr, 7, 7));
}

// The table keeps the labels the renderer read: read again they are the
// same, and while a plain search holds the table no label is read, kept or
// not (as before the labels were kept).
TEST_F(ObjectNamesTest, LabelsReadAgainAreTheSameAndNoneWhileASearchHoldsTheTable) {
  Open();
  const std::vector<Drawn> first = ReadAll();
  const std::vector<Drawn> again = ReadAll();
  ASSERT_EQ(first.size(), again.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i].name, first[i].name);

  const Drawn& street = *std::find_if(first.begin(), first.end(), [](const Drawn& d) { return d.name == "MAIN ST"; });
  AttributeTable* table = LabelTableForLayer(database_, kStreetLayer);
  ASSERT_NE(table, nullptr);
  char text[kObjectNameSize] = "x";
  uint16_t style = 0;
  uint8_t kind = 0;
  table->ResultActive = 1;
  EXPECT_EQ(GetObjectNameText(database_, street.recordId, street.layerId, text, style, kind), 0);
  EXPECT_STREQ(text, "");
  table->ResultActive = 0;
  ASSERT_EQ(GetObjectNameText(database_, street.recordId, street.layerId, text, style, kind), 1);
  EXPECT_STREQ(text, "MAIN ST");
}

}  // namespace
}  // namespace ostrel
