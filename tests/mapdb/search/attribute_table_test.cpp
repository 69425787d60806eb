// Plain attribute tables: entries and their map objects, names, attribute
// texts and their formatting, address texts and labels, house numbers along
// a segment, and the record of a map object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mapdb/config/mapset/field_interpreter_set.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/mapset/state_list.h"
#include "mapdb/search/table_config.h"
#include "mapdb/search/map_object.h"
#include "mapdb/search/name_compare.h"
#include "mapdb/search/search_group_lookups.h"
#include "tests/mapdb/search/attribute_db_fixture.h"

namespace ostrel {
namespace {

using mapwrite::AddressTableWriter;
using mapwrite::AttributeDbWriter;
using mapwrite::PlainTableWriter;
using mapwrite::StreamBytes;

// Builds one attribute database of five tables with zip and marine data, then reads its entries
// back through AttributeTable and checks objects, names, formatted texts, labels and house
// numbers. ReadEntry with its last argument true decodes a record into the table; Text, Label,
// HouseNumberToFraction and GetAddressRangeTexts then answer for the entry read last, so the read
// must come first. The fixture tests share the constructor's records, layer order and label lists,
// and many expected numbers depend on them. The last two tests use a bare AttributeTable and check
// only its kept labels.
constexpr int16_t kU = PlainTableWriter::kUnsigned;
// Parities for ShortRange, which takes the parity, the first number and the length: (kMixed, 100,
// 98) covers 100 to 198.
constexpr uint32_t kMixed = 2, kEven = 0, kOdd = 1;

std::string Be32(uint32_t v) { return mapwrite::Be32(v); }

// Table 0 streets (zip, house numbers, a kind text), table 1 harbours (a
// marine field), table 2 simple addresses (from and to texts), table 3
// numbers of every type; the zip position (two cities) and the marine
// position (ranges, an address record, a depth).
class AttributeTableTest : public testing::AttributeDbFixture {
 protected:
  // Roles and layers refer to tables and fields by the order they are added in, and the records
  // need the ids that the zip and marine writers return, so those two are filled before any record
  // is added.
  AttributeTableTest() : w_("attr") {
    auto& streets = w_.AddPlainTable({{'l', 4, kU}, {'l', 4, kU}, {'c', 12}});
    auto& harbours = w_.AddPlainTable({{'l', 4, kU}, {'c', 6}});
    auto& simple = w_.AddPlainTable({{'c', 6}, {'c', 6}});
    auto& numbers = w_.AddPlainTable({{'s', 2}, {'s', 2, kU}, {'l', 4}, {'f', 4}, {'F', 8}, {'c', 4}, {'s', 2, kU}});
    auto& odd = w_.AddPlainTable({{'x', 2}});
    AddressTableWriter& zip = w_.AddZipPosition(false);
    springfield_ = zip.AddAddress(62701, zip.AddName("Springfield"));
    shelbyville_ = zip.AddAddress(62702, zip.AddName("Shelbyville"));
    mapwrite::RecordStreamWriter& marine = w_.AddMarinePosition();
    marine.AddField("Range", 0xA400);
    marine.AddField("Address", 0xD400);
    marine.AddField("Depth", 0x8100);
    marine.AddField("Name", 0x1400);
    const uint32_t pier = marine.AddText("Pier 9");
    // The pairs are field number and bytes, with the fields numbered in the order added. Two Range
    // values give the even side 200 to 298 and the odd side 201 to 299; the one Address gives the
    // city of the second side.
    const uint32_t linked = marine.AddRecord({{0, Be32(AddressTableWriter::ShortRange(kEven, 200, 98))},
                                              {0, Be32(AddressTableWriter::ShortRange(kOdd, 201, 98))},
                                              {1, Be32(shelbyville_)}});
    harbourExtras_ = marine.AddRecord({{2, std::string(1, char(12))}, {3, Be32(pier)}});
    w_.UseZip(0, 0);
    w_.UseMarine(0, 1);
    // The marine position serves the same field, because a house number value may be a link to a
    // marine record, as OAK AVE's is.
    w_.UseHouseNumbers(0, 1);
    w_.UseMarine(1, 0);

    streets.AddRecord("ELM ST", 100, 1, 0,
                      {PlainTableWriter::U32(springfield_), PlainTableWriter::U32(AddressTableWriter::ShortRange(kMixed, 100, 98)),
                       "residential"});
    streets.AddRecord("OAK AVE", 101, 1, 0,
                      {PlainTableWriter::U32(springfield_), PlainTableWriter::U32(AddressTableWriter::RangeLink(linked)),
                       "avenue"});
    harbours.AddRecord("NORTH BASIN", 200, 1, 0, {PlainTableWriter::U32(harbourExtras_), "basin"});
    // The links come back as one negative reference; a record then gives the number of its links
    // as the sub-id.
    const int32_t links = simple.AddLinks({{10, 1}, {11, 2}, {12, 3}});
    simple.AddRecord("BROADWAY", 300, 4, 1, {"100", "198"});
    simple.AddRecord("CANAL\x01hidden", links, 3, 1, {"200", "100"});
    simple.AddRecord("DOCK", 0, 0, 2, {"10", "10"});
    simple.AddRecord("DAM", links, 9, 1, {"1", "2"});  // more links than were written
    // The first two fields hold the same two bytes, 0xFFFB, read once as signed, 65531 - 65536 =
    // -5, and once as unsigned.
    numbers.AddRecord("N", 1, 1, 0,
                      {PlainTableWriter::U16(0xFFFB), PlainTableWriter::U16(0xFFFB), PlainTableWriter::U32(uint32_t(-7)),
                       PlainTableWriter::F32(1.5f), PlainTableWriter::F64(1e300), "abcd", PlainTableWriter::U16(2)});
    odd.AddRecord("Q", 1, 1, 0, {"zz"});
    w_.AddSimpleAddress(2, 0, 1);
    AddDatabase(w_);
    AddLayer(50, 0, 0);
    AddLayer(51, 1, 0);
    // Two layers share table 2, at positions 2 and 3 of the layer table; the pair {1, 1} below
    // assigns category 1 to the second of them, layer 56.
    AddLayer(55, 2, 0);
    AddLayer(56, 2, 0);
    AddLayer(57, 3, 0);
    NameTable& streetNames = AddNameTable(0, 0, {0});
    // The leading number counts the labels, which follow the order of the shown texts and not of
    // the stored fields: eleven labels for three fields.
    streetNames.ParseAddedFields("11 !ZIP! !TOWN! !PARITY! !FROM! !TO! !PARITY2! !FROM2! !TO2! !ZIP2! !TOWN2! !KIND!");
    AddNameTable(1, 0, {1}).ParseAddedFields("2 !EXTRA! !KIND!");
    NameTable& simpleNames = AddNameTable(2, 0, {2, 3}, {{1, 1}});
    simpleNames.AddressInfo = 1;
    AddNameTable(3, 0, {4});
    EXPECT_TRUE(Build());
  }

  // Reads the entry of a stored name of table t with its fields.
  void ReadFull(uint32_t t, const std::string& stored, SearchResult& result) {
    uint32_t index = RecordIndex(t, stored);
    // The ASSERT leaves only this helper, so a calling test goes on after a failed read.
    ASSERT_TRUE(Table(t).ReadEntry(index, result, nullptr, true)) << stored;
  }
  uint32_t RecordIndex(uint32_t t, const std::string& stored) {
    for (uint32_t i = 0; i < Table(t).RecordCount; ++i) {
      char name[kIndexedNameBytes];
      // Names are counted from 1 here and records from 0.
      if (Table(t).ReadIndexedName(i + 1, name) && stored == name) return i;
    }
    ADD_FAILURE() << "no record " << stored;
    return 0;
  }
  std::string Text(uint32_t t, uint32_t n) {
    // Null means a text that is not shown; a name for it keeps it apart from an empty text.
    const char* text = Table(t).GetFieldValueText(n);
    return text ? text : "(null)";
  }
  std::string Label(uint32_t t, uint32_t n) {
    const char* label = Table(t).GetFieldLabel(n);
    return label ? label : "(null)";
  }

  AttributeDbWriter w_;
  uint32_t springfield_ = 0, shelbyville_ = 0, harbourExtras_ = 0;
};

TEST_F(AttributeTableTest, EntriesGiveNameCategoryAndObjects) {
  SearchResult result;
  std::vector<RecordObjectRef> refs;
  AttributeTable& simple = Table(2);
  ASSERT_TRUE(simple.ReadEntry(RecordIndex(2, "BROADWAY"), result, &refs, false));
  EXPECT_STREQ(result.name, "BROADWAY");
  EXPECT_EQ(result.CategoryCode(), 1);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0], (RecordObjectRef{56, 300, 4})) << "category 1 is listed for the table's second layer";
  // A negative reference with sub-id 3: three link records, one layer.
  ASSERT_TRUE(simple.ReadEntry(RecordIndex(2, "CANAL\x01hidden"), result, &refs, false));
  EXPECT_STREQ(result.name, "CANAL") << "the hidden tail is cut";
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[0], (RecordObjectRef{56, 10, 1}));
  EXPECT_EQ(refs[2], (RecordObjectRef{56, 12, 3}));
  EXPECT_EQ(simple.LastObject, refs[0]);
  // Reference 0 and sub-id 0: no object; category 2 is listed nowhere.
  ASSERT_TRUE(simple.ReadEntry(RecordIndex(2, "DOCK"), result, &refs, false));
  EXPECT_TRUE(refs.empty());
  EXPECT_EQ(simple.LastObject, RecordObjectRef{});
  EXPECT_EQ(simple.LastCategory, 2);
  // Four records have the indexes 0 to 3, so 4 is the first one out of range.
  EXPECT_FALSE(simple.ReadEntry(4, result, &refs, false)) << "beyond the records";
  // Link records that do not exist fail the read, with or without objects.
  EXPECT_FALSE(simple.ReadEntry(RecordIndex(2, "DAM"), result, &refs, false));
  EXPECT_TRUE(refs.empty());
  EXPECT_FALSE(simple.ReadEntry(RecordIndex(2, "DAM"), result, nullptr, false));
}

TEST_F(AttributeTableTest, LabelTextsCarryTheStyleAndGroupOfTheCategory) {
  SearchResult result;
  uint16_t style = 0, group = 0;
  AttributeTable& simple = Table(2);
  ASSERT_TRUE(simple.GetLabelText(RecordIndex(2, "BROADWAY"), result, style, group));
  EXPECT_STREQ(result.name, "BROADWAY");
  EXPECT_EQ(style, 3) << "the layer index of category 1's layer";
  EXPECT_EQ(group, 1) << "its entry";
  ASSERT_TRUE(simple.GetLabelText(RecordIndex(2, "DOCK"), result, style, group));
  EXPECT_EQ(style, 2) << "an unlisted category takes the first layer";
  EXPECT_EQ(group, 2) << "and the category itself as its group";
}

TEST_F(AttributeTableTest, NumbersAreFormattedByTypeAndRealsKeepToTheirBuffer) {
  SearchResult result;
  ReadFull(3, "N", result);
  EXPECT_EQ(Text(3, 0), "-5");
  EXPECT_EQ(Text(3, 1), "65531");
  EXPECT_EQ(Text(3, 2), "-7");
  EXPECT_EQ(Text(3, 3), "1.500000");
  const std::string huge = Text(3, 4);
  EXPECT_EQ(huge.size(), 8u + 100 - 1) << "the longest field plus 100 bytes, terminated";
  // 1e300 has 301 digits before the point, so the text is cut. Only the first 17 characters are
  // compared, as later digits are those of the nearest double.
  EXPECT_EQ(huge.substr(0, 17), "10000000000000000");
  EXPECT_EQ(Text(3, 5), "abcd");
  EXPECT_EQ(Text(3, 6), "2");
  EXPECT_EQ(MapObject::GetAttributeCount(&Table(3)), 7u);
  // A type letter without a format stops the reading.
  EXPECT_FALSE(Table(4).ReadEntry(0, result, nullptr, true));
  // Without its fields the same record reads, as the type letter then plays no part.
  EXPECT_TRUE(Table(4).ReadEntry(0, result, nullptr, false));
}

TEST_F(AttributeTableTest, TheMapSetsFieldInterpretersRewriteTheTexts) {
  StateList states;
  states.Parse("AA BB CC", 1, 3);
  const std::vector<uint16_t> counts = database_->FieldCounts();
  ASSERT_EQ(counts.size(), 5u);
  EXPECT_EQ(counts[3], 7);
  FieldInterpreterSet interpreters(counts, &states);
  // Field 6 of table 3 holds 2 and the states are counted from 1, so the text becomes BB.
  ASSERT_TRUE(interpreters.SetKind(3, 6, kStateIndexInterpreter));
  // The current set is a pointer to a local object, so it is taken back before the test ends. Text
  // still gives BB afterwards, which shows that the texts are rewritten while the entry is read,
  // not when they are asked for.
  SetCurrentFieldInterpreterSet(&interpreters);
  SearchResult result;
  ReadFull(3, "N", result);
  SetCurrentFieldInterpreterSet(nullptr);
  EXPECT_EQ(Text(3, 6), "BB");
  EXPECT_EQ(Text(3, 2), "-7") << "a field without an interpreter";
}

TEST_F(AttributeTableTest, SameSidesAndCityShowOnceWithTheirAddressLabels) {
  SearchResult result;
  // Both sides of ELM ST run from 100 to 198 in the same city, so the second side's texts are null
  // and the address labels are fixed ones, not ZIP or FROM from the list.
  ReadFull(0, "ELM ST", result);
  // z = 0 zip code, 1 city; h = 2 .. 9; 10 the kind.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ZipCode", "62701"},   {"City", "Springfield"}, {"(null)", "(null)"}, {"From Address", "100"},
      {"To Address", "198"},  {"(null)", "(null)"},    {"(null)", "(null)"}, {"(null)", "(null)"},
      {"(null)", "(null)"},   {"(null)", "(null)"},    {"KIND", "residential"}};
  // Three stored fields, one more text for the zip (its city) and seven more for the house numbers
  // make 11.
  ASSERT_EQ(Table(0).FieldCount, expected.size());
  for (uint32_t n = 0; n < expected.size(); ++n) {
    EXPECT_EQ(Label(0, n), expected[n].first) << n;
    EXPECT_EQ(Text(0, n), expected[n].second) << n;
  }
  // The parity is decoded even though GetFieldValueText hides it.
  EXPECT_STREQ(Table(0).FieldText(2), "Mixed");
}

TEST_F(AttributeTableTest, DifferentSidesAndCitiesShowEveryTextWithTheLabelList) {
  SearchResult result;
  // The stored value links to the marine record with two ranges, so the sides differ and the
  // labels come from the name table's list. The parity texts stay hidden here too.
  ReadFull(0, "OAK AVE", result);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ZIP", "62701"},  {"TOWN", "Springfield"}, {"(null)", "(null)"}, {"FROM", "200"},
      {"TO", "298"},     {"(null)", "(null)"},    {"FROM2", "201"},     {"TO2", "299"},
      {"ZIP2", "62702"}, {"TOWN2", "Shelbyville"}, {"KIND", "avenue"}};
  for (uint32_t n = 0; n < expected.size(); ++n) {
    EXPECT_EQ(Label(0, n), expected[n].first) << n;
    EXPECT_EQ(Text(0, n), expected[n].second) << n;
  }
  AddressRangeTexts left, right;
  uint16_t hasRanges = 0;
  // The left side takes the first range and the zip field's city, the right side the second range
  // and the linked address.
  ASSERT_TRUE(Table(0).GetAddressRangeTexts(left, right, hasRanges, false));
  EXPECT_EQ(hasRanges, 1);
  EXPECT_STREQ(left.from, "200");
  EXPECT_STREQ(left.to, "298");
  EXPECT_STREQ(left.city, "Springfield");
  EXPECT_STREQ(right.from, "201");
  EXPECT_STREQ(right.city, "Shelbyville");
  EXPECT_STREQ(right.zip, "62702");
  EXPECT_EQ(left.state, nullptr) << "no region";
}

TEST_F(AttributeTableTest, HouseNumbersOfADecodedSegment) {
  SearchResult result;
  int side = -1;
  double fraction = -1;
  ReadFull(0, "OAK AVE", result);
  // 250 lies on the even range, side 0, at (250 - 200) / 98; 201 starts the odd range, side 1.
  ASSERT_TRUE(Table(0).HouseNumberToFraction("250", side, fraction));
  EXPECT_EQ(side, 0);
  EXPECT_DOUBLE_EQ(fraction, 50.0 / 98);
  ASSERT_TRUE(Table(0).HouseNumberToFraction("201", side, fraction));
  EXPECT_EQ(side, 1);
  EXPECT_DOUBLE_EQ(fraction, 0);
  EXPECT_FALSE(Table(0).HouseNumberToFraction("300", side, fraction));
  ReadFull(0, "ELM ST", result);
  // (149 - 100) / 98 = 0.5; 149 fits although the range starts even, because its parity is mixed.
  ASSERT_TRUE(Table(0).HouseNumberToFraction("149", side, fraction));
  EXPECT_EQ(side, 2) << "equal mixed sides";
  EXPECT_DOUBLE_EQ(fraction, 0.5);
}

TEST_F(AttributeTableTest, HouseNumbersOfSimpleAddressRecords) {
  // BROADWAY runs from 100 to 198, so 149 gives 49 / 98. CANAL runs down from 200 to 100, and 150
  // is still halfway. DOCK has a single number, a span of 0, where 10 must give 0 rather than a
  // division by zero. Text that is empty or holds a letter is refused.
  struct Case {
    const char* record;
    const char* entered;
    bool ok;
    double fraction;
  } cases[] = {
      {"BROADWAY", "149", true, 0.5},  {"BROADWAY", "99", false, 0},   {"BROADWAY", "199", false, 0},
      {"BROADWAY", "12A", false, 0},   {"BROADWAY", "", false, 0},     {"BROADWAY", "100", true, 0},
      {"CANAL\x01hidden", "150", true, 0.5}, {"DOCK", "10", true, 0},  {"DOCK", "11", false, 0},
  };
  AttributeTable& simple = Table(2);
  ASSERT_EQ(simple.FromField, 0);
  ASSERT_EQ(simple.ToField, 1);
  for (const Case& c : cases) {
    SearchResult result;
    ReadFull(2, c.record, result);
    int status = -1;
    double fraction = -1;
    EXPECT_EQ(simple.HouseNumberToFraction(c.entered, status, fraction), c.ok) << c.record << " " << c.entered;
    if (!c.ok) continue;
    // These records carry one range without sides, so the status is 2, the same as for equal mixed
    // sides.
    EXPECT_EQ(status, 2);
    EXPECT_DOUBLE_EQ(fraction, c.fraction) << c.record << " " << c.entered;
  }
  AddressRangeTexts left, right;
  uint16_t hasRanges = 1;
  EXPECT_FALSE(simple.GetAddressRangeTexts(left, right, hasRanges, true)) << "no zip field";
}

TEST_F(AttributeTableTest, MarineExtrasTakeTheMarineFieldsPlace) {
  SearchResult result;
  ReadFull(1, "NORTH BASIN", result);
  AttributeTable& harbours = Table(1);
  ASSERT_EQ(MapObject::GetAttributeCount(&harbours), 3u) << "two fields, two extras in place of the marine field";
  EXPECT_EQ(Label(1, 0), "Depth");
  // Only the number is compared; what follows it in the text is left open.
  EXPECT_EQ(Text(1, 0).substr(0, 2), "12");
  EXPECT_EQ(Label(1, 1), "Name");
  EXPECT_EQ(Text(1, 1), "Pier 9");
  EXPECT_EQ(Text(1, 2), "basin");
  // KIND is the second label of the list; the lookup uses the field's stored position, 1, not its
  // shown position, 2.
  EXPECT_EQ(Label(1, 2), "KIND") << "label list by the field's own text";
  EXPECT_EQ(harbours.GetFieldValueText(3), nullptr);
  EXPECT_STREQ(MapObject::GetAttributeText(&harbours, 1), "Pier 9");
  EXPECT_STREQ(MapObject::GetAttributeText(&harbours, 2), "basin");
  EXPECT_EQ(MapObject::GetAttributeText(&harbours, 3), nullptr);
  EXPECT_EQ(harbours.CountAddressFields(), 0);
}

TEST_F(AttributeTableTest, FindsTheRecordOfAMapObjectThroughItsLinks) {
  SearchResult result;
  AttributeTable& simple = Table(2);
  ASSERT_TRUE(simple.ReadEntry(RecordIndex(2, "CANAL\x01hidden"), result, nullptr, false));
  const NameId canal = simple.LastNameId;
  uint32_t index = 0;
  // Object (11, 2) is the middle one of CANAL's three links, so the search has to look past the
  // first link.
  ASSERT_TRUE(simple.FindRecordForObject(canal, 56, 11, 2, index, 255, 255));
  EXPECT_EQ(index, RecordIndex(2, "CANAL\x01hidden"));
  EXPECT_FALSE(simple.FindRecordForObject(canal, 55, 11, 2, index, 255, 255)) << "another layer";
  // Node 11 is linked with sub-id 2 only; the pair must match as a whole.
  EXPECT_FALSE(simple.FindRecordForObject(canal, 56, 11, 3, index, 255, 255));
  ASSERT_TRUE(simple.ReadEntry(RecordIndex(2, "BROADWAY"), result, nullptr, false));
  // BROADWAY refers to its object directly, with no link records between.
  ASSERT_TRUE(simple.FindRecordForObject(simple.LastNameId, 56, 300, 4, index, 255, 255));
  EXPECT_EQ(index, RecordIndex(2, "BROADWAY"));
}

TEST_F(AttributeTableTest, NamesRefuseTheLetterIndexRecordAndStartByte248) {
  char text[42];
  AttributeTable& simple = Table(2);
  EXPECT_FALSE(simple.GetNameText(NameId{0}, text, sizeof text, true)) << "text record 1 is the letter index";
  EXPECT_FALSE(simple.GetNameText(NameId{248u << 24 | 1}, text, sizeof text, true));
  SearchResult result;
  ASSERT_TRUE(simple.ReadEntry(RecordIndex(2, "CANAL\x01hidden"), result, nullptr, false));
  ASSERT_TRUE(simple.GetNameText(simple.LastNameId, text, sizeof text, false));
  EXPECT_STREQ(text, "CANAL\x01hidden") << "the tail kept";
}

TEST_F(AttributeTableTest, ServicesOfTheSearchScreens) {
  CategoryRecord record;
  // A fill other than 0 tells cleared bytes from untouched ones: the fourth name byte is cleared
  // and the fifth keeps 0x5A.
  std::memset(record.bytes, 0x5A, sizeof record.bytes);
  ClearSearchRecord(record);
  EXPECT_EQ(record.FirstWord(), 0u);
  EXPECT_EQ(record.SecondWord(), 0u);
  EXPECT_EQ(record.bytes[8 + 155], 0);
  EXPECT_EQ(record.bytes[CategoryRecord::kNameOffset + 3], 0);
  EXPECT_EQ(record.bytes[CategoryRecord::kNameOffset + 4], 0x5A);
  EXPECT_EQ(record.Kind(), 255);
  EXPECT_EQ(LookupCategoryStyle(nullptr, 1), 65535);
  EXPECT_EQ(LookupCategoryStyle(database_->TableConfig(2), 1), 3);
  EXPECT_EQ(LookupCategoryLayer(database_->TableConfig(2), 7), 55);
  // The literals are split because a hex escape takes every hex digit after it, so \xDF followed
  // directly by e would read as one number.
  EXPECT_EQ(CompareUpperCase("stra\xDF" "e", "STRA\xDF" "E"), 0);
  EXPECT_EQ(CompareUpperCase("\xE9t\xE9", "\xC9T\xC9"), 0);
  EXPECT_EQ(CompareUpperCase("MAIN", "MAIN ST"), -1);
  EXPECT_EQ(CompareUpperCase("\xC9", "Z"), 1) << "unsigned order";
  EXPECT_EQ(CompareUpperCaseN("MAIN ST", "main", 4), 0);
  // A count beyond the shorter text is allowed; the end of that text decides, and it sorts first.
  EXPECT_EQ(CompareUpperCaseN("MAIN", "MAIN ST", 7), -1);
}

// The labels a table keeps for the map view: found by record index with
// their styles until a fifth label of their set replaces the least recently
// used one; never while the table refuses labels; gone when the table is set
// up again.
TEST(KeptLabels, AFullSetGivesUpItsLeastRecentlyUsedLabel) {
  AttributeTable table;
  constexpr uint32_t kSets = AttributeTable::kKeptLabelSets;
  static_assert(AttributeTable::kKeptLabelWays == 4);
  char text[AttributeTable::kLabelTextBytes];
  uint16_t style = 0;
  EXPECT_FALSE(table.FindKeptLabel(3, text, style));
  const std::vector<std::string> names = {"MAIN ST", "ELM ST", "OAK AVE", "PINE RD", "BIRCH LN"};
  // Record indexes that differ by a multiple of kSets share a set, so these four fill the set of
  // index 3, while index 4 goes to another one.
  for (uint32_t k = 0; k < 4; ++k) table.KeepLabel(3 + k * kSets, names[k].c_str(), uint16_t(10 + k));
  table.KeepLabel(4, "NEXT SET", 20);
  ASSERT_TRUE(table.FindKeptLabel(3, text, style));  // 3 is now the most recent of its set
  EXPECT_STREQ(text, "MAIN ST");
  table.KeepLabel(3 + 4 * kSets, names[4].c_str(), 14);
  EXPECT_FALSE(table.FindKeptLabel(3 + kSets, text, style)) << "the least recently used label stays";
  for (uint32_t k : {0u, 2u, 3u, 4u}) {
    SCOPED_TRACE(names[k]);
    ASSERT_TRUE(table.FindKeptLabel(3 + k * kSets, text, style));
    EXPECT_EQ(std::string(text), names[k]);
    EXPECT_EQ(style, 10 + k);
  }
  ASSERT_TRUE(table.FindKeptLabel(4, text, style));
  EXPECT_STREQ(text, "NEXT SET");

  // Kept again: the new text, in its old place; a text past the label's
  // size is cut; an empty label is kept as empty.
  table.KeepLabel(3, "MAIN STREET", 11);
  ASSERT_TRUE(table.FindKeptLabel(3, text, style));
  EXPECT_STREQ(text, "MAIN STREET");
  // Replacing index 3 in place must not push out another label of the full set.
  EXPECT_TRUE(table.FindKeptLabel(3 + 4 * kSets, text, style));
  const std::string longName(60, 'W');
  table.KeepLabel(5, longName.c_str(), 1);
  ASSERT_TRUE(table.FindKeptLabel(5, text, style));
  EXPECT_EQ(std::string(text), longName.substr(0, AttributeTable::kLabelTextBytes - 1));
  table.KeepLabel(6, "", 2);
  ASSERT_TRUE(table.FindKeptLabel(6, text, style));
  EXPECT_STREQ(text, "");
  // UINT32_MAX does not work as a record index: a label given under it cannot be found.
  table.KeepLabel(UINT32_MAX, "NONE", 1);
  EXPECT_FALSE(table.FindKeptLabel(UINT32_MAX, text, style));
}

TEST(KeptLabels, NoneWhileTheTableRefusesLabelsAndNoneAfterASetUp) {
  AttributeTable table;
  char text[AttributeTable::kLabelTextBytes];
  uint16_t style = 0;
  table.KeepLabel(1, "MAIN ST", 3);
  table.ResultActive = 1;  // a plain search holds the table's reading place
  EXPECT_FALSE(table.FindKeptLabel(1, text, style));
  // A label offered during the search is dropped, not stored for later, whereas label 1 from
  // before the search is found again.
  table.KeepLabel(2, "ELM ST", 3);
  table.ResultActive = 0;
  EXPECT_TRUE(table.FindKeptLabel(1, text, style));
  EXPECT_FALSE(table.FindKeptLabel(2, text, style));

  // Each way of setting up a table gets a fresh one with a label known to be kept, so the loss can
  // only come from that call. The lambdas capture nothing, which lets them convert to plain
  // function pointers.
  struct SetUp {
    const char* what;
    void (*run)(AttributeTable&);
  };
  const SetUp setUps[] = {
      {"configuration", [](AttributeTable& t) { t.SetTableConfig(nullptr); }},
      {"field layout", [](AttributeTable& t) { t.SetFieldLayout(nullptr, 0); }},
      {"help table", [](AttributeTable& t) { t.UseHelpOnly(); }},
  };
  for (const SetUp& s : setUps) {
    SCOPED_TRACE(s.what);
    AttributeTable again;
    again.KeepLabel(1, "MAIN ST", 3);
    ASSERT_TRUE(again.FindKeptLabel(1, text, style));
    s.run(again);
    EXPECT_FALSE(again.FindKeptLabel(1, text, style));
  }
}

}  // namespace
}  // namespace ostrel
