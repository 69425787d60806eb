// The map-object accessors, the name compares, the initial-letter steps
// and the search-group lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/mapset/state_list.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/search/record_search.h"
#include "mapdb/search/map_object.h"
#include "mapdb/search/name_compare.h"
#include "mapdb/search/search_group_lookups.h"
#include "tests/mapdb/search/attribute_db_fixture.h"
#include "desktop/mapwrite/address_table_writer.h"
#include "desktop/mapwrite/plain_table_writer.h"
#include "desktop/mapwrite/record_stream_writer.h"

namespace ostrel::map_object_test {
namespace {

TEST(NameCompareTest, FoldsCaseAndComparesUnsigned) {
  struct Case {
    const char* a;
    const char* b;
    int whole;
  } cases[] = {
      {"abc", "ABD", -1},
      {"Road", "ROAD", 0},
      {"ROAD", "Roa", 1},
      {"", "", 0},
      {"A", "", 1},
      // Map names fold by code page 1252: accented small letters match
      // their capitals, and bytes above 0x7F sort after ASCII.
      {"\xE9t\xE9", "\xC9T\xC9", 0},
      {"\xC9", "Z", 1},
      {"\x80", "\x7F", 1},
      {"\x9E", "\x8E", 1},  // z-caron stays as it is
  };
  // Each pair is compared both ways round. The results are exactly -1, 0 or 1 and not a byte
  // difference: 0xC9 against Z gives 1, though the bytes lie 111 apart.
  for (const Case& c : cases) {
    EXPECT_EQ(CompareUpperCase(c.a, c.b), c.whole) << c.a << " / " << c.b;
    EXPECT_EQ(CompareUpperCase(c.b, c.a), -c.whole) << c.b << " / " << c.a;
  }
  EXPECT_EQ(CompareUpperCaseN("ROADS", "road", 4), 0);
  // The fifth position sets S against the end of "road", and the shorter text sorts first. With a
  // limit of 4 the two are equal.
  EXPECT_EQ(CompareUpperCaseN("ROADS", "road", 5), 1);
  EXPECT_EQ(CompareUpperCaseN("abc", "xyz", 0), 0);
  EXPECT_EQ(CompareUpperCaseN("abc", "ABD", 2), 0);
  EXPECT_EQ(CompareUpperCaseN("abc", "ABD", 32767), -1);
  // The view is given its length of 4 because one made from the bare literal would already stop at
  // the zero, and the X behind it would not be tested.
  EXPECT_EQ(CompareUpperCase(std::string_view("AB\0X", 4), "ab"), 0) << "a text ends at its zero byte";
}

// The ring runs from the blank (0x20) to Z (0x5A). Small ASCII letters are folded before the step,
// and direction 0 does nothing but fold. Codes outside the ring enter it at an end: '[' goes
// forward to the blank, while 0x05 and 0xE9 go back to Z.
TEST(NameCompareTest, NextInitialLetterCycles) {
  struct Case {
    char c;
    int direction;
    char next;
  } cases[] = {
      {'z', 1, ' '}, {'Z', 1, ' '}, {' ', -1, 'Z'}, {'\x05', -1, 'Z'}, {'a', 0, 'A'}, {'a', 1, 'B'},
      {'b', -1, 'A'}, {'A', -1, '@'}, {' ', 1, '!'}, {'9', 1, ':'}, {'0', -1, '/'}, {'[', 1, ' '},
      {'!', -1, ' '}, {'\xE9', -1, 'Z'}, {'\xE9', 0, '\xE9'},
  };
  for (const Case& c : cases) EXPECT_EQ(NextInitialLetter(c.c, c.direction), c.next) << int(c.c) << " " << c.direction;
  // Forward from a blank runs through punctuation and digits to Z and back.
  char c = ' ';
  int steps = 0;
  // The full ring is 90 - 32 + 1 = 59 steps. The limit of 1000 turns a ring that never returns to
  // the blank into a failed count instead of an endless loop.
  do {
    c = NextInitialLetter(c, 1);
    ++steps;
  } while (c != ' ' && steps < 1000);
  EXPECT_EQ(steps, 'Z' - ' ' + 1);
}

TEST(SearchGroupLookupTest, LayerOfAClassAndHouseNumberWords) {
  NameTable group;
  group.LayerIds = {40, 41, 42};
  group.LayerIndexes = {7, 8, 9};
  group.Categories = {{2, 10}, {1, 11}, {5, 12}};
  struct Case {
    uint32_t objectClass;
    uint16_t layer;
  } cases[] = {{0, 42}, {1, 41}, {2, 40}, {3, 40}, {255, 40}, {1000, 40}};
  // Class 0 gives the last layer id, class 1 the middle one, and the larger classes tried here the
  // first. The answers come from LayerIds; the values in LayerIndexes are not returned.
  for (const Case& c : cases) EXPECT_EQ(LookupIndexedEntry(group, c.objectClass), c.layer) << c.objectClass;
  NameTable empty;
  // An empty table answers 65535, the largest 16-bit value, so a caller has to test for it before
  // using the result as a layer.
  EXPECT_EQ(LookupIndexedEntry(empty, 0), 65535);

  NamePartLists words;
  EXPECT_FALSE(AddressRecordHasNumbers(nullptr));
  EXPECT_FALSE(AddressRecordHasNumbers(&words));
  for (int list : {kPrefixList, kSuffixList, kTypeList}) {
    // Clearing first leaves one filled list per pass, which shows that a single word in any of the
    // three lists is enough.
    words.Clear();
    words.Words[list] = {"N"};
    EXPECT_TRUE(AddressRecordHasNumbers(&words)) << list;
  }
}

// The search cursor: ranges are its category entries, their categories
// the subentries, each with a list of attribute descriptors.
TEST(MapObjectTest, SearchCursorEntriesAndDescriptors) {
  AttributeTable table;
  RecordSearch cursor(&table);
  cursor.Ranges.resize(2);
  cursor.Ranges[0].categories.resize(3);
  // The part number counts from 1 and wraps at 256, so the index is (n - 1) modulo 256: 1 gives 0,
  // 0 and 256 give 255, and 257 gives 0 again. A full set of 256 categories is needed to see the
  // wrap.
  cursor.Ranges[1].categories.resize(256);
  cursor.PartDescriptors.resize(4);
  for (size_t i = 0; i < 4; ++i) cursor.PartDescriptors[i].bytes[0] = uint8_t('a' + i);
  // The parts are indexes into PartDescriptors, so attribute 0 leads to descriptor 3, marked 'd',
  // and attribute 1 to descriptor 1, marked 'b'. The 9 lies past the four descriptors and must
  // give null.
  cursor.Ranges[0].categories[1].parts = {3, 1, 9};

  const SearchRange& small = cursor.Ranges[0];
  EXPECT_EQ(MapObject::GetAddressPart(small, 1), &small.categories[0]);
  EXPECT_EQ(MapObject::GetAddressPart(small, 3), &small.categories[2]);
  EXPECT_EQ(MapObject::GetAddressPart(small, 4), nullptr) << "beyond the count";
  EXPECT_EQ(MapObject::GetAddressPart(small, 0), nullptr) << "0 is the 256th";
  const SearchRange& full = cursor.Ranges[1];
  EXPECT_EQ(MapObject::GetAddressPart(full, 0), &full.categories[255]);
  EXPECT_EQ(MapObject::GetAddressPart(full, 256), &full.categories[255]);
  EXPECT_EQ(MapObject::GetAddressPart(full, 257), &full.categories[0]);

  EXPECT_EQ(MapObject::GetAttributeValue(&cursor, 0), nullptr) << "nothing selected";
  cursor.SelectedRange = 0;
  cursor.SelectedCategory = 1;
  ASSERT_NE(MapObject::GetAttributeValue(&cursor, 0), nullptr);
  EXPECT_EQ(MapObject::GetAttributeValue(&cursor, 0)->bytes[0], 'd');
  EXPECT_EQ(MapObject::GetAttributeValue(&cursor, 1)->bytes[0], 'b');
  EXPECT_EQ(MapObject::GetAttributeValue(&cursor, 2), nullptr) << "a descriptor the cursor does not hold";
  EXPECT_EQ(MapObject::GetAttributeValue(&cursor, 3), nullptr) << "beyond the attribute count";
  cursor.SelectedCategory = 3;
  EXPECT_EQ(MapObject::GetAttributeValue(&cursor, 0), nullptr) << "subentry beyond the count";
  // The category goes back to 0, which would be valid, so that the range alone is out of bounds.
  cursor.SelectedRange = 2;
  cursor.SelectedCategory = 0;
  EXPECT_EQ(MapObject::GetAttributeValue(&cursor, 0), nullptr) << "category beyond the count";
  EXPECT_EQ(MapObject::GetAttributeValue(nullptr, 0), nullptr);
}

TEST(MapObjectTest, SearchCursorResultTexts) {
  AttributeTable table;
  table.Search = std::make_unique<RecordSearch>(&table);
  // There are three rows but PartTextCount is 2, so index 2 below must be refused by the count
  // even though its row exists.
  table.Search->PartTexts.resize(3);
  std::strcpy(table.Search->PartTexts[0].data(), "Phone");
  std::strcpy(table.Search->PartTexts[1].data(), "Hours");
  table.Search->PartTextCount = 2;
  EXPECT_EQ(MapObject::GetAttributeCount(&table), 2u);
  EXPECT_STREQ(MapObject::GetAttributeText(&table, 1), "Hours");
  EXPECT_EQ(MapObject::GetAttributeText(&table, 2), nullptr);
  uint32_t n = 1;
  EXPECT_FALSE(MapObject::ResolveExtraAttributeIndex(&table, n));
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(MapObject::GetAttributeCount(nullptr), 0u);
  EXPECT_EQ(MapObject::GetAttributeText(nullptr, 0), nullptr);
}

constexpr int16_t kU = mapwrite::PlainTableWriter::kUnsigned;

// A plain table with a zip field, a text, a marine field and another text:
// its texts are zip code, city, text, marine (empty), text; the marine
// field's two extras take the marine field's place (the range block at
// 1 address text + field 2 = text 3). A table without the marine object
// shows its texts as they are.
class MapObjectTableTest : public testing::AttributeDbFixture {
 protected:
  MapObjectTableTest() : w_("mobj") {
    // Both table references are used again after more tables and positions have been added, so
    // this setup relies on the writer keeping its tables in place.
    auto& ranged = w_.AddPlainTable({{'l', 4, kU}, {'c', 8}, {'l', 4, kU}, {'c', 8}});
    auto& plain = w_.AddPlainTable({{'c', 8}, {'c', 8}});
    mapwrite::AddressTableWriter& zip = w_.AddZipPosition(false);
    const uint32_t city = zip.AddAddress(99501, zip.AddName("Anchorage"));
    mapwrite::RecordStreamWriter& marine = w_.AddMarinePosition();
    marine.AddField("Depth", 0x8100);
    marine.AddField("Name", 0x1400);
    const uint32_t pier = marine.AddText("Pier 9");
    // The first extra is the single byte 12, which is shown as "12". The second holds the
    // big-endian reference that AddText returned, not the text itself.
    const uint32_t extras = marine.AddRecord({{0, std::string(1, char(12))}, {1, mapwrite::Be32(pier)}});
    // Both calls name table 0 and then the field: field 0 holds the zip reference and field 2 the
    // marine one. The values of the HARBOUR record must keep this order.
    w_.UseZip(0, 0);
    w_.UseMarine(0, 2);
    ranged.AddRecord("HARBOUR", 10, 1, 0,
                     {mapwrite::PlainTableWriter::U32(city), "first", mapwrite::PlainTableWriter::U32(extras), "last"});
    plain.AddRecord("PLAIN", 11, 1, 0, {"one", "two"});
    AddDatabase(w_);
    AddLayer(50, 0, 0);
    AddLayer(51, 1, 0);
    AddNameTable(0, 0, {0});
    AddNameTable(1, 0, {1});
    EXPECT_TRUE(Build());
  }

  mapwrite::AttributeDbWriter w_;
};

TEST_F(MapObjectTableTest, RangeTextsTakeTheAddressFieldsPlace) {
  AttributeTable& ranged = Table(0);
  SearchResult result;
  // The entry has to be read first, since the counts and texts below belong to the record last
  // read.
  ASSERT_TRUE(ranged.ReadEntry(0, result, nullptr, true));
  ASSERT_EQ(ranged.FieldCount, 5u);
  ASSERT_EQ(ranged.RangeTextCount(), 2u);
  // The zip field yields two texts, so the four fields make five. The two extras replace the
  // marine text: 5 - 1 + 2 = 6.
  ASSERT_EQ(MapObject::GetAttributeCount(&ranged), 6u);
  struct Case {
    uint32_t n;
    const char* text;
    bool inBlock;
    uint32_t mapped;
  } cases[] = {
      {0, "99501", false, 0}, {1, "Anchorage", false, 1}, {2, "first", false, 2},
      {3, "12", true, 0},     {4, "Pier 9", true, 1},     {5, "last", false, 4},
      {6, nullptr, false, 5},
  };
  // Texts before the block keep their number, those inside it count from 0, and those after it
  // lose the two extras and regain the marine text: 5 becomes 5 - 2 + 1 = 4. Number 6 becomes 5,
  // which is past the last text, so its text is null.
  for (const Case& c : cases) {
    const char* text = MapObject::GetAttributeText(&ranged, c.n);
    // The null case stands apart because strlen must not be given a null pointer. The other texts
    // are compared by their beginning, so anything after the expected characters is accepted.
    if (c.text == nullptr)
      EXPECT_EQ(text, nullptr) << c.n;
    else
      EXPECT_EQ(std::string(text ? text : "(null)").substr(0, std::strlen(c.text)), c.text) << c.n;
    // The call rewrites its argument, so it works on a copy and the case stays as it was.
    uint32_t n = c.n;
    EXPECT_EQ(MapObject::ResolveExtraAttributeIndex(&ranged, n), c.inBlock) << c.n;
    EXPECT_EQ(n, c.mapped) << c.n;
  }
  EXPECT_STREQ(ranged.GetFieldValueText(4), "Pier 9") << "the map database's shown texts agree";
  EXPECT_STREQ(ranged.GetFieldLabel(3), "Depth");

  AttributeTable& plain = Table(1);
  ASSERT_TRUE(plain.ReadEntry(0, result, nullptr, true));
  EXPECT_EQ(MapObject::GetAttributeCount(&plain), 2u);
  EXPECT_STREQ(MapObject::GetAttributeText(&plain, 1), "two");
  EXPECT_EQ(MapObject::GetAttributeText(&plain, 2), nullptr);
  uint32_t n = 1;
  // Without a marine field there is no block to map into, so the answer is false and the number
  // stays the same.
  EXPECT_FALSE(MapObject::ResolveExtraAttributeIndex(&plain, n));
  EXPECT_EQ(n, 1u);
}

}  // namespace
}  // namespace ostrel::map_object_test
