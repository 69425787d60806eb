// The name tables of a map configuration: their entries, added fields, word
// lists and search groups, the POI group entry, state lists, street names
// entered and stored, colour lists, and the tables loaded from a map set
// (a full table array, a failing entry, word-list subfiles).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mapdb/config/map/colour_list.h"
#include "mapdb/config/reader/config_reader.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/map/map_config_names.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/mapset/state_list.h"
#include "mapdb/search/street_names.h"
#include "mapdb/search/search_group_lookups.h"
#include "tests/mapdb/container_fixture.h"
#include "tests/mapdb/config/mapset/map_set_config_fixture.h"
#include "desktop/mapwrite/ini_writer.h"
#include "desktop/mapwrite/map_set_writer.h"

namespace ostrel {
namespace {

using mapwrite::IniWriter;
using mapwrite::LayerLine;
using mapwrite::MapSetWriter;

// Four layers of one map starting at global layer 10: attribute tables 1,
// 1, 1 and 2, ids 100 + local number.
class NameTableEntryTest : public ::testing::Test {
 protected:
  // Ten records stand before the map's own four, so local layer 0 is global layer 10 and a mix-up
  // of the two numberings shows at once.
  NameTableEntryTest() : layers_(14) {
    std::memset(layers_.data(), 0, sizeof(LayerRecord) * layers_.size());
    for (int i = 0; i < 4; ++i) {
      // The ids differ from both the local and the global numbers, so a test can tell LayerIds
      // (100, 101) from LayerIndexes (10, 11).
      layers_[10 + i].LayerId = uint16_t(100 + i);
      // Only local layer 3 uses attribute table 2; the entry "X 2 0 ( ) 3 ( )" needs it to fail
      // for mixing attribute tables.
      layers_[10 + i].TableIndex = i < 3 ? 1 : 2;
      layers_[10 + i].NameTableIndex = kNoNameTable;
    }
  }
  // The 10 is the map's first global layer and the 7 is the table's own number, which a successful
  // entry writes into its layers' records. The record pointer carries no length, so the size of
  // used_ is what tells how many layers the map has.
  bool Parse(NameTable& table, const std::string& entry) { return table.ParseEntry(entry, used_, layers_.data(), 10, 7); }

  std::vector<LayerRecord> layers_;
  // One flag per local layer, set when a table takes it. The flags last from one Parse to the
  // next, so a test that wants all layers free again must clear them.
  std::vector<uint8_t> used_ = std::vector<uint8_t>(4, 0);
};

// Gives the numbers 0 to n - 1 with a blank before each, so Categories(3) is " 0 1 2" and fits
// between "(" and " )".
std::string Categories(int n) {
  std::string text;
  for (int k = 0; k < n; ++k) text += " " + std::to_string(k);
  return text;
}

TEST_F(NameTableEntryTest, Entries) {
  struct Case {
    std::string entry;
    bool ok;
    std::vector<uint16_t> layers;  // global indexes
    // Counts the category numbers of all the entry's layers together: "A 2 0 (1 2) 1 (3)" has 2 +
    // 1 = 3.
    size_t pairs;
  } cases[] = {
      {"STREETS 2 0 ( 1 2 ) 1 ( )", true, {10, 11}, 2},
      {"A 2 0 (1 2) 1 (3)", true, {10, 11}, 3},
      {"EMPTY 0", true, {}, 0},
      {"NOCOUNT", true, {}, 0},
      {"X 5 0 ( ) 1 ( ) 2 ( ) 3 ( ) 0 ( )", false, {}, 0},  // more layers than the map has
      {"X -1", false, {}, 0},
      {"X 1 4 ( )", false, {}, 0},                          // beyond the map's layers
      {"X 1 -1 ( )", false, {}, 0},
      {"X 2 0 ( ) 0 ( )", false, {}, 0},                    // a layer named twice
      {"X 2 0 ( ) 3 ( )", false, {}, 0},                    // another attribute table
      {"X 1 0 1 )", false, {}, 0},                          // no '('
      {"X 1 0 ( 1 2", false, {}, 0},                        // no ')'
      {"X 1 0 ( -3 )", false, {}, 0},
      {"X 1 0 ( a )", false, {}, 0},
      {"X 2 0 ( )", false, {}, 0},                          // a layer missing
      {"X 1 0 (" + Categories(255) + " )", true, {10}, 255},
      {"X 2 0 (" + Categories(200) + " ) 1 (" + Categories(56) + " )", false, {}, 0},  // 256 pairs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.substr(0, 40));
    // Without this, layer 0 would stay taken after the first row. The records are not reset and
    // keep the 7 from earlier rows, which does no harm: the flags decide whether a layer is free.
    std::fill(used_.begin(), used_.end(), 0);
    NameTable table;
    // A value other than kNoNameTable is put in first, so that the check below can see ParseEntry
    // reset it, on failing rows too.
    table.DatabaseIndex = 3;
    EXPECT_EQ(Parse(table, c.entry), c.ok);
    // A failing row must end with no layers even when some were read before the fault, as in "X 2
    // 0 ( ) 3 ( )", where layer 0 is good and layer 3 is not.
    EXPECT_EQ(table.LayerIndexes, c.layers);
    EXPECT_EQ(table.Categories.size(), c.pairs);
    EXPECT_EQ(table.DatabaseIndex, kNoNameTable);  // the old content is freed
    if (!c.ok) {
      EXPECT_TRUE(table.Name.empty());
    }
  }
  NameTable table;
  std::fill(used_.begin(), used_.end(), 0);
  ASSERT_TRUE(Parse(table, "STREETS 2 0 ( 1 2 ) 1 ( )"));
  EXPECT_EQ(table.Name, "STREETS");
  // The ids come from the layers' records, while the entry itself names only the local numbers 0
  // and 1.
  EXPECT_EQ(table.LayerIds, (std::vector<uint16_t>{100, 101}));
  EXPECT_EQ(table.TableIndex, 1);
  EXPECT_EQ(table.Categories[0].Position, 0);
  EXPECT_EQ(table.Categories[0].Category, 1);
  EXPECT_EQ(table.Categories[1].Category, 2);
  // Local layer 1 is record 10 + 1 = 11, and it now carries the table number that Parse passed in.
  EXPECT_EQ(layers_[11].NameTableIndex, 7);
  // The layers are taken: a second entry naming one of them fails.
  NameTable second;
  EXPECT_FALSE(Parse(second, "OTHER 1 1 ( )"));
  // Local layer 2 was in no entry so far, and the failed attempt just before has not blocked it.
  EXPECT_TRUE(Parse(second, "OTHER 1 2 ( )"));

  // The entry names no layers, so it succeeds although most of them are taken, and only the
  // cutting of the 40-character name is tested.
  ASSERT_TRUE(Parse(table, std::string(40, 'N') + " 0"));
  EXPECT_EQ(table.Name, std::string(kNameTableNameLimit, 'N'));
}

TEST(NameTableTest, AddedFields) {
  struct Case {
    std::string value;
    std::vector<std::string> names;
  } cases[] = {
      {"2 !ZIP! !CITY!", {"ZIP", "CITY"}},
      {"2 !ZIP!!CITY!", {"ZIP", "CITY"}},
      {"2 !ZIP! CITY", {}},      // an entry without its '!' empties the list
      {"3 !A! !B!", {}},         // fewer names than announced
      {"1 !!", {}},
      {"0", {}},
      {"-1 !A!", {}},
      {"1 !" + std::string(40, 'F') + "!", {std::string(kNameTableNameLimit, 'F')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    NameTable table;
    // Old numbers are put in first, so the rows that expect an empty list also show that a bad
    // value does not leave the previous fields standing.
    table.AddedFields = {1, 2, 3};
    table.ParseAddedFields(c.value);
    std::vector<std::string> names;
    // The numbers depend on which names were added to the shared list by earlier rows, so the
    // comparison is made on the names they stand for.
    for (uint16_t f : table.AddedFields) names.push_back(AddedFieldNames().Items.at(f));
    EXPECT_EQ(names, c.names);
  }
  // A list of its own starts empty, which makes the numbers predictable: "A" gets 0 and "B" gets
  // 1.
  StringList list;
  EXPECT_EQ(list.Intern("A"), 0);
  EXPECT_EQ(list.Intern("B"), 1);
  // Adding a name again returns its first number and no second entry, so two tables with the same
  // field share one number.
  EXPECT_EQ(list.Intern("A"), 0);
  EXPECT_EQ(list.Find("B"), 1);
  // Names are compared with their case, and an unknown name gives -1.
  EXPECT_EQ(list.Find("b"), -1);
  list.Free();
  EXPECT_EQ(list.Count(), 0);
}

TEST(NameTableTest, WordLists) {
  struct Case {
    std::string value;
    // In line mode each line is one word, so "North East" stays whole; otherwise blanks separate
    // the words. The count in front must be met in both modes, while text after the last counted
    // word is ignored.
    bool lineMode, ok;
    std::vector<std::string> words;
  } cases[] = {
      {"3 N S E", false, true, {"N", "S", "E"}},
      {"2 N S extra", false, true, {"N", "S"}},
      {"3 N S", false, false, {}},  // announces three words, holds two
      {"0", false, false, {}},
      {"-2 N", false, false, {}},
      {"", false, false, {}},
      {"# words.lst", false, false, {}},  // a subfile name read as a list
      {"2\r\nN\r\nS\r\n", true, true, {"N", "S"}},
      {"2\nNorth East\nS", true, true, {"North East", "S"}},
      {"2\nN\n\nS\n", true, false, {}},  // an empty line before the last word
      {"1 " + std::string(70, 'W'), false, true, {std::string(kNamePartWordLimit, 'W')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    NamePartLists lists;
    // A word from before is left in the list, so the failing rows prove that Parse empties it even
    // when it finds nothing good.
    lists.Words[kTypeList] = {"old"};
    EXPECT_EQ(lists.Parse(c.value, kTypeList, c.lineMode), c.ok);
    EXPECT_EQ(lists.Words[kTypeList], c.words);
  }
  // A failing list takes the table's other lists with it.
  NameTable table;
  // LoadWordList fills lists that already exist, so they have to be created first.
  table.CreateNamePartLists();
  EXPECT_TRUE(table.LoadWordList("2 N S", kPrefixList, false));
  EXPECT_FALSE(table.LoadWordList("3 a b", kSuffixList, false));
  EXPECT_EQ(table.WordLists, nullptr);
  // Even a good value fails now, because the lists were freed by the failure and LoadWordList does
  // not create them again.
  EXPECT_FALSE(table.LoadWordList("1 St", kTypeList, false));

  NamePartLists lists;
  ASSERT_TRUE(lists.Parse("2 St Ave", kTypeList, false));
  EXPECT_STREQ(lists.GetWord(1, kTypeList), "Ave");
  // Two words have the numbers 0 and 1, so 2 is the first past the end. A word or list number out
  // of range gives null, which callers can test for.
  EXPECT_EQ(lists.GetWord(2, kTypeList), nullptr);
  EXPECT_EQ(lists.GetWord(0, 3), nullptr);
  // The type list alone is filled here, and that is enough for a true result; only after Clear
  // does it turn false.
  EXPECT_TRUE(AddressRecordHasNumbers(&lists));
  lists.Clear();
  EXPECT_FALSE(AddressRecordHasNumbers(&lists));
}

TEST(NameTableTest, SearchGroupValues) {
  struct Case {
    const char* value;
    // A blank value gives -1, which tells it apart from a value that announces no groups and gives
    // 0. When fewer numbers follow than announced, the count drops to those found: "5 1 2" gives
    // 2.
    int16_t count;
    // Reading stops at the first word that is no number, so "2 1 x 3" keeps only 1. Numbers are
    // held in 16 bits: 70000 becomes 70000 - 65536 = 4464.
    std::vector<int16_t> groups;
  } cases[] = {{"", -1, {}},           {"  ", -1, {}},     {"3 0 1 2", 3, {0, 1, 2}}, {"5 1 2", 2, {1, 2}},
               {"0 4 5", 0, {}},       {"-3 1", 0, {}},    {"2 1 x 3", 1, {1}},       {"1 70000", 1, {4464}}};
  for (const Case& c : cases) {
    SearchGroupList list;
    list.Parse(c.value);
    EXPECT_EQ(list.Count, c.count) << c.value;
    EXPECT_EQ(list.Groups, c.groups) << c.value;
    // Parse leaves the address group unset whatever the value holds.
    EXPECT_EQ(list.AddressGroup, -1);
  }
}

TEST(NameTableTest, PoiGroupEntry) {
  // The last argument is one past the final layer: 5 and 8 give layers 5, 6 and 7, so the count is
  // 3. Each layer gets the single category 0, in the same form that ParseEntry reads, and map 0 is
  // named POI_BASE instead of by number.
  EXPECT_EQ(BuildPoiGroupEntry(0, 5, 8), "POI_BASE  3 5 ( 0 ) 6 ( 0 ) 7 ( 0 ) ");
  EXPECT_EQ(BuildPoiGroupEntry(2, 0, 2), "POI_#2  2 0 ( 0 ) 1 ( 0 ) ");
  // Many POI layers make an entry longer than any configuration value.
  const std::string many = BuildPoiGroupEntry(1, 0, 900);
  // The layers take 10 x 8 + 90 x 9 + 800 x 10 = 8890 characters, since "0 ( 0 ) " has 8 and each
  // further digit adds one.
  EXPECT_GT(many.size(), 8000u);
  // The last layer is there in full, so the text was not cut at some buffer's size.
  EXPECT_EQ(many.substr(many.size() - 10), "899 ( 0 ) ");
}

TEST(StateListTest, Parse) {
  StateList list;
  // The words get codes from the first number on: AB is 1 and CD is 2, and the span runs to 5.
  list.Parse("AB CD", 1, 5);
  EXPECT_EQ(list.BuiltIn, 0);
  EXPECT_EQ(*list.Find(2), "CD");
  EXPECT_EQ(*list.Find(5), "");  // a code the text does not reach
  // Outside the span there is no entry, and Find gives null; inside it a code without a word gives
  // an empty text. Callers must tell the two apart before using the pointer.
  EXPECT_EQ(list.Find(6), nullptr);
  EXPECT_EQ(list.Find(0), nullptr);
  // This text switches the list to the built-in one, so the span 1 to 9 given here no longer holds
  // and codes up to 74 are found.
  list.Parse("AL AK CO CT DE DC FL GA HI", 1, 9);
  EXPECT_EQ(list.BuiltIn, 1);
  EXPECT_EQ(*list.Find(36), "NY");
  // The third word of the text is CO, yet code 3 is empty: the built-in numbering is used, not the
  // order of the words.
  EXPECT_EQ(*list.Find(3), "");
  EXPECT_EQ(*list.Find(60), "AS");
  EXPECT_EQ(*list.Find(74), "DNK");
  EXPECT_EQ(list.Find(75), nullptr);
  // The second word begins with a quote and leaves its code empty, but it still uses up code 1, so
  // C lands on 2.
  list.Parse("\"A \"B C", 0, 2);
  EXPECT_EQ(*list.Find(0), "\"A");  // the first token keeps its quote
  EXPECT_EQ(*list.Find(1), "");
  EXPECT_EQ(*list.Find(2), "C");
  // A last code below the first leaves no span at all, and the built-in list is taken instead.
  list.Parse("AB", 5, 4);
  EXPECT_EQ(list.Last, kBuiltInStateLast);
  // A span from map data wider than 256 codes takes the built-in list
  // rather than one text per code.
  list.Parse("AB CD", -32768, 32767);
  EXPECT_EQ(list.BuiltIn, 1);
  EXPECT_EQ(list.First, kBuiltInStateFirst);
  EXPECT_EQ(list.Last, kBuiltInStateLast);
  list.Parse("AB CD", 1, 256);
  EXPECT_EQ(list.BuiltIn, 0) << "256 codes are still the map's own";
  EXPECT_EQ(*list.Find(256), "");
  EXPECT_EQ(BuiltInStateAbbreviation(2), "AK");
  // Unlike Find, this returns an empty text and no null for a code without a built-in
  // abbreviation.
  EXPECT_EQ(BuiltInStateAbbreviation(0), "");
  EXPECT_EQ(BuiltInStateAbbreviation(75), "");
}

// Prefixes N, S, E, W, NORTH; suffixes N, S, E, W; types St, Ave, Rd.
NamePartLists StreetWords() {
  // N, S, E and W stand in both the prefix and the suffix list, so the place of a word in the name
  // must decide which it is.
  NamePartLists lists;
  lists.Words[kPrefixList] = {"N", "S", "E", "W", "NORTH"};
  lists.Words[kSuffixList] = {"N", "S", "E", "W"};
  lists.Words[kTypeList] = {"St", "Ave", "Rd"};
  return lists;
}

TEST(StreetNameTest, EnteredNamesAndTheirCompositeForms) {
  const NamePartLists lists = StreetWords();
  struct Case {
    // The composite form is the base name followed by its marked parts: 0x09 before the type, 0x10
    // before the prefix and 0x11 before the suffix. Some literals are written in two pieces
    // because a letter such as E right after "\x11" would be read as another hex digit.
    std::string entered, composite;
    bool split;
  } cases[] = {
      {"N Main St E", "Main\x09St\x10N\x11" "E", true},
      {"Main st", "Main\x09St", true},          // the list's spelling
      {"n. main", "main\x10N", true},
      {"N.Main", "N.Main", false},
      {"St", "St", false},                      // one type word alone is not split
      {"N", "N", false},
      {"N  Main", "N  Main", false},            // two blanks after the prefix
      {"Main St   ", "Main\x09St", true},
      {"north Main", "Main\x10NORTH", true},
      {"S St", "St\x10S", true},
      {"Elm Ave W", "Elm\x09" "Ave\x11W", true},
      {"Elm  Ave", "Elm\x09" "Ave", true},
      {std::string(39, 'A') + " St", std::string(39, 'A') + "\x09St", true},
      {std::string(50, 'A'), std::string(42, 'A'), false},
      {"N " + std::string(45, 'B') + " Rd", std::string(40, 'B') + "\x10N", true},  // cut before its type
  };
  // In the last row the entered name is cut to 42 characters first: "N " and 40 B's use them up,
  // so " Rd" is gone before the type is looked for. With 39 A's, " St" just fits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered);
    std::string composite;
    // The result tells whether parts were found; the composite text is filled in either case, so
    // it can be searched with regardless.
    EXPECT_EQ(BuildStreetSearchName(&lists, c.entered, composite), c.split);
    EXPECT_EQ(composite, c.composite);
    EXPECT_LE(composite.size(), kCompositeNameLimit);
  }
  std::string composite, base, rest, alternative;
  // The last three outputs are optional, and the loop above leaves them out.
  ASSERT_TRUE(BuildStreetSearchName(&lists, "N Main St E", composite, &base, &rest, &alternative));
  EXPECT_EQ(base, "Main");
  // The rest lacks only the prefix, while the base lacks prefix, type and suffix.
  EXPECT_EQ(rest, "Main St E");
  // This form leaves the type and the suffix in the text unmarked but still adds the prefix and
  // suffix parts, so E appears twice.
  EXPECT_EQ(alternative, "Main St E\x10N\x11" "E");

  // No words at all: the name as it stands.
  NamePartLists none;
  EXPECT_FALSE(BuildStreetSearchName(&none, "N Main St ", composite, &base));
  // Without words nothing is trimmed, so the trailing blank stays, where a split name loses it.
  EXPECT_EQ(composite, "N Main St ");
  EXPECT_EQ(base, "N Main St ");
  EXPECT_FALSE(BuildStreetSearchName(nullptr, "N Main", composite));
  EXPECT_EQ(composite, "N Main");
}

TEST(StreetNameTest, StoredNames) {
  struct Case {
    std::string stored, base, display;
    // Null means the stored name has no such part, which is not the same as an empty one.
    const char *type, *prefix, *suffix;
  } cases[] = {
      {"Main\x09St\x10N\x11" "E", "Main", "N Main St E", "St", "N", "E"},
      {"Main\x09St\x10N\x11" "E\x02\x11tail", "Main", "N Main St E", "St", "N", "E"},
      {"Main\x11W\x01\x09x", "Main", "Main W", nullptr, nullptr, "W"},
      {"Main", "Main", "Main", nullptr, nullptr, nullptr},
      {"A\x09" "B\x09" "C", "A\x09" "B", "A\x09" "B C", "C", nullptr, nullptr},
      {"", "", "", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    // A lower control byte, 0x01 or 0x02 in the rows, ends the name, so the "tail" after it is not
    // taken as a suffix. When a mark occurs twice the last one counts: "A\x09" "B\x09" "C" has
    // type C, and the first mark stays in the base.
    const CompositeNameParts parts = SplitCompositeName(c.stored);
    EXPECT_EQ(parts.Base, c.base);
    const std::pair<std::optional<std::string_view>, const char*> checks[] = {
        {parts.Type, c.type}, {parts.Prefix, c.prefix}, {parts.Suffix, c.suffix}};
    for (const auto& [part, expected] : checks) {
      // This has to stop the test on a mismatch, because the next step reads the part's value.
      ASSERT_EQ(part.has_value(), expected != nullptr);
      if (expected != nullptr) {
        EXPECT_EQ(*part, expected);
      }
    }
    std::string display;
    // The return value says whether the name had a part at all; the display text puts the parts
    // back in spoken order, prefix, base, type, suffix.
    EXPECT_EQ(FormatCompositeName(c.stored, display), c.type || c.prefix || c.suffix);
    EXPECT_EQ(display, c.display);
  }
  std::string display;
  // The type's mark stands after 50 characters, past the 42 that are read, so the type is lost
  // along with the end of the base.
  FormatCompositeName(std::string(50, 'L') + "\x09St", display);
  EXPECT_EQ(display, std::string(42, 'L'));  // at most 42 characters of a stored name are read
}

class ColourListTest : public ContainerFixture {
 protected:
  // Takes the keys through a real container and ConfigReader instead of handing text to the list,
  // so missing and empty keys behave as they do in a map set.
  void Load(const std::vector<std::pair<std::string, std::string>>& keys, const std::string& key, bool noColour,
            ColourList& list) {
    IniWriter ini;
    ini.Section("COLORS4BITS");
    for (const auto& [name, value] : keys) ini.Key(name, value);
    // The tests call Load once per row, and the container from the row before has to leave place 0
    // first.
    CloseMapContainers();
    EXPECT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("c.ini", ini.Text()).Bytes()));
    ConfigReader reader;
    EXPECT_TRUE(reader.Open("c.ini"));
    // The reader ends with this function while the tests go on using the list, so the list must
    // hold its own entries.
    list.Load(&reader, "COLORS4BITS", key, noColour);
  }
};

TEST_F(ColourListTest, Lists) {
  struct Entry {
    uint32_t index;
    // A style is a name or a number held in 16 bits, so 70000 comes out as 4464.
    uint16_t style;
    uint8_t colour;
  };
  struct Case {
    // A list may go on in L1, L2 and so on. A missing key ends it, and so does an empty one: with
    // L1 empty, L2 is not read.
    std::vector<std::pair<std::string, std::string>> keys;
    // When set, the entries are only attribute and style with no colour word, and each expected
    // colour is 3.
    bool noColour;
    // The span runs from the lowest to the highest attribute given; an empty list has
    // kEmptyColourList and 0 instead.
    uint16_t first, last;
    // An attribute inside the span that the text does not give still has an entry, marked with
    // style 0xFFFF and colour 0xFF: 6 in "2 5 RED SOLID_FILL 7 BLUE 3".
    std::vector<Entry> entries;
  } cases[] = {
      {{{"L", "2 5 RED SOLID_FILL 7 BLUE 3"}}, false, 5, 7,
       {{5, ParseStyleName("SOLID_FILL"), 7}, {6, 0xFFFF, 0xFF}, {7, 3, 4}}},
      {{{"L", "1 4 AIRPORTS"}}, true, 4, 4, {{4, ParseStyleName("AIRPORTS"), 3}}},
      {{{"L", "1 2 GREEN DOT_FILL"}, {"L1", "1 3 RED 5"}, {"L3", "1 9 RED 5"}}, false, 2, 3,
       {{2, ParseStyleName("DOT_FILL"), 5}, {3, 5, 7}}},  // L2 missing: L3 is not read
      {{{"L", "1 2 GREEN 1"}, {"L1", ""}, {"L2", "1 3 RED 5"}}, false, 2, 2, {{2, 1, 5}}},
      {{{"L", "1 1024 RED 4"}}, false, kEmptyColourList, 0, {}},
      {{{"L", "1 -1 RED 4"}}, false, kEmptyColourList, 0, {}},
      {{{"L", "3 -1 0 7 5 9"}}, true, 0, 5, {{0, 7, 3}, {3, 0xFFFF, 0xFF}, {5, 9, 3}}},  // -1 is skipped alone
      {{{"L", "9 8 BLUE 2"}}, false, 8, 8, {{8, 2, 4}}},  // the count is beyond the entries
      {{{"L", "1 6 NOCOLOUR 2"}}, false, 6, 6, {{6, 2, 0}}},
      {{{"L", "1 1023 BLUE 70000"}}, false, 1023, 1023, {{1023, 70000 & 0xFFFF, 4}}},
      {{}, false, kEmptyColourList, 0, {}},
  };
  for (const Case& c : cases) {
    // The last row has no keys, so keys[0] may only be read after the empty check.
    SCOPED_TRACE(c.keys.empty() ? "(none)" : c.keys[0].second);
    ColourList list;
    Load(c.keys, "L", c.noColour, list);
    EXPECT_EQ(list.First, c.first);
    EXPECT_EQ(list.Last, c.last);
    EXPECT_EQ(list.Empty(), c.entries.empty());
    for (const Entry& e : c.entries) {
      const ColourEntry* entry = list.Entry(e.index);
      ASSERT_NE(entry, nullptr) << e.index;
      EXPECT_EQ(entry->Style, e.style) << e.index;
      EXPECT_EQ(entry->Colour, e.colour) << e.index;
    }
  }
  ColourList list;
  Load({{"L", "2 5 RED SOLID_FILL 7 BLUE 3"}}, "L", false, list);
  uint16_t style = 0;
  uint8_t colour = 0;
  // Lookup succeeds only for an attribute that was really given. Entry would return the filler
  // entry for 6, so a caller using Entry has to check for the marks itself.
  EXPECT_TRUE(list.Lookup(7, style, colour));
  EXPECT_EQ(colour, 4);
  EXPECT_FALSE(list.Lookup(6, style, colour));  // given no entry
  EXPECT_FALSE(list.Lookup(8, style, colour));
  EXPECT_EQ(list.Entry(4), nullptr);
  list.Free();
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.First, kEmptyColourList);
}

class NameTableLoadTest : public ContainerFixture {};

// The map set's array holds one table per layer: entries of no layers can
// fill it before every layer has its table.
TEST_F(NameTableLoadTest, FullTableArrayFailsTheEntry) {
  MapSetWriter set;
  IniWriter& base = set.File("lay_info.ini");
  // Two layers give the map set room for two name tables.
  base.Section("LAYERS").Key("NUMBER", 2).Key("0", LayerLine("A", "a", 0)).Key("1", LayerLine("B", "b", 0));
  // None of the three entries takes a layer, so each is valid by itself; ONE and TWO fill the
  // array and THREE finds no place.
  base.Section("GROUPS").Key("NUMBER", 3).Key("0", "ONE 0").Key("1", "TWO 0").Key("2", "THREE 0");
  ASSERT_TRUE(AttachBytes(0, set.Bytes(false)));
  LoadedMapSetConfig s;
  s.Run();
  EXPECT_FALSE(s.groupsLoaded);
  EXPECT_EQ(s.tableCount, 2);
  // The tables read before the failure are kept and still counted.
  EXPECT_EQ(s.tables[1].Name, "TWO");
}

// A failing entry ends the map's tables: it stays counted, the map gets no
// POI or per-layer tables and the later maps get none.
TEST_F(NameTableLoadTest, FailingEntryEndsTheTables) {
  MapSetWriter set = mapwrite::StandardMapSet();
  // The new entry names local layer 2 twice, which ParseEntry refuses. The first table, at key
  // "0", is left as it was and loads.
  for (mapwrite::IniSection& section : set.File("lay_info.ini").MutableSections())
    for (auto& [key, value] : section.keys)
      if (section.name == "GROUPS" && key == "1") value = "CITIES 2 2 ( 5 ) 2 ( )";
  ASSERT_TRUE(AttachBytes(0, set.Bytes(false)));
  LoadedMapSetConfig s;
  s.Run();
  EXPECT_FALSE(s.groupsLoaded);
  EXPECT_EQ(s.tableCount, 2);
  // The count includes STREETS and the failed entry, whose table is emptied, so code that walks a
  // map's tables can meet one without name or layers.
  EXPECT_EQ(s.config->Maps[0]->GroupCount, 2);
  EXPECT_EQ(s.config->Maps[1]->GroupCount, 0);
  EXPECT_TRUE(s.tables[1].Name.empty());
  EXPECT_TRUE(s.tables[1].LayerIndexes.empty());
}

// Word-list subfiles: missing, damaged or oversized.
TEST_F(NameTableLoadTest, WordListSubfiles) {
  struct Case {
    // A value starting with "#" names a subfile to read the words from. "#prefix.lst" without the
    // blank is therefore looked up as "refix.lst", which the set does not hold.
    const char* value;
    // One row passes the length 11, since its text holds a zero byte at which a plain literal
    // would end. In the oversized rows the cut matters only when counted words lie behind it: S
    // and N are lost in one, and only surplus text in the other.
    std::string file;  // empty: none
    bool lists;
    size_t prefixes;
  } cases[] = {
      {"# prefix.lst", "2\r\nN\r\nS\r\n", true, 2},
      {"# missing.lst", "", false, 0},
      {"# prefix.lst", "3\r\nN\r\n", false, 0},
      {"# prefix.lst", "0\r\n", false, 0},
      {"# prefix.lst", std::string("2\r\nN\0X\r\nS\r\n", 11), true, 2},
      {"#", "", false, 0},
      {"#prefix.lst", "2\r\nN\r\nS\r\n", false, 0},  // the name starts two characters after '#'
      {"# prefix.lst", "3\n" + std::string(70000, 'W') + "\nS\nN\n", false, 0},  // cut at 64 KiB
      {"# prefix.lst", "2\nN\nS\n" + std::string(70000, 'W'), true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value + std::string(" ") + c.file.substr(0, 12));
    MapSetWriter set = mapwrite::StandardMapSet();
    // The standard set may bring its own prefix.lst, which would hide the rows meant to have none.
    set.Remove("prefix.lst");
    if (!c.file.empty()) set.Plain("prefix.lst", c.file);
    for (mapwrite::IniSection& section : set.File("lay_info.ini").MutableSections())
      for (auto& [key, value] : section.keys)
        if (key == "0_PREFIXES") value = c.value;
    CloseMapContainers();
    ASSERT_TRUE(AttachBytes(0, set.Bytes(false)));
    LoadedMapSetConfig s;
    s.Run();
    // A bad word list does not fail the groups: the table stays, only without its word lists.
    EXPECT_TRUE(s.groupsLoaded);
    const NameTable& streets = s.tables[0];
    // The pointer is null after a failed list, so this must stop the test before the count is read
    // through it.
    ASSERT_EQ(streets.WordLists != nullptr, c.lists);
    if (c.lists) {
      EXPECT_EQ(streets.WordLists->Count(kPrefixList), c.prefixes);
    }
  }
  std::string text;
  CloseMapContainers();
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("big.lst", std::string(70000, 'x')).Bytes()));
  ASSERT_TRUE(ReadWordListFile("big.lst", text));
  EXPECT_EQ(text.size(), kWordListFileLimit);
  // The text still holds the big file from the read before, so the check after this shows that a
  // failed read clears it.
  EXPECT_FALSE(ReadWordListFile("none.lst", text));
  EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace ostrel
