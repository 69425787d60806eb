// The name search of attribute tables: street names with their type,
// prefix and suffix words, the result cursor, and a categorised table's
// search through its ranges.
#include <gtest/gtest.h>

#include <string>

#include "mapdb/config/mapset/name_table.h"
#include "tests/mapdb/search/attribute_db_fixture.h"

namespace ostrel {
namespace {

using mapwrite::AttributeDbWriter;

class AttributeSearchTest : public testing::AttributeDbFixture {
 protected:
  AttributeSearchTest() : w_("roads") {
    auto& poi = w_.AddPoiTable();
    int range = poi.AddRange(1);
    poi.AddCategory(range, 1, "Food");
    for (const char* n : {"BAKERY", "BISTRO", "CAFE"}) poi.AddName(range, 0, n, 1, 1);
    auto& roads = w_.AddPlainTable({});
    for (const char* n : {"BROOK", "MAIN\tAVE\x10N", "MAIN\tST\x10S", "MAPLE", "OAK\tST"}) roads.AddRecord(n, 1, 1, 0);
    AddDatabase(w_);
    AddLayer(1, 0, 0, 16);
    AddLayer(2, 1, 0);
    AddNameTable(0, 0, {0}, {{0, 0}});
    NameTable& streets = AddNameTable(1, 0, {1});
    streets.CreateNamePartLists();
    streets.LoadWordList("2 N S", kPrefixList, false);
    streets.LoadWordList("2 E W", kSuffixList, false);
    streets.LoadWordList("3 AVE ST RD", kTypeList, false);
    EXPECT_TRUE(Build());
  }

  // The search's status and the name of the current result (stored form).
  std::pair<int, std::string> Search(const std::string& text) {
    AttributeTable& roads = Table(1);
    int status = -1;
    if (!roads.SearchByName(text, status, -1)) return {status, "(none)"};
    char name[kIndexedNameBytes];
    EXPECT_TRUE(roads.ReadIndexedName(roads.Run->Current(), name));
    return {status, name};
  }

  AttributeDbWriter w_;
};

TEST_F(AttributeSearchTest, StreetNamesAreFoundByTheirWords) {
  struct Case {
    const char* entered;
    int status;
    const char* current;
  } cases[] = {
      // The canonical form itself.
      {"N MAIN AVE", 1, "MAIN\tAVE\x10N"},
      // No such canonical form: the base name, refined by the type word; no
      // record has the prefix N, which leaves the match.
      {"N MAIN ST", 2, "MAIN\tST\x10S"},
      // A type word no record has: back at the first MAIN; the alternative
      // form finds MAPLE, which does not begin with MAIN RD, so the first
      // MAIN stays current with that seek's status.
      {"MAIN RD", 2, "MAIN\tAVE\x10N"},
      {"S OAK ST", 2, "OAK\tST"},
      {"MAPLE", 1, "MAPLE"},
      {"ma", 2, "MAIN\tAVE\x10N"},
      {"oak", 2, "OAK\tST"},
      // The base sorts after every name and the entered text finds nothing
      // that begins with it: the last record and its status.
      {"N ZZZ", 3, "OAK\tST"},
  };
  for (const Case& c : cases) {
    auto [status, current] = Search(c.entered);
    EXPECT_EQ(status, c.status) << c.entered;
    EXPECT_EQ(current, c.current) << c.entered;
  }
}

TEST_F(AttributeSearchTest, ResultsShowTheDisplayFormAndPageWithinTheRun) {
  AttributeTable& roads = Table(1);
  int status = 0;
  ASSERT_TRUE(roads.SearchByName("N MAIN ST", status, -1));
  SearchResult result;
  uint32_t index = 0;
  ASSERT_TRUE(roads.ReadCurrentResult(result, index, false, true));
  EXPECT_STREQ(result.name, "S MAIN ST");
  EXPECT_EQ(index, 2u);
  ASSERT_TRUE(roads.PrevResult());
  ASSERT_TRUE(roads.ReadCurrentResult(result, index, false, true));
  EXPECT_STREQ(result.name, "N MAIN AVE");
  ASSERT_TRUE(roads.LastResult(-1));
  EXPECT_FALSE(roads.NextResult());
  ASSERT_TRUE(roads.FirstResult(-1));
  EXPECT_FALSE(roads.PrevResult());
  ASSERT_TRUE(roads.SeekResult(3, -1));
  ASSERT_TRUE(roads.ReadCurrentResult(result, index, false, true));
  EXPECT_STREQ(result.name, "MAPLE");
  EXPECT_FALSE(roads.SeekResult(5, -1));
  EXPECT_FALSE(roads.ReadCurrentResult(result, index, false, true)) << "a failed seek ends the search";
}

TEST_F(AttributeSearchTest, EntriesAreRefusedWhileAPlainSearchIsActive) {
  AttributeTable& roads = Table(1);
  SearchResult result;
  int status = 0;
  ASSERT_TRUE(roads.SearchByName("MAPLE", status, -1));
  EXPECT_FALSE(roads.ReadEntry(0, result, nullptr, false));
  uint16_t style = 0, group = 0;
  EXPECT_FALSE(roads.GetLabelText(0, result, style, group));
  roads.ResetSearch();
  ASSERT_TRUE(roads.ReadEntry(0, result, nullptr, false));
  EXPECT_STREQ(result.name, "BROOK");
  EXPECT_FALSE(roads.NextResult());
}

TEST_F(AttributeSearchTest, SplittingAnEnteredStreetNameNeedsItsWords) {
  std::string canonical, base;
  ASSERT_TRUE(Table(1).SplitStreetName("N Main St", canonical, base));
  EXPECT_EQ(canonical, "Main\tST\x10N");
  EXPECT_EQ(base, "Main");
  EXPECT_FALSE(Table(1).SplitStreetName("Broadway", canonical, base));
  EXPECT_TRUE(Table(1).NameStartsWith(2, "main"));
  EXPECT_FALSE(Table(1).NameStartsWith(2, "MAPLE"));
}

TEST_F(AttributeSearchTest, CategorisedTablesSearchOneRange) {
  AttributeTable& poi = Table(0);
  int status = 0;
  ASSERT_TRUE(poi.SearchByName("bis", status, 0));
  EXPECT_EQ(status, 2);
  SearchResult result;
  uint32_t index = 0;
  ASSERT_TRUE(poi.ReadCurrentResult(result, index, false, true));
  EXPECT_STREQ(result.name, "BISTRO");
  EXPECT_EQ(result.RangeNumber(), 1);
  EXPECT_EQ(result.CategoryNumber(), 1);
  EXPECT_TRUE(poi.NextResult());
  EXPECT_FALSE(poi.NextResult());
  EXPECT_FALSE(poi.SearchByName("CAFE", status, 1)) << "no range 1";
  ASSERT_TRUE(poi.FirstResult(0));
  ASSERT_TRUE(poi.ReadCurrentResult(result, index, false, true));
  EXPECT_STREQ(result.name, "BAKERY");
  poi.ResetSearch();
  EXPECT_FALSE(poi.ReadCurrentResult(result, index, false, true));
}

}  // namespace
}  // namespace ostrel
