// End to end on a map set opened through its configuration: a point of
// interest found by name lands on its map object, a street address found by
// name and house number lands on the street's line, the names of drawn
// objects are read through the tables, and the POI filter of valued points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mapdb/search/address_location.h"
#include "mapdb/vector/vector_object.h"
#include "mapview/render/style_entry_value.h"
#include "tests/mapview/view/map_search_fixture.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kMetresPerDegree;
using testing::Radians;

// The distance in metres of two nearby map points.
double Metres(MapUnitPoint a, MapUnitPoint b) {
  // Map y grows southwards, so the mean y is negated to get the latitude: y = -47 is 47 degrees
  // north. Its cosine shortens the east-west degrees, which is good enough only for points close
  // together.
  const double lat = Radians(-(a.y + b.y) / 2);
  const double dx = (a.x - b.x) * std::cos(lat) * kMetresPerDegree, dy = (a.y - b.y) * kMetresPerDegree;
  return std::hypot(dx, dy);
}

// The point at fraction t of a line of the fixture, worked out from its
// layer integers: each segment's east-west part counts with cos^2 of its
// start's whole-degree latitude.
MapUnitPoint ExpectedAlong(const std::vector<mapwrite::IntPoint>& line, double t) {
  std::vector<MapUnitPoint> p;
  for (auto q : line) p.push_back(testing::MapSearchFixture::ToMap(q));
  std::vector<double> length;
  double total = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    // The latitude is rounded before the cosine, so a segment starting at y = -47.6 is weighted
    // with cos 48. The lengths stay in degrees, as only their ratio to the total matters.
    const double c = std::cos(Radians(std::round(std::fabs(p[i - 1].y))));
    length.push_back(std::hypot((p[i].x - p[i - 1].x) * c, p[i].y - p[i - 1].y));
    total += length.back();
  }
  // The distance still to go is reduced by each whole segment until it fits into one, and the
  // point is then interpolated there in unweighted map units.
  double rest = total * t;
  for (size_t i = 0; i < length.size(); ++i) {
    if (rest <= length[i]) {
      const double f = rest / length[i];
      return {p[i].x + f * (p[i + 1].x - p[i].x), p[i].y + f * (p[i + 1].y - p[i].y)};
    }
    rest -= length[i];
  }
  // Reached when rounding leaves a tiny rest after the last segment, as can happen at t = 1.
  return p.back();
}

class SearchEndToEnd : public testing::MapSearchFixture {};

TEST_F(SearchEndToEnd, APointOfInterestIsFoundInItsRangeAndCategoryAndPlacedOnItsObject) {
  Open();
  AttributeTable* poi = database_->FindTableForLayer(kFoodLayer, true);
  ASSERT_NE(poi, nullptr);
  ASSERT_NE(poi->Search, nullptr);
  int status = 0;
  // The beginning of a name is enough and case does not matter: "din" leads to DINER.
  ASSERT_TRUE(poi->SearchByName("din", status, 0));
  EXPECT_EQ(status, 2);
  SearchResult result;
  uint32_t index = 0;
  ASSERT_TRUE(poi->ReadCurrentResult(result, index, true, true));
  EXPECT_STREQ(result.name, "DINER");
  EXPECT_EQ(result.RangeNumber(), 1);
  EXPECT_EQ(result.CategoryNumber(), 2);
  CategoryRecord category;
  // Range and category numbers count from 1 but the vectors from 0, so range 1, category 2 is
  // Ranges[0].categories[1].
  ASSERT_TRUE(poi->Search->ReadResultRecord(poi->Search->Ranges[0].categories[1], category));
  char name[CategoryRecord::kNameBytes];
  category.Name(name);
  EXPECT_STREQ(name, "Food");

  // With the search reset, the entry has to be reached through the index alone, so that index must
  // stay good after the search that produced it has ended.
  poi->ResetSearch();
  std::vector<RecordObjectRef> refs;
  ASSERT_TRUE(poi->ReadEntry(index, result, &refs, false));
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0], (RecordObjectRef{kFoodLayer, diner_.node, diner_.slot}));
  MapUnitPoint centre{}, position{};
  // The object reference read from the record is turned into a map position. For a point the
  // centre and the position must coincide, here to within a centimetre.
  ASSERT_TRUE(GetObjectPositionForRecord(*database_, *collection_, int32_t(refs[0].objectId), refs[0].subId, 0,
                                         poiConfig_, -1, -1, centre, position));
  EXPECT_LT(Metres(position, ToMap(kDiner)), 0.01);
  EXPECT_LT(Metres(centre, ToMap(kDiner)), 0.01);
}

TEST_F(SearchEndToEnd, AStreetAddressLandsOnTheStreetsLine) {
  Open();
  AttributeTable* streets = database_->FindTableForLayer(kStreetLayer, true);
  ASSERT_NE(streets, nullptr);
  int status = 0;
  ASSERT_TRUE(streets->SearchByName("Main St", status, -1));
  EXPECT_EQ(status, 1);
  SearchResult result;
  uint32_t index = 0;
  ASSERT_TRUE(streets->ReadCurrentResult(result, index, true, true));
  EXPECT_STREQ(result.name, "MAIN ST");
  int side = -1;
  double t = -1;
  // The left range starts at 100 and spans 98 numbers, so house 150 lies (150 - 100) / 98, or
  // about 0.51, of the way along the line.
  ASSERT_TRUE(streets->HouseNumberToFraction("150", side, t));
  EXPECT_EQ(side, 0);
  EXPECT_DOUBLE_EQ(t, 50.0 / 98);
  AddressRangeTexts left, right;
  uint16_t ranges = 0;
  ASSERT_TRUE(streets->GetAddressRangeTexts(left, right, ranges, false));
  EXPECT_STREQ(left.from, "100");
  EXPECT_STREQ(right.to, "197");
  EXPECT_STREQ(left.city, "Springfield");

  streets->ResetSearch();
  std::vector<RecordObjectRef> refs;
  ASSERT_TRUE(streets->ReadEntry(index, result, &refs, false));
  ASSERT_EQ(refs.size(), 1u);
  MapUnitPoint at{};
  // The fraction from the house number is applied to the line named by the record's reference. The
  // result is held against ExpectedAlong, which works from the fixture's own integers and not from
  // the stored map.
  ASSERT_TRUE(GetPointAlongStreet(*collection_, refs[0], at, t));
  EXPECT_LT(Metres(at, ExpectedAlong(kStreets[0], t)), 1.0);
  // It lies on the second segment, which runs east at Y = 31000.
  EXPECT_LT(Metres(at, {at.x, ToMap({0, 31000}).y}), 1.0);
  MapUnitPoint centre{}, nearest{};
  // The street's box runs from (1000, 30000) to (3000, 31000), so its centre is (2000, 30500),
  // which is off the line. The second output is therefore the point of the line nearest to it,
  // (2000, 31000).
  ASSERT_TRUE(GetObjectPositionForRecord(*database_, *collection_, int32_t(refs[0].objectId), refs[0].subId, 0,
                                         streetConfig_, streets->LinkFile, streets->LinkType, centre, nearest));
  EXPECT_LT(Metres(centre, {(ToMap({1000, 30000}).x + ToMap({3000, 31000}).x) / 2,
                            (ToMap({1000, 30000}).y + ToMap({3000, 31000}).y) / 2}),
            0.01);
  EXPECT_LT(Metres(nearest, {ToMap({2000, 31000}).x, ToMap({2000, 31000}).y}), 1.0)
      << "the line's point nearest to its box centre";
}

TEST_F(SearchEndToEnd, NamesOfDrawnObjectsAreReadThroughTheirTables) {
  Open();
  // The window is given as x from 9 to 12 and y from -49 to -46, which is 46 to 49 degrees north
  // because y is the negated latitude.
  const MapWindow everything{9, 12, -49, -46};
  std::vector<std::string> names;
  ASSERT_TRUE(collection_->BeginQuery(everything, kSelectByBox, 0, collection_->count));
  uint16_t layerIndex = 0;
  while (collection_->NextLayer(&layerIndex)) {
    ObjectRef ref;
    VectorObject* object = nullptr;
    while (collection_->NextObject(&ref, &object)) {
      AttributeTable* table = database_->FindTableForLayer(uint16_t(ref.layerId), true);
      ASSERT_NE(table, nullptr);
      // Objects whose category the table does not accept are passed over before any name is read,
      // so they would be absent from the final list.
      if (!AttributeTable::AcceptsObjectCategory(object, table)) continue;
      const uint32_t id = uint32_t(object->GetRecordId(nullptr));
      SearchResult label;
      uint16_t style = 0, group = 0;
      // The low 24 bits of the record id hold a record number counted from 1, and entries count
      // from 0: number 3 is entry 2. A number of 0 would wrap round to the largest index, so the
      // id must be set.
      ASSERT_TRUE(table->GetLabelText((id & 0xFFFFFF) - 1, label, style, group));
      names.push_back(label.name);
      // The map cursor's way back from an object to its record.
      uint32_t index = 0;
      std::vector<RecordObjectRef> refs;
      ASSERT_TRUE(table->ReadEntry((id & 0xFFFFFF) - 1, label, &refs, false));
      // Tables without a record search find their way back through a name id. It is taken straight
      // after ReadEntry, so that it belongs to the entry just read.
      const NameId nameId = table->Search ? NameId{} : table->LastNameId;
      if (!table->Search) {
        // The name id together with the object's layer, node and slot must lead to the same entry
        // the object's own id gave, which closes the circle from object to record and back.
        ASSERT_TRUE(table->FindRecordForObject(nameId, uint16_t(ref.layerId), ref.node, uint16_t(ref.slot), index,
                                               255, 255));
        EXPECT_EQ(index, (id & 0xFFFFFF) - 1);
      }
    }
  }
  // The query returns objects in layer and storage order, so the names are sorted to keep the
  // check independent of how the map was built.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ARAL", "DINER", "ELM ST", "MAIN ST"}));
}

TEST_F(SearchEndToEnd, ThePoiFilterHidesValuedPointsOfHiddenCategories) {
  Open();
  AttributeTable* poi = database_->FindTableForLayer(kFoodLayer, true);
  ASSERT_NE(poi, nullptr);
  RecordSearch* search = poi->Search.get();
  // Every call runs a new query and collects the category codes of the accepted points, so changes
  // to the shown flags between calls take effect. The query is ended before the next one sets its
  // window.
  auto shown = [&] {
    std::vector<uint8_t> categories;
    MapLayer* layer = collection_->FindLayerById(kFoodLayer);
    EXPECT_TRUE(layer->SetQueryWindow({9, 12, -49, -46}, kSelectByBox));
    ObjectRef ref;
    VectorObject* object = nullptr;
    while (layer->NextObject(&ref, nullptr, &object)) {
      if (AttributeTable::AcceptsObjectCategory(object, poi)) categories.push_back(object->semanticCode);
    }
    layer->EndQuery();
    return categories;
  };
  EXPECT_EQ(shown(), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(GetStyleEntryValue(search, 1, 2), 1);
  // Index 1 is category number 2, so only code 2 disappears and code 1 stays.
  search->Ranges[0].categories[1].shown = 0;
  EXPECT_EQ(shown(), (std::vector<uint8_t>{1}));
  EXPECT_EQ(GetStyleEntryValue(search, 1, 2), 0);
  // A hidden range overrides its categories: category 1 still has its own flag set, yet its point
  // is gone and its value reads 0.
  search->Ranges[0].shown = 0;
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(GetStyleEntryValue(search, 1, 1), 0);
  // Range numbers start at 1, so 0 names no range and gives 0, as does a null search.
  EXPECT_EQ(GetStyleEntryValue(search, 0, 1), 0);
  EXPECT_EQ(GetStyleEntryValue(search, 2, 1), 0);
  EXPECT_EQ(GetStyleEntryValue(nullptr, 1, 1), 0);
}

}  // namespace
}  // namespace ostrel
