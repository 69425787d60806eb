// The nearest-object search: the row table's insertion rules, the radius
// schedules and the continue question of detail groups, category targets,
// the 180th meridian and the poles, the order of found objects against
// GeographicLib's distances, and a key that stops the search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "frame/window/main_window.h"
#include "navigation/format/unit_format_tables.h"
#include "screens/waypoints/search/search_nearest.h"
#include "tests/screens/waypoints/nearest_fixture.h"
#include "tests/support/maths_constants.h"
#include "tests/support/text_number.h"
#include "tests/support/tool_filter.h"

namespace ostrel {
namespace {

using mapwrite::IdTail;
using mapwrite::LayerWriter;
using testing::WorldLayerHeader;
using testing::WorldPoint;

constexpr double kMetresPerDegree = 111120.0;

SearchResultEntry Row(float measure, uint32_t record) {
  SearchResultEntry row;
  row.measure = measure;
  row.recordId = record;
  return row;
}

// The table as (measure, record) pairs of its non-empty rows.
std::vector<std::pair<float, uint32_t>> Rows(const std::vector<SearchResultEntry>& rows) {
  std::vector<std::pair<float, uint32_t>> out;
  for (const SearchResultEntry& r : rows)
    if (!r.IsEmpty()) out.push_back({r.measure, r.recordId});
  return out;
}

TEST(InsertSearchResultTest, KeepsTheTableSortedWithOneRowPerRecord) {
  struct Step {
    uint8_t kind;
    float measure;
    uint32_t record;
    bool inserted;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::pair<float, uint32_t>> table;
  };
  const std::vector<Case> cases = {
      {"equal measures put the new row first", {{13, 2, 1, true}, {13, 2, 2, true}}, {{2, 2}, {2, 1}}},
      {"a farther row of the same line is dropped", {{13, 1, 7, true}, {13, 3, 7, false}}, {{1, 7}}},
      {"a nearer row of the same line replaces it",
       {{13, 3, 7, true}, {13, 2, 8, true}, {13, 1, 7, true}},
       {{1, 7}, {2, 8}}},
      {"points of one record all stay", {{11, 3, 7, true}, {11, 1, 7, true}}, {{1, 7}, {3, 7}}},
      {"valued points keep one row per record", {{16, 3, 7, true}, {16, 1, 7, true}}, {{1, 7}}},
      {"a farther row does not enter a full table",
       {{11, 1, 1, true}, {11, 2, 2, true}, {11, 3, 3, true}, {11, 4, 4, false}},
       {{1, 1}, {2, 2}, {3, 3}}},
      {"a nearer row pushes the last one out",
       {{11, 1, 1, true}, {11, 2, 2, true}, {11, 3, 3, true}, {11, 0.5f, 4, true}},
       {{0.5f, 4}, {1, 1}, {2, 2}}},
      {"a row equal to the full table's last enters before it",
       {{11, 1, 1, true}, {11, 2, 2, true}, {11, 3, 3, true}, {11, 3, 4, true}},
       {{1, 1}, {2, 2}, {3, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SearchResultEntry> rows(3);
    for (const Step& s : c.steps) {
      SearchResultEntry* at = InsertSearchResult(rows.data(), 3, s.kind, Row(s.measure, s.record));
      EXPECT_EQ(at != nullptr, s.inserted) << s.measure << " " << s.record;
      if (at != nullptr) {
        EXPECT_EQ(at->kind, s.kind);
      }
    }
    EXPECT_EQ(Rows(rows), c.table);
  }
}

class SearchNearestTest : public testing::NearestFixture {
 protected:
  // A search around (lon, lat) with the continue question answered from
  // the list (an exhausted list answers No).
  int16_t Search(uint8_t group, double lon, double lat, std::vector<bool> answers = {}) {
    state_ = NearestSearchState{};
    state_.set = set_.get();
    state_.referenceX = lon;
    state_.referenceY = -lat;
    state_.category = category_;
    state_.subcategory = subcategory_;
    state_.pollInterrupt = pollInterrupt_;
    questions_.clear();
    state_.askContinue = [this, answers](const char* question) {
      questions_.push_back(question);
      return questions_.size() <= answers.size() && answers[questions_.size() - 1];
    };
    rows_.assign(20, SearchResultEntry{});
    return SearchNearest(state_, rows_.data(), 20, group);
  }
  std::vector<uint32_t> FoundRecords(int16_t found) const {
    std::vector<uint32_t> out;
    for (int16_t k = 0; k < found; ++k) out.push_back(rows_[size_t(k)].recordId);
    return out;
  }
  // The distance of a question, in metres.
  static double QuestionMetres(const std::string& question) {
    const std::string lead = GetUiMessage(testing::TextNumber(548));
    EXPECT_EQ(question.compare(0, lead.size(), lead), 0) << question;
    return std::atof(question.c_str() + lead.size()) / CurrentDistanceUnits().bigFactor;
  }

  NearestSearchState state_;
  std::vector<SearchResultEntry> rows_;
  std::vector<std::string> questions_;
  uint8_t category_ = kNoSearchFilter, subcategory_ = kNoSearchFilter;
  std::function<bool()> pollInterrupt_ = [] { return false; };
};

TEST_F(SearchNearestTest, OneStreetGivesOneRowAtItsNearerSegment) {
  LayerWriter streets(WorldLayerHeader(13, 1));
  // Two segments of street 7 north of the reference, 0.01 and 0.02 degrees
  // away, and street 8 between them.
  streets.AddLine({{WorldPoint(10.0, 45.02), WorldPoint(10.01, 45.02)}, 1, IdTail::Long(1, 7)});
  streets.AddLine({{WorldPoint(10.0, 45.015), WorldPoint(10.01, 45.015)}, 1, IdTail::Long(1, 8)});
  streets.AddLine({{WorldPoint(9.99, 45.01), WorldPoint(10.0, 45.01)}, 1, IdTail::Long(1, 7)});
  LayerWriter points(WorldLayerHeader(11, 2));
  for (double lat : {44.988, 44.97}) points.AddPoint(WorldPoint(10.0, lat), 1, 1, IdTail::Long(1, 9));
  Build({streets.Build(), points.Build()}, {{0, {0, 1}}});
  const int16_t found = Search(0, 10.0, 45.0);
  ASSERT_EQ(found, 4);
  EXPECT_EQ(FoundRecords(found), (std::vector<uint32_t>{testing::TailRecordId(7), testing::TailRecordId(9),
                                                         testing::TailRecordId(8), testing::TailRecordId(9)}));
  EXPECT_NEAR(rows_[0].measure, 0.01 * 0.01, 5e-6);
  EXPECT_NEAR(rows_[0].latitude, 45.01, 2e-4);
  EXPECT_EQ(rows_[0].kind, 13);
  EXPECT_EQ(rows_[1].kind, 11);
  EXPECT_EQ(rows_[0].object.layerId & 0xFFFF, 1u);
  EXPECT_EQ(state_.passes, 1);
  EXPECT_TRUE(questions_.empty());
}

TEST_F(SearchNearestTest, ADetailGroupAsksAtGrowingRadii) {
  WriteSetting(setting::DistanceUnits, 2);  // kilometres
  LayerWriter far(WorldLayerHeader(11, 1));
  // 1.1 degrees north: about 122 km.
  far.AddPoint(WorldPoint(10.0, 46.1), 1, 1, IdTail::Long(1, 3));
  Build({far.Build()}, {{0, {}}, {1, {0}}});
  // No: the search ends at the first question, without rows.
  EXPECT_EQ(Search(1, 10.0, 45.0, {false}), 0);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_NEAR(QuestionMetres(questions_[0]), 82500, 500);
  EXPECT_NE(questions_[0].find(GetUiMessage(testing::TextNumber(549))), std::string::npos);
  // Yes moves the next question 24.75 km out; the object comes after the
  // second yes.
  EXPECT_EQ(Search(1, 10.0, 45.0, {true, true}), 1);
  ASSERT_EQ(questions_.size(), 2u);
  EXPECT_NEAR(QuestionMetres(questions_[1]), 107250, 500);
  EXPECT_EQ(Search(1, 10.0, 45.0, {true, false}), 0);
  EXPECT_EQ(questions_.size(), 2u);
}

TEST_F(SearchNearestTest, ABaseGroupNeverAsksAndStopsAfterItsPasses) {
  LayerWriter empty(WorldLayerHeader(11, 1));
  empty.AddPoint(WorldPoint(-100.0, -60.0), 1, 1, IdTail::Long(1, 3));  // beyond 100 x 55 km
  Build({empty.Build()}, {{0, {0}}});
  EXPECT_EQ(Search(0, 10.0, 45.0), 0);
  EXPECT_EQ(state_.passes, kBasePasses);
  EXPECT_TRUE(questions_.empty());
}

TEST_F(SearchNearestTest, ACategoryOfThreeObjectsStopsAtThreeRows) {
  LayerWriter pois(WorldLayerHeader(16, 1));
  // Category 1 of range 1 (filter category 0, subcategory 0): three
  // objects in steps of 0.3 degrees; range 2's object is nearest.
  for (int k = 1; k <= 3; ++k) pois.AddValuedPoint(WorldPoint(10.0, 45.0 + 0.3 * k), 1, 1, 4, uint32_t(k));
  pois.AddValuedPoint(WorldPoint(10.0, 45.01), 2, 1, 4, 9);
  Build({pois.Build()}, {{0, {0}}});
  AttributeTable& table = Table(0);
  table.Search = std::make_unique<RecordSearch>(&table);
  table.Search->Loaded = 1;
  table.Search->Ranges.resize(2);
  for (SearchRange& range : table.Search->Ranges) range.categories.resize(1);
  table.Search->Ranges[0].count = 3;
  table.Search->Ranges[0].shown = 0;  // switched off on the map
  category_ = 0;
  const int16_t found = Search(0, 10.0, 45.0);
  EXPECT_EQ(FoundRecords(found), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(state_.passes, 2) << "0.9 degrees lie within the second radius of 0.99";
  EXPECT_EQ(table.Search->Ranges[0].shown, 1) << "the search shows its category";
  EXPECT_EQ(state_.categoryShown, 1);
}

TEST_F(SearchNearestTest, TheMeridianAndThePoles) {
  LayerWriter points(WorldLayerHeader(11, 1));
  points.AddPoint(WorldPoint(179.6, 0.0), 1, 1, IdTail::Long(1, 1));
  points.AddPoint(WorldPoint(-179.9, 0.0), 1, 1, IdTail::Long(1, 2));
  points.AddPoint(WorldPoint(100.0, 89.0), 1, 1, IdTail::Long(1, 3));
  points.AddPoint(WorldPoint(140.0, 89.6), 1, 1, IdTail::Long(1, 4));
  Build({points.Build()}, {{0, {0}}});
  int16_t found = Search(0, 179.9, 0.0);
  EXPECT_EQ(FoundRecords(found), (std::vector<uint32_t>{testing::TailRecordId(2), testing::TailRecordId(1)}));
  EXPECT_NEAR(rows_[0].longitude, -179.9, 1e-4);
  EXPECT_NEAR(rows_[0].measure, 0.2 * 0.2, 1e-4);
  found = Search(0, -179.95, 0.0);
  EXPECT_EQ(FoundRecords(found), (std::vector<uint32_t>{testing::TailRecordId(2), testing::TailRecordId(1)}));
  // At 89.9 N the cosine stops at 0.01: the first window reaches 49.5
  // degrees east and west, where the point 40 degrees east lies.
  found = Search(0, 100.0, 89.9);
  EXPECT_EQ(FoundRecords(found), (std::vector<uint32_t>{testing::TailRecordId(4)}));
  EXPECT_EQ(state_.cosine, 0.01f);
  EXPECT_EQ(state_.passes, 1);
  // At the pole itself the window widens by 49.5 degrees a pass until the
  // third takes in both points.
  found = Search(0, 0.0, 90.0);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(state_.passes, 3);
}

TEST_F(SearchNearestTest, OrderAgreesWithGeodesicDistances) {
  // Points at well-separated distances (15 to 100 km) and various
  // bearings from 10 E 45 N.
  const std::vector<std::pair<double, double>> places = {{10.9, 45.2}, {10.1, 45.13}, {9.5, 44.7},
                                                         {10.0, 44.45}, {9.2, 45.55}, {10.35, 45.3}};
  LayerWriter points(WorldLayerHeader(11, 1));
  for (size_t k = 0; k < places.size(); ++k)
    points.AddPoint(WorldPoint(places[k].first, places[k].second), 1, 1, IdTail::Long(1, uint32_t(k)));
  // Search group 6 of the base map steps 110 km: all in the first pass.
  Build({points.Build()}, {{0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {0}}});
  const int16_t found = Search(6, 10.0, 45.0);
  ASSERT_EQ(found, int16_t(places.size()));

  std::vector<std::string> lines;
  for (const auto& [lon, lat] : places) {
    char line[100];
    std::snprintf(line, sizeof line, "45 10 %.6f %.6f", lat, lon);
    lines.push_back(line);
  }
  const std::vector<std::string> out =
      testing::RunFilter("GeodSolve -i " + testing::EarthSphereForGeodSolve(), lines);
  ASSERT_EQ(out.size(), places.size());
  std::vector<std::pair<double, uint32_t>> byDistance;
  for (size_t k = 0; k < out.size(); ++k) {
    double a1 = 0, a2 = 0, s = 0;
    ASSERT_EQ(std::sscanf(out[k].c_str(), "%lf %lf %lf", &a1, &a2, &s), 3) << out[k];
    byDistance.push_back({s, testing::TailRecordId(uint32_t(k))});
  }
  std::sort(byDistance.begin(), byDistance.end());
  std::vector<uint32_t> expected;
  for (const auto& [s, id] : byDistance) expected.push_back(id);
  EXPECT_EQ(FoundRecords(found), expected);
  // The nearest row's flat distance is within 1 % of the geodesic one.
  EXPECT_NEAR(std::sqrt(rows_[0].measure) * kMetresPerDegree, byDistance[0].first, byDistance[0].first * 0.01);
}

TEST_F(SearchNearestTest, AKeyStopsTheSearchAndKeepsTheRowsFound) {
  // A dense grid of points around the reference; the key arrives while
  // the layer is read.
  LayerWriter grid(WorldLayerHeader(11, 1));
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 60; ++j)
      grid.AddPoint(WorldPoint(10.0 + (i - 30) * 0.01, 45.0 + (j - 30) * 0.01), 1, 1,
                    IdTail::Long(1, uint32_t(i * 60 + j)));
  Build({grid.Build()}, {{0, {0}}});
  int polls = 0;
  uint32_t readAtKey = 0;
  SetLastKeyCode(-1);
  pollInterrupt_ = [&] {
    if (++polls == 500) {
      SetLastKeyCode(27);
      readAtKey = state_.objectsRead;
    }
    return CheckUserInterrupt();
  };
  const int16_t found = Search(0, 10.0, 45.0);
  EXPECT_EQ(state_.interrupted, 1);
  EXPECT_EQ(polls, 500) << "no poll after the key";
  EXPECT_EQ(state_.objectsRead, readAtKey) << "no object read after the key";
  EXPECT_EQ(found, 20) << "the rows found so far stay";
  for (int k = 1; k < found; ++k) EXPECT_LE(rows_[size_t(k - 1)].measure, rows_[size_t(k)].measure);
  SetLastKeyCode(-1);
}

TEST_F(SearchNearestTest, NoRowsWithoutAGroupOrAFix) {
  LayerWriter points(WorldLayerHeader(11, 1));
  points.AddPoint(WorldPoint(10.0, 45.0), 1, 1, IdTail::Long(1, 1));
  Build({points.Build()}, {{0, {0}}});
  EXPECT_EQ(Search(1, 10.0, 45.0), 0) << "a group beyond the list";
  state_ = NearestSearchState{};
  state_.set = set_.get();
  state_.nearFix = 1;
  state_.pollInterrupt = [] { return false; };
  rows_.assign(20, SearchResultEntry{});
  EXPECT_EQ(SearchNearest(state_, rows_.data(), 20, 0), 0) << "no fix";
}

}  // namespace
}  // namespace ostrel
