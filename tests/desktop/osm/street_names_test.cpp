// Street names into the composite form and the word lists made from the
// extract's names.
#include "desktop/osm/street_names.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace ostrel::desktop {
namespace street_names_test {

TEST(StreetNames, TheListsHoldOnlyTheWordsTheNamesUse) {
  const StreetWordLists lists =
      MakeStreetWordLists({"N Main St", "Oak Ave", "Mill Road E", "Elm", "Ln", "SW Harbor Blvd", "w. Park Ln"});
  EXPECT_EQ(lists.types, (std::vector<std::string>{"St", "Ave", "Road", "Ln", "Blvd"}));
  EXPECT_EQ(lists.prefixes, (std::vector<std::string>{"N", "W", "SW"}));
  EXPECT_EQ(lists.suffixes, (std::vector<std::string>{"E"}));
}

TEST(StreetNames, SplitsAsTheProgramSplitsAnEnteredName) {
  StreetWordLists lists;
  lists.types = {"St", "Ave", "Rd"};
  lists.prefixes = {"N", "S", "NE"};
  lists.suffixes = {"E", "W"};
  struct Case {
    const char* name;
    StreetName parts;
  };
  const Case cases[] = {
      {"N Main St E", {"Main", "St", "N", "E"}},
      {"n main st e", {"main", "St", "N", "E"}},  // the lists' spellings
      {"NE Harbor Rd", {"Harbor", "Rd", "NE", ""}},
      {"N. Oak Ave", {"Oak", "Ave", "N", ""}},
      {"N  Oak Ave", {"N  Oak", "Ave", "", ""}},  // two blanks: no prefix
      {"St", {"St", "", "", ""}},                 // a lone word stays the base
      {"N St", {"St", "", "N", ""}},
      {"Mill", {"Mill", "", "", ""}},
      {"Nord Street", {"Nord Street", "", "", ""}},
      {"  Elm St  ", {"Elm", "St", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitStreetName(c.name, lists), c.parts);
  }
  const StreetName name = SplitStreetName("N Main St E", lists);
  EXPECT_EQ(name.Composite(), "Main\x09St\x10N\x11" "E");
  EXPECT_EQ(name.Display(), "N Main St E");
}

// The highways into streets: each way cut at its inner nodes that another
// way or the way itself uses again (never at an end), the ways of one name
// and class in one street, the streets in the order their ways first come.
TEST(StreetNames, BuildsStreetsFromTheHighwaysCutAtTheirCrossings) {
  struct WayCase {
    int64_t id;
    RoadClass roadClass;
    const char* name;
    std::vector<int64_t> nodes;
  };
  const WayCase ways[] = {
      {10, RoadClass::kStreet, "Oak St", {1, 2, 3, 4}},      // crossed at 3
      {11, RoadClass::kPrimary, "N Main St", {5, 3, 6}},     // crosses it at 3
      {12, RoadClass::kStreet, "", {7, 8, 9, 8, 13}},        // crosses itself at 8
      {13, RoadClass::kStreet, "Oak St", {4, 14}},           // goes on from Oak St's end
      {14, RoadClass::kFootpath, "Oak St", {20, 21, 1}},     // another class: its own street
  };
  HighwayStore store;
  const auto at = [](int64_t node) { return LonLat{14.0 + 0.001 * static_cast<double>(node), 46.0}; };
  for (const WayCase& w : ways) {
    std::vector<LonLat> points;
    for (int64_t node : w.nodes) points.push_back(at(node));
    store.Add(w.id, w.roadClass, w.name, w.nodes, points);
  }
  OsmModel model;
  std::vector<std::string> reported;
  BuildStreets(std::move(store), model, [&](const std::string& what, const std::string&) { reported.push_back(what); });

  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(model.words.types, (std::vector<std::string>{"St"}));
  EXPECT_EQ(model.words.prefixes, (std::vector<std::string>{"N"}));
  struct Expected {
    const char* osmName;
    RoadClass roadClass;
    std::vector<std::pair<int64_t, std::vector<int64_t>>> segments;  // way, its nodes
  };
  const Expected expected[] = {
      {"Oak St", RoadClass::kStreet, {{10, {1, 2, 3}}, {10, {3, 4}}, {13, {4, 14}}}},
      {"N Main St", RoadClass::kPrimary, {{11, {5, 3}}, {11, {3, 6}}}},
      {"", RoadClass::kStreet, {{12, {7, 8}}, {12, {8, 9, 8}}, {12, {8, 13}}}},
      {"Oak St", RoadClass::kFootpath, {{14, {20, 21, 1}}}},
  };
  ASSERT_EQ(model.streets.size(), std::size(expected));
  for (size_t s = 0; s < std::size(expected); ++s) {
    SCOPED_TRACE(s);
    const Street& street = model.streets[s];
    EXPECT_EQ(street.osmName, expected[s].osmName);
    EXPECT_EQ(street.roadClass, expected[s].roadClass);
    ASSERT_EQ(street.segments.size(), expected[s].segments.size());
    for (size_t k = 0; k < street.segments.size(); ++k) {
      EXPECT_EQ(street.segments[k].wayId, expected[s].segments[k].first);
      std::vector<LonLat> points;
      for (int64_t node : expected[s].segments[k].second) points.push_back(at(node));
      EXPECT_EQ(street.segments[k].points, points);
    }
  }
  EXPECT_EQ(model.streets[1].name, (StreetName{"Main", "St", "N", ""}));
}

// A network of thousands of ways, some of their nodes used by several and
// some by one alone, with ids small and far beyond 32 bits: every way is
// cut at exactly the inner nodes used more than once, as counting the uses
// of each id says. (The shared nodes are looked up through a filter of
// hashed ids: one that answered "not shared" for a shared node would leave
// a crossing uncut.)
TEST(StreetNames, ALargeNetworkIsCutAtEveryNodeUsedTwiceAndNowhereElse) {
  for (const int64_t base : {int64_t{1}, int64_t{1} << 40}) {
    SCOPED_TRACE(base);
    std::mt19937 random(7);
    std::vector<std::vector<int64_t>> ways(3000);
    std::map<int64_t, int> uses;
    for (auto& nodes : ways) {
      nodes.resize(2 + random() % 30);
      for (int64_t& node : nodes) {
        // Half the nodes drawn from a pool the ways share, half the way's own.
        node = random() % 2 == 0 ? base + int64_t(random() % 20000) : base + 1000000 + int64_t(random());
        ++uses[node];
      }
    }
    HighwayStore store;
    const auto at = [&](int64_t node) { return LonLat{double(node - base) * 1e-8, 46.0}; };
    for (size_t w = 0; w < ways.size(); ++w) {
      std::vector<LonLat> points;
      for (int64_t node : ways[w]) points.push_back(at(node));
      store.Add(int64_t(w), RoadClass::kStreet, "", ways[w], points);
    }
    OsmModel model;
    BuildStreets(std::move(store), model, [](const std::string&, const std::string&) {});
    std::vector<std::pair<int64_t, std::vector<LonLat>>> expected;  // way, points
    for (size_t w = 0; w < ways.size(); ++w) {
      std::vector<LonLat> segment = {at(ways[w][0])};
      for (size_t k = 1; k < ways[w].size(); ++k) {
        segment.push_back(at(ways[w][k]));
        if (k + 1 < ways[w].size() && uses[ways[w][k]] < 2) continue;
        expected.emplace_back(int64_t(w), segment);
        segment = {at(ways[w][k])};
      }
    }
    ASSERT_EQ(model.streets.size(), 1u);
    const std::vector<StreetSegment>& segments = model.streets[0].segments;
    ASSERT_EQ(segments.size(), expected.size());
    for (size_t k = 0; k < segments.size(); ++k) {
      ASSERT_EQ(segments[k].wayId, expected[k].first) << "segment " << k;
      ASSERT_EQ(segments[k].points, expected[k].second) << "segment " << k;
    }
  }
}

// A composite name longer than the tables take is reported with its way
// and its base cut at a word to fit, its type kept; a base of one word
// longer than the room is cut at the room.
TEST(StreetNames, CutsAStreetNameTooLongForTheTablesAtAWord) {
  const struct {
    std::string name;
    std::string base;  // as cut
  } cases[] = {
      {"The Very Long Name Of A Street Nobody Can Store St", "The Very Long Name Of A Street Nobody"},
      {"Avenue-of-the-Many-Hyphenated-Words-Going-On St", "Avenue-of-the-Many-Hyphenated-Words"},
      {"Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch St", "Llanfairpwllgwyngyllgogerychwyrndrobwl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HighwayStore store;
    const std::vector<LonLat> points = {{14, 46}, {14.001, 46}};
    store.Add(7, RoadClass::kStreet, c.name, std::vector<int64_t>{1, 2}, points);
    OsmModel model;
    std::vector<std::pair<std::string, std::string>> reported;
    BuildStreets(std::move(store), model,
                 [&](const std::string& what, const std::string& shortened) { reported.emplace_back(what, shortened); });
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].first.find("way 7"), std::string::npos) << reported[0].first;
    EXPECT_EQ(reported[0].second, c.base + " St");
    ASSERT_EQ(model.streets.size(), 1u);
    EXPECT_EQ(model.streets[0].name.base, c.base);
    EXPECT_EQ(model.streets[0].name.type, "St");
    EXPECT_LE(model.streets[0].name.Composite().size(), kMaxNameLength);
    EXPECT_EQ(model.streets[0].osmName, c.name);
  }
}

}  // namespace street_names_test
}  // namespace ostrel::desktop
