// The search cursor of a categorised table over databases written with
// NameIndexWriter: loading, names and their parts, entries, the record of
// a map object, the result position, and damaged indexes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapdb/search/record_search.h"
#include "tests/mapdb/search/search_fixture.h"

namespace ostrel {
namespace {

using mapwrite::NameIndexWriter;

// Each test fills names_ with ranges, categories and names, calls Load once, and compares what
// search_ finds with what the writer reports through RecordOf, FirstOf, LastOf and Records. Load
// finishes the index before it mounts the database and sets up the cursor, so everything has to be
// added or overridden before it. The writer counts records from 1 and the cursor's indexes start
// at 0, hence the - 1 in so many calls.
class RecordSearchTest : public testing::SearchFixture {
 protected:
  RecordSearchTest() : names_(writer_) {}

  // A failed ASSERT in here leaves Load only; the calling test goes on with a cursor that is not
  // set up.
  void Load() {
    names_.Finish();
    Open(writer_, "poi");
    ASSERT_TRUE(search_.Setup(testing::FilesOf(names_), testing::TypesOf(names_), testing::SetsOf(names_)));
  }
  // Reads one entry by its record number. With split set, the same call also fills the part texts
  // of search_, which the caller can look at afterwards.
  std::string NameOf(uint32_t record, bool split = false) {
    SearchResult result;
    EXPECT_TRUE(search_.ReadEntry(record - 1, result, nullptr, split)) << record;
    return result.name;
  }

  // Must stay above names_: members are built in the order of their declaration, and names_ is
  // constructed on writer_.
  mapwrite::DbWriter writer_{"poi", 1024};
  NameIndexWriter names_;
  RecordSearch search_{nullptr, 0};
};

TEST_F(RecordSearchTest, LoadsRangesAndCategoriesInKindOrder) {
  // Stored out of kind order here: the cursor orders both itself.
  int town = names_.AddRange(7, {1});
  int city = names_.AddRange(3);
  names_.AddCategory(town, 9, "Fuel", {0, 1});
  names_.AddCategory(town, 2, "Food");
  names_.AddCategory(city, 1, "Hotels", {1});
  names_.AddName(town, 0, "SHELL", 10, 1);
  names_.AddName(town, 1, "DINER", 11, 1);
  names_.AddName(city, 0, "RITZ", 12, 1);
  Load();
  ASSERT_EQ(search_.Loaded, 1);
  ASSERT_EQ(search_.RangeCount(), 2u);
  EXPECT_EQ(search_.MainCount, 3u);
  const SearchRange& first = search_.Ranges[0];
  EXPECT_EQ(first.kind, 3);
  // FirstOf takes the number AddRange returned, not the place in Ranges: city was added second but
  // comes first by its kind, 3 before 7.
  EXPECT_EQ(first.first, names_.FirstOf(city));
  ASSERT_EQ(first.categories.size(), 1u);
  EXPECT_EQ(first.categories[0].parts.size(), 1u);
  const SearchRange& second = search_.Ranges[1];
  EXPECT_EQ(second.kind, 7);
  ASSERT_EQ(second.categories.size(), 2u);
  EXPECT_EQ(second.categories[0].kind, 2);
  EXPECT_EQ(second.categories[0].parts.size(), 1u) << "the range's common part only";
  EXPECT_EQ(second.categories[1].parts.size(), 3u) << "one common, two own";
  EXPECT_EQ(second.categories[1].commonCount, 1u);
  // Three is the length of Fuel's part list, the longest here: one common part and two own.
  EXPECT_EQ(search_.PartTexts.size(), 3u);
  // One common part of town, two own of Fuel and one own of Hotels make four. Counted again for
  // each category of town, the common part would make it five.
  EXPECT_EQ(search_.PartDescriptors.size(), 4u) << "common parts are read once per range";
  ASSERT_NE(first.index, nullptr);
  ASSERT_NE(second.index, nullptr);
}

TEST_F(RecordSearchTest, EntriesCarryNameRangeCategoryAndObject) {
  int range = names_.AddRange(1);
  names_.AddCategory(range, 1, "Fuel");
  names_.AddCategory(range, 2, "Food");
  names_.AddName(range, 1, "Cafe Rosa\x01hidden", 400, 7);
  names_.AddName(range, 0, "Agip", 401, 2);
  Load();
  SearchResult result;
  std::vector<RecordObjectRef> refs;
  // The lookup needs the name as it was stored, hidden tail included.
  const uint32_t cafe = names_.RecordOf("Cafe Rosa\x01hidden");
  ASSERT_TRUE(search_.ReadEntry(cafe - 1, result, &refs, false));
  EXPECT_STREQ(result.name, "Cafe Rosa") << "the hidden tail is cut";
  // Category index 1 in AddName is category number 2 in the entry.
  EXPECT_EQ(result.CategoryNumber(), 2);
  EXPECT_EQ(result.RangeNumber(), 1);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0], (RecordObjectRef{0, 400, 7}));
  EXPECT_FALSE(search_.ReadEntry(2, result, nullptr, false)) << "index + 1 beyond the main records";
  uint16_t style = 0, group = 0;
  ASSERT_TRUE(search_.ReadLabelEntry(cafe - 1, result, style, group));
  EXPECT_EQ(group, 1);
  EXPECT_EQ(style, 65535) << "no table configuration";
}

TEST_F(RecordSearchTest, TheHiddenTailStartsAtTheLastMarker) {
  int range = names_.AddRange(1);
  names_.AddCategory(range, 1, "Food");
  // The literal is split because a hex escape takes every hex digit that follows: in "\x01Cafe"
  // the letters C, a, f and e would become part of the escape.
  const std::string name = "Rosa\x01" "Cafe\x01" "old sign";
  names_.AddName(range, 0, name, 400, 7);
  Load();
  const uint32_t record = names_.RecordOf(name);
  SearchResult result;
  ASSERT_TRUE(search_.ReadEntry(record - 1, result, nullptr, false));
  EXPECT_STREQ(result.name, "Rosa\x01" "Cafe") << "the first marker stays in the name";
  const NameId id{names_.Records()[record - 1].nameId};
  char text[42];
  ASSERT_TRUE(search_.GetNameText(id, text, sizeof text, false, true));
  EXPECT_STREQ(text, "Rosa\x01" "Cafe");
  // Only the last argument differs from the call above; it decides whether the tail is cut.
  ASSERT_TRUE(search_.GetNameText(id, text, sizeof text, false, false));
  EXPECT_EQ(std::string(text), name) << "kept whole when the tail is not asked to be cut";
}

TEST_F(RecordSearchTest, NamesCrossTextRecordsAndRefuseStartByte248) {
  int range = names_.AddRange(1);
  names_.AddCategory(range, 1, "Any");
  // Byte 247 is the last at which a name may start, so X fills the end of one text record and Y is
  // read from the next.
  names_.StartNextNameAt(247);
  names_.AddName(range, 0, "XY", 1, 1);
  Load();
  const uint32_t record = names_.RecordOf("XY");
  const NameId id{names_.Records()[record - 1].nameId};
  ASSERT_EQ(id.Start(), 247u);
  char text[42];
  ASSERT_TRUE(search_.GetNameText(id, text, sizeof text, false, false));
  EXPECT_STREQ(text, "XY");
  // A name id keeps the start byte in its top 8 bits and the text record, counted from 0, in the
  // lower 24. This id is start 248 in the first record; NameId{5} below is start 0 in the sixth.
  EXPECT_FALSE(search_.GetNameText(NameId{248u << 24}, text, sizeof text, false, false));
  EXPECT_FALSE(search_.GetNameText(NameId{5}, text, sizeof text, false, false)) << "no text record 6";
  // Room for one character and the closing NUL.
  char small[2];
  ASSERT_TRUE(search_.GetNameText(id, small, sizeof small, false, false));
  EXPECT_STREQ(small, "X") << "cut to the buffer";
}

TEST_F(RecordSearchTest, SplitNamesFollowThePresenceFlagsOfTheParts) {
  int range = names_.AddRange(1, {1});
  // The range's common flag comes first, then the category's own: 1, 0, 1. A tab separates stored
  // parts only, so the two pieces of "ELM\tST" go to parts 0 and 2.
  names_.AddCategory(range, 1, "Streets", {0, 1});
  names_.AddCategory(range, 2, "Two parts", {1});
  names_.AddName(range, 0, "ELM\tST", 1, 1);
  names_.AddName(range, 1, "A\tB\tC\tD\tE", 2, 1);
  Load();
  EXPECT_EQ(NameOf(names_.RecordOf("ELM\tST"), true), "ELM");
  // Parts that are not stored count too.
  EXPECT_EQ(search_.PartTextCount, 3u);
  EXPECT_STREQ(search_.PartText(0), "ELM");
  EXPECT_STREQ(search_.PartText(1), "") << "not stored: empty, nothing taken";
  EXPECT_STREQ(search_.PartText(2), "ST");
  // More separators than parts: the split stops at the category's parts.
  EXPECT_EQ(NameOf(names_.RecordOf("A\tB\tC\tD\tE"), true), "A");
  // One common and one own part: A and B are taken, and C, D and E have no part to go to.
  EXPECT_EQ(search_.PartTextCount, 2u);
  EXPECT_STREQ(search_.PartText(1), "B");
  // The split before left "ST" in this place; it must not show through for a category with fewer
  // parts.
  EXPECT_STREQ(search_.PartText(2), "");
}

TEST_F(RecordSearchTest, FindsTheRecordOfAMapObject) {
  int a = names_.AddRange(1);
  int b = names_.AddRange(2);
  names_.AddCategory(a, 1, "Fuel");
  names_.AddCategory(a, 2, "Food");
  names_.AddCategory(b, 1, "Fuel");
  names_.AddName(a, 0, "ESSO", 50, 1);
  names_.AddName(a, 1, "ESSO", 51, 1);
  names_.AddName(a, 0, "BP", 52, 1);
  names_.AddName(b, 0, "ESSO", 60, 3);
  Load();
  const auto& recs = names_.Records();
  // Three records are named ESSO, so the name cannot tell them apart; the object id can.
  auto idOf = [&](uint32_t objectId) {
    for (const auto& p : recs)
      if (p.objectId == objectId) return std::pair{NameId{p.nameId}, p.record};
    return std::pair{NameId{}, 0u};
  };
  uint32_t index = 0;
  auto [esso51, record51] = idOf(51);
  // The last two arguments are the range and category numbers, counted from 1. With 255 for both,
  // the records of either range are found.
  ASSERT_TRUE(search_.FindObjectRecord(esso51, 0, 51, 1, index, 255, 255));
  EXPECT_EQ(index, record51 - 1);
  ASSERT_TRUE(search_.FindObjectRecord(esso51, 0, 51, 1, index, 1, 2));
  EXPECT_EQ(index, record51 - 1);
  EXPECT_FALSE(search_.FindObjectRecord(esso51, 0, 51, 1, index, 1, 1)) << "category 1 ends before category 2";
  EXPECT_FALSE(search_.FindObjectRecord(esso51, 0, 51, 2, index, 255, 255)) << "another sub-id";
  EXPECT_FALSE(search_.FindObjectRecord(esso51, 4, 51, 1, index, 255, 255)) << "another layer";
  auto [esso60, record60] = idOf(60);
  ASSERT_TRUE(search_.FindObjectRecord(esso60, 0, 60, 3, index, 255, 255));
  EXPECT_EQ(index, record60 - 1);
  EXPECT_FALSE(search_.FindObjectRecord(esso60, 0, 60, 3, index, 3, 255)) << "no range 3";
  // Range numbers start at 1, so 0 matches none.
  EXPECT_FALSE(search_.FindObjectRecord(esso60, 0, 60, 3, index, 0, 255));
}

TEST_F(RecordSearchTest, ResultPositionStaysInItsRange) {
  int a = names_.AddRange(1);
  int b = names_.AddRange(2);
  names_.AddCategory(a, 1, "All");
  names_.AddCategory(b, 1, "All");
  for (const char* n : {"ALPHA", "BRAVO", "CHARLIE"}) names_.AddName(a, 0, n, 1, 1);
  for (const char* n : {"DELTA", "ECHO"}) names_.AddName(b, 0, n, 2, 1);
  Load();
  int status = 0;
  uint32_t index = 0;
  SearchResult result;
  ASSERT_TRUE(search_.SeekName(0, "bravo", status));
  // Found in spite of the lower case; status 1 goes with a name that is there.
  EXPECT_EQ(status, 1);
  ASSERT_TRUE(search_.ReadCurrentResult(result, index, false));
  EXPECT_STREQ(result.name, "BRAVO");
  EXPECT_TRUE(search_.Next());
  EXPECT_FALSE(search_.Next()) << "CHARLIE ends range 0";
  ASSERT_TRUE(search_.SeekName(0, "ZULU", status));
  // Nothing in the range sorts at or after ZULU: the status is 3 and the position rests on the
  // range's last name.
  EXPECT_EQ(status, 3);
  ASSERT_TRUE(search_.ReadCurrentResult(result, index, false));
  EXPECT_STREQ(result.name, "CHARLIE");
  ASSERT_TRUE(search_.FirstInRange(1));
  ASSERT_TRUE(search_.GetCurrentResult(index));
  EXPECT_EQ(index, names_.FirstOf(b) - 1);
  EXPECT_FALSE(search_.Prev());
  ASSERT_TRUE(search_.LastInRange(1));
  ASSERT_TRUE(search_.ReadCurrentResult(result, index, false));
  EXPECT_STREQ(result.name, "ECHO");
  EXPECT_FALSE(search_.SeekIndex(1, names_.FirstOf(a) - 1)) << "a record of another range";
  // A refused SeekIndex also drops the position: ECHO was current before it.
  EXPECT_FALSE(search_.GetCurrentResult(index));
  ASSERT_TRUE(search_.SeekIndex(0, names_.LastOf(a) - 1));
  // SeekName counts ranges from 0, unlike the range numbers in FindObjectRecord, so with two
  // ranges 2 is already past the end.
  EXPECT_FALSE(search_.SeekName(2, "A", status)) << "no range 2";
  EXPECT_FALSE(search_.SeekName(-1, "A", status));
}

TEST_F(RecordSearchTest, CategoryRecordsAreReadWholeAndClearedWhenNotThere) {
  int range = names_.AddRange(1);
  names_.AddCategory(range, 4, "Marinas", {}, 17);
  names_.AddName(range, 0, "PORT", 1, 1);
  Load();
  CategoryRecord record;
  ASSERT_TRUE(search_.ReadResultRecord(search_.Ranges[0].categories[0], record));
  char name[CategoryRecord::kNameBytes];
  record.Name(name);
  EXPECT_STREQ(name, "Marinas");
  EXPECT_EQ(record.SecondWord(), 17u);
  EXPECT_EQ(record.Kind(), 4);
  ASSERT_TRUE(search_.ReadResultRecord(search_.Ranges[0].categories[0], record)) << "from the cache";
  EXPECT_EQ(record.SecondWord(), 17u);
  SearchCategory missing;
  // The file number sits in the top 8 bits and the record number below it. The table has one
  // category, so record 9 does not exist.
  missing.address = (uint32_t(names_.File(1)) << 24) | 9;
  EXPECT_FALSE(search_.ReadResultRecord(missing, record));
  // The record still held Marinas with kind 4 and 17 from the reads above, so a failed read has to
  // wipe it.
  EXPECT_EQ(record.Kind(), 255) << "cleared";
  EXPECT_EQ(record.SecondWord(), 0u);
}

TEST_F(RecordSearchTest, AReloadedIndexDoesNotKeepTheLastCategoryRecordOfAnother) {
  int range = names_.AddRange(1);
  names_.AddCategory(range, 1, "Bakeries");
  names_.AddName(range, 0, "CRUST", 1, 1);
  Load();
  CategoryRecord record;
  ASSERT_TRUE(search_.ReadResultRecord(search_.Ranges[0].categories[0], record));
  // Another database at the same number, its category at the same address.
  DbClose();
  mapwrite::DbWriter other("poi", 1024);
  NameIndexWriter names(other);
  names.AddCategory(names.AddRange(1), 1, "Butchers");
  names.AddName(0, 0, "CHOP", 1, 1);
  names.Finish();
  // The first container was attached at number 0 too, and Open puts the other one there.
  CloseMapContainers();
  Open(other, "poi");
  RecordSearch fresh(nullptr, 0);
  ASSERT_TRUE(fresh.Setup(testing::FilesOf(names), testing::TypesOf(names), testing::SetsOf(names)));
  // search_ has already read the category at this address, and record still holds Bakeries; the
  // name must come from the database now open.
  ASSERT_TRUE(fresh.ReadResultRecord(fresh.Ranges[0].categories[0], record));
  char name[CategoryRecord::kNameBytes];
  record.Name(name);
  EXPECT_STREQ(name, "Butchers");
}

TEST_F(RecordSearchTest, AnInconsistentRangeKeepsItsEntriesButCannotBePositioned) {
  int good = names_.AddRange(1);
  int bad = names_.AddRange(2);
  int counted = names_.AddRange(3);
  for (int r : {good, bad, counted}) names_.AddCategory(r, 1, "All");
  names_.AddName(good, 0, "ONE", 1, 1);
  names_.AddName(bad, 0, "TWO", 2, 1);
  names_.AddName(counted, 0, "THREE", 3, 1);
  std::array<uint32_t, 39> starts{};
  // The slot of T is 12 + 19 = 31. The range holds a single name, so a start of 40 cannot lie in
  // it.
  starts[12 + 'T' - 'A'] = 40;  // beyond the range
  names_.OverrideStarts(bad, starts);
  names_.OverrideSpan(counted, 5, 3, 3);  // count does not fit first..last
  Load();
  EXPECT_NE(search_.Ranges[0].index, nullptr);
  EXPECT_EQ(search_.Ranges[1].index, nullptr);
  EXPECT_EQ(search_.Ranges[2].index, nullptr);
  // Reading an entry by its record number does not need the range's letter index; seeking and
  // positioning do.
  EXPECT_EQ(NameOf(names_.RecordOf("TWO")), "TWO");
  int status = 0;
  EXPECT_FALSE(search_.SeekName(1, "TWO", status));
  EXPECT_FALSE(search_.FirstInRange(1));
  EXPECT_FALSE(search_.LastInRange(2));
  EXPECT_FALSE(search_.SeekIndex(1, names_.RecordOf("TWO") - 1));
}

TEST_F(RecordSearchTest, AnEmptyTableLoadsWithoutRanges) {
  // A range with no names: the table still counts as loaded, but the range does not appear in the
  // cursor.
  names_.AddRange(1);
  Load();
  EXPECT_EQ(search_.Loaded, 1);
  EXPECT_EQ(search_.MainCount, 0u);
  EXPECT_EQ(search_.RangeCount(), 0u);
}

TEST_F(RecordSearchTest, RangeWithoutCategoriesAndRawMainRecords) {
  int range = names_.AddRange(1);
  names_.AddName(range, 0, "LONE", 1, 1);
  names_.AddRawMain(0x00FFFFFF, 9, 9, 200, 200);  // a name id past the text records
  Load();
  SearchResult result;
  // The name names category index 0 of a range that has none. The entry is still read; only the
  // selected category stays at -1.
  EXPECT_TRUE(search_.ReadEntry(0, result, nullptr, true));
  EXPECT_EQ(search_.SelectedCategory, -1) << "the range has no category 1";
  EXPECT_FALSE(search_.ReadEntry(1, result, nullptr, true));
  // The failed read leaves no range selected.
  EXPECT_EQ(search_.SelectedRange, -1);
}

}  // namespace
}  // namespace ostrel
