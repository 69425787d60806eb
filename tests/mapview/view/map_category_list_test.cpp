// The sorted category list: the order of the names against the C locale's
// sort, the cut at 511 entries, duplicates across map groups, and the
// display switches applied to the map's categories, their field bounded at
// 512 bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/attribute_database.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_category_list.h"
#include "tests/support/tool_filter.h"

namespace ostrel {
namespace {

// A map set of map groups, each with one search group whose attribute table
// lists the given categories (an empty list: a table without categories).
class CategorySet {
 public:
  // Each map group g gets one name table, whose index g leads to attribute table g, so a group
  // number in a test is also its table number. First and last name table are the same index, an
  // inclusive range of one.
  explicit CategorySet(const std::vector<std::vector<std::string>>& groups) {
    const auto n = uint16_t(groups.size());
    auto tables = std::make_unique<AttributeTable[]>(n);
    set_.NameTables.reset(new NameTable[n]);
    set_.NameTableCount = n;
    set_.Groups.reset(new MapGroup[n]);
    set_.GroupCount = n;
    for (uint16_t g = 0; g < n; ++g) {
      set_.NameTables[g].TableIndex = g;
      set_.Groups[g].FirstNameTable = set_.Groups[g].LastNameTable = g;
      // An empty list leaves Search null, so Category() must not be called for such a group: it
      // follows that pointer unchecked.
      if (groups[g].empty()) continue;
      tables[g].Search = std::make_unique<RecordSearch>(&tables[g]);
      RecordSearch& search = *tables[g].Search;
      search.Loaded = 1;
      search.Ranges.resize(groups[g].size());
      for (size_t c = 0; c < groups[g].size(); ++c) {
        // The copy is bounded by the field, so a longer name is cut and gets no terminator of its
        // own.
        std::memcpy(search.Ranges[c].keptBytes, groups[g][c].data(),
                    std::min(groups[g][c].size(), sizeof search.Ranges[c].keptBytes));
      }
    }
    // This comes after the loop because the move empties the local pointer. The array itself stays
    // where it is, so the table address given to each RecordSearch still holds.
    set_.AttributeDb = new AttributeDatabase(std::move(tables), n);
  }
  MapSet& Set() { return set_; }
  // The index c counts in the order the names were passed in, not in the sorted order of the list.
  SearchRange& Category(uint16_t group, int c) { return set_.AttributeDb->Table(group)->Search->Ranges[size_t(c)]; }

 private:
  MapSet set_;
};

std::vector<std::string> Names(const MapCategoryList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.emplace_back(list.Entry(i).name);
  return names;
}

// Random distinct names of 1 to 30 bytes (printable, with upper bytes), so
// that some reach past the 25 kept bytes.
std::vector<std::string> RandomNames(size_t n, uint32_t seed) {
  // The fixed seed makes a failing set of names come back on the next run.
  std::mt19937 random(seed);
  std::vector<std::string> names;
  while (names.size() < n) {
    std::string name(1 + random() % 30, ' ');
    // The second branch yields 0x21 to 0xFE (0x21 + 0xDD), so no name holds a terminator, a space
    // or a line break that would split it into two lines for the sort tool.
    for (char& c : name) c = char(random() % 2 ? 'A' + random() % 26 : 0x21 + random() % 0xDE);
    // Names are told apart by their first 25 bytes, since two that differ only from the 26th on
    // would be equal in the list. A clash is dropped and drawn again until n names are found.
    const std::string kept = name.substr(0, 25);
    bool taken = false;
    for (const std::string& other : names) taken = taken || other.substr(0, 25) == kept;
    if (!taken) names.push_back(name);
  }
  return names;
}

TEST(MapCategoryListTest, OrderIsTheCLocaleSortOfTheKeptNames) {
  // The largest size stays under the cut at 511, so every name must be listed.
  for (size_t n : {2u, 3u, 100u, 300u}) {
    const std::vector<std::string> names = RandomNames(n, uint32_t(n));
    CategorySet fixture({names});
    MapCategoryList list(&fixture.Set());
    ASSERT_EQ(list.Count(), int16_t(n));
    std::vector<std::string> kept;
    for (const std::string& name : names) kept.push_back(name.substr(0, 25));
    // In the C locale the tool compares bytes as unsigned values, so a list that compared them as
    // signed characters would put the upper bytes first and fail here.
    const std::vector<std::string> sorted = testing::RunFilter("LC_ALL=C sort", kept);
    ASSERT_EQ(sorted.size(), n);
    EXPECT_EQ(Names(list), sorted) << n << " names";
    // Each entry keeps its category and group.
    for (int i = 0; i < list.Count(); ++i) {
      // The category is an index into the unsorted input, so looking the name up through it shows
      // that the sort moved name and category together.
      const MapCategoryEntry& e = list.Entry(i);
      EXPECT_EQ(names[size_t(e.category)].substr(0, 25), e.name);
      EXPECT_EQ(e.group, 0);
      EXPECT_EQ(e.duplicateOf, kUniqueCategoryName) << "one map group marks no duplicates";
    }
  }
}

TEST(MapCategoryListTest, NothingToListLeavesTwoEmptyEntries) {
  CategorySet fixture({{}, {}});
  MapCategoryList list(&fixture.Set());
  EXPECT_EQ(list.Count(), 0);
  ASSERT_NE(list.Entries(), nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list.Entry(i).category, -1);
    EXPECT_EQ(list.Entry(i).group, -1);
    EXPECT_EQ(list.Entry(i).duplicateOf, kUniqueCategoryName);
  }
  MapCategoryList none(static_cast<const MapSet*>(nullptr));
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(none.Entries(), nullptr);
  // A set with no groups gives no entry array at all, unlike the set above, whose groups merely
  // have no categories.
  MapSet closed;
  EXPECT_EQ(MapCategoryList(&closed).Entries(), nullptr);
}

TEST(MapCategoryListTest, OnlyTheFirst511InFillOrderAreListed) {
  // Group 0 holds 300 names "B..." and group 1 300 names "A...": the cut
  // keeps all of group 0 and the first 211 of group 1, before sorting.
  std::vector<std::string> first, second;
  char name[26];
  for (int i = 0; i < 300; ++i) {
    std::snprintf(name, sizeof name, "B%03d", i);
    first.emplace_back(name);
    // Group 1 is filled in falling order, A299 first, to tell the cut from the sort: sorting first
    // would keep A000 to A299 and then B000 to B210.
    std::snprintf(name, sizeof name, "A%03d", 299 - i);
    second.emplace_back(name);
  }
  CategorySet fixture({first, second});
  MapCategoryList list(&fixture.Set());
  ASSERT_EQ(list.Count(), kMapCategoryLimit);
  const std::vector<std::string> names = Names(list);
  EXPECT_EQ(names.front(), "A089") << "A299 down to A089 are the first 211 of group 1";
  EXPECT_EQ(names[210], "A299");
  EXPECT_EQ(names[211], "B000");
  EXPECT_EQ(names.back(), "B299");
}

TEST(MapCategoryListTest, DuplicatesAreMarkedAcrossMapGroupsOnly) {
  CategorySet fixture({{"Fuel", "Food", "Hotels"}, {"Food", "Parks"}, {"Food"}});
  MapCategoryList all(&fixture.Set());
  ASSERT_EQ(Names(all), (std::vector<std::string>{"Food", "Food", "Food", "Fuel", "Hotels", "Parks"}));
  // The first of the equal names counts as unique. Later ones hold its list position, so entry 2
  // refers to 0 and not to its neighbour 1.
  EXPECT_EQ(all.Entry(0).duplicateOf, kUniqueCategoryName);
  EXPECT_EQ(all.Entry(1).duplicateOf, 0);
  EXPECT_EQ(all.Entry(2).duplicateOf, 0);
  for (int i = 3; i < 6; ++i) EXPECT_EQ(all.Entry(i).duplicateOf, kUniqueCategoryName);

  // One map group: the same names stay unmarked; a group's list covers its
  // own search groups.
  CategorySet single(std::vector<std::vector<std::string>>{{"Food", "Food"}});
  MapCategoryList one(&single.Set());
  EXPECT_EQ(one.Entry(1).duplicateOf, kUniqueCategoryName);
  MapCategoryList second(&fixture.Set(), 1);
  EXPECT_EQ(Names(second), (std::vector<std::string>{"Food", "Parks"}));
  // The group stays the index within the whole set, even when the list covers that group alone.
  EXPECT_EQ(second.Entry(1).group, 1);
  EXPECT_EQ(MapCategoryList(&fixture.Set(), 7).Count(), 0) << "a group beyond the set";
}

TEST(MapCategoryListTest, SwitchesReachTheCategoriesByListPosition) {
  // The sorted order mixes the groups: position 0 is category 1 of group 0, position 1 is category
  // 0 of group 1, and position 2 is category 0 of group 0.
  CategorySet fixture({{"Zoo", "Airport"}, {"Museum"}});
  MapCategoryList list(&fixture.Set());
  ASSERT_EQ(Names(list), (std::vector<std::string>{"Airport", "Museum", "Zoo"}));
  std::array<uint8_t, kCategoryFlagBytes> flags;
  flags.fill(0xFF);
  list.ApplyDisplayFlags(flags.data());
  EXPECT_EQ(fixture.Category(0, 0).shown, 1);
  EXPECT_EQ(fixture.Category(0, 1).shown, 1);
  EXPECT_EQ(fixture.Category(1, 0).shown, 1);
  SetCategoryDisplayFlag(0, flags.data(), false);  // Airport
  SetCategoryDisplayFlag(2, flags.data(), false);  // Zoo
  // Each position has a whole byte, with the switch in bit 0: clearing position 2 as well leaves
  // byte 0 at 0xFE.
  EXPECT_EQ(flags[0], 0xFE) << "the other bits stay";
  list.ApplyDisplayFlags(flags.data());
  EXPECT_EQ(fixture.Category(0, 1).shown, 0);
  EXPECT_EQ(fixture.Category(0, 0).shown, 0);
  EXPECT_EQ(fixture.Category(1, 0).shown, 1);
  SetCategoryDisplayFlag(0, flags.data(), true);
  EXPECT_EQ(flags[0], 0xFF);
}

TEST(MapCategoryListTest, PositionsBeyondTheFieldReadOnAndIgnoreWrites) {
  // A guard past the field catches a write beyond it.
  std::array<uint8_t, kCategoryFlagBytes + 16> field{};
  // Position 511 is the last in the field and 512 the first past it, where the guard bytes begin.
  for (int i : {511, 512, 4095, 5000}) SetCategoryDisplayFlag(i, field.data(), true);
  EXPECT_EQ(field[511], 1);
  for (size_t k = kCategoryFlagBytes; k < field.size(); ++k) EXPECT_EQ(field[k], 0) << k;
  EXPECT_EQ(GetCategoryDisplayFlag(511, field.data()), 1);
  // Every bit but bit 0 is set, so an answer of 0 shows that the other bits are not read as the
  // switch.
  field[510] = 0xFE;
  EXPECT_EQ(GetCategoryDisplayFlag(510, field.data()), 0);
  // The guard byte at 512 is 0, so the 1 is not read from memory: a position outside the field,
  // negative ones included, counts as switched on.
  EXPECT_EQ(GetCategoryDisplayFlag(512, field.data()), 1);
  EXPECT_EQ(GetCategoryDisplayFlag(5000, field.data()), 1);
  EXPECT_EQ(GetCategoryDisplayFlag(-1, field.data()), 1);
}

}  // namespace
}  // namespace ostrel
