// The map set writer's limits: at each edge the set is written (as text
// and as binary configuration files) and the program's map-set loader
// reads the name, the line or the word back whole; one past, the checked
// form refuses and names the limit, the value and the file, where the
// loader would cut the value or leave the map out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/mapdb/config/mapset/map_set_config_fixture.h"

namespace ostrel::map_set_limits_test {
namespace {

using mapwrite::IniSection;
using mapwrite::IniWriter;
using mapwrite::LayerLine;
using mapwrite::MapSetWriter;

// Sets a key of a file's section, adding the key (or the section) when the
// file has none.
void SetKeyOf(MapSetWriter& set, const std::string& file, const std::string& section, const std::string& key,
              const std::string& value) {
  // The reference points at the model the set itself holds, so the edits below change what a later
  // Write or Bytes puts out.
  IniWriter& model = set.File(file);
  for (IniSection& s : model.MutableSections()) {
    // Only the first section of this name is edited; if a file repeated a section, the later one
    // would keep its old value.
    if (s.name != section) continue;
    for (auto& [name, text] : s.keys) {
      if (name == key) {
        // The value is replaced where it stands, so the key keeps its place in the section and
        // never appears twice.
        text = value;
        return;
      }
    }
    s.keys.emplace_back(key, value);
    return;
  }
  // Reached only when no section matched, so the new section holds just this one key.
  model.Section(section).Key(key, value);
}

// The fixture set, with a database name the engine opens and each POI
// category given once.
MapSetWriter Standard() {
  // Each call builds a new set, so a test can edit its copy without touching another's.
  MapSetWriter set = mapwrite::StandardMapSet();
  // "detdb" has 5 characters, within the 7 a database name may have. The "database name" row below
  // also expects it as the second name in "basedb7;detdb", so changing it here breaks that row.
  SetKeyOf(set, "detail.ini", "LAYERS", "DB_NAME", "detdb");
  // The leading 3 counts the pairs: 10 MARINA, 11 FUEL and 20 Marina. An icon may serve two
  // categories, but a category given twice is refused.
  SetKeyOf(set, "poi.ini", "LAYERS", "POI_CAT2ICON", "3 10 MARINA 11 FUEL 20 Marina");
  return set;
}

// Gives the numbers 1 to n with a blank before each, so Categories(3) is " 1 2 3". The text can
// follow a "(" directly, and the caller adds " )" to close the list.
std::string Categories(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += " " + std::to_string(i + 1);
  return out;
}

// One row is one edit of the standard set. A row at the edge fills read and expected; a row one
// past leaves read null, which is fine because the loop never calls it once a refusal is given.
struct Edge {
  const char* limit;
  std::function<void(MapSetWriter&)> edit;
  // At the edge: what the loader reads back, and what it must be.
  std::function<std::string(const LoadedMapSetConfig&)> read;
  std::string expected;
  // This also decides which way a row is tested: null means the write must succeed and load back,
  // anything else means it must fail with this text.
  const char* refusal;  // one past: a text of the refusal
};

class MapSetLimits : public MapSetConfigFixture {};

// The unedited set has to pass first, since every row of the next test starts from it and a
// refusal there must come from the row's own edit.
TEST_F(MapSetLimits, TheFixtureSetKeepsEveryLimit) {
  for (bool binary : {false, true}) {
    const auto written = Standard().Write(binary);
    ASSERT_TRUE(written.Ok()) << written.Error();
    // The checked form may refuse a set but must not alter it: what it writes is byte for byte
    // what the plain form gives for an equal set.
    EXPECT_EQ(written.Value(), Standard().Bytes(binary));
    // The form that writes several containers is held to the same rule, with the same arguments
    // given to both calls.
    const auto split = Standard().WriteContainers(binary, 3);
    ASSERT_TRUE(split.Ok()) << split.Error();
    EXPECT_EQ(split.Value(), Standard().Containers(binary, 3));
  }
  // "detaildb" has 8 characters, one past the limit. This is the refusal that the shorter name set
  // in Standard avoids.
  MapSetWriter longName = Standard();
  SetKeyOf(longName, "detail.ini", "LAYERS", "DB_NAME", "detaildb");
  const auto base = longName.Write(false);
  EXPECT_NE(base.Error().find("the database name \"detaildb\" has 8 characters; it takes at most 7 in detail.ini"),
            std::string::npos)
      << base.Error();
}

TEST_F(MapSetLimits, EachLimitIsReadWholeAtItsEdgeAndRefusedOnePast) {
  // Each string is exactly as long as its limit allows, and adding "X" makes it one too long. The
  // rows' edits capture these strings by reference, so they must be declared outside the table and
  // outlive it.
  const std::string n29(29, 'L'), n18(18, 'M'), n23(23, 'C'), w63(63, 'W');
  // Most limits have a row at the edge and one past it; some, such as the layer count and the
  // notice line key, have only refusals. In the add_maps.cfg line rows, "1 detail.ini" is 12
  // characters, so 1988 blanks make exactly 2000 bytes and 1989 make 2001.
  const Edge edges[] = {
      {"layer name", [&](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "LAYERS", "0", LayerLine(n29, "hwy", 2)); },
       [](const LoadedMapSetConfig& c) { return std::string(c.layers[0].Name); }, n29, nullptr},
      {"layer name",
       [&](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "LAYERS", "0", LayerLine(n29 + "X", "hwy", 2)); }, nullptr,
       "", "layer 0's name \"LLLLLLLLLLLLLLLLLLLLLLLLLLLLLX\" has 30 characters; it takes at most 29 in lay_info.ini"},
      {"layer file", [](MapSetWriter& s) { SetKeyOf(s, "poi.ini", "LAYERS", "1", LayerLine("Food", "abcdefgh", 4)); },
       [](const LoadedMapSetConfig& c) { return std::to_string(c.layersLoaded); }, "1", nullptr},
      {"layer file", [](MapSetWriter& s) { SetKeyOf(s, "poi.ini", "LAYERS", "1", LayerLine("Food", "abcdefghi", 4)); },
       nullptr, "",
       "layer 1's file word \"abcdefghi\" is not a subfile name of 1 to 8 characters without a dot in poi.ini"},
      {"layer file", [](MapSetWriter& s) { SetKeyOf(s, "poi.ini", "LAYERS", "1", LayerLine("Food", "fo.od", 4)); },
       nullptr, "", "layer 1's file word \"fo.od\""},
      {"zoom number",
       [](MapSetWriter& s) {
         // The last argument moves the layer's zoom numbers: 8 brings the highest to 17, the last
         // level there is, and the loader must give it back in LineLast[4].
         SetKeyOf(s, "lay_info.ini", "LAYERS", "1", LayerLine("Streets", "streets", 2, "", "", 8));
       },
       [](const LoadedMapSetConfig& c) { return std::to_string(c.layers[1].LineLast[4]); }, "17", nullptr},
      {"zoom number",
       [](MapSetWriter& s) {
         // With 9 the same number becomes 18, the first that is no zoom level, as the levels run
         // from 0 to 17.
         SetKeyOf(s, "lay_info.ini", "LAYERS", "1", LayerLine("Streets", "streets", 2, "", "", 9));
       },
       nullptr, "", "layer 1's zoom number 18 is not one of the 18 zoom levels (0 to 17) in lay_info.ini"},
      {"layer count", [](MapSetWriter& s) { SetKeyOf(s, "detail.ini", "LAYERS", "NUMBER", "4"); }, nullptr, "",
       "LAYERS/NUMBER counts 4 layers in detail.ini but layer 3 has no name and file"},
      {"map name", [&](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "MAP_INFO", "MAP_NAME", n18); },
       [](const LoadedMapSetConfig& c) { return std::string(c.groups[0].Name); }, n18, nullptr},
      {"map name", [&](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "MAP_INFO", "MAP_NAME", n18 + "X"); }, nullptr,
       "", "MAP_NAME \"MMMMMMMMMMMMMMMMMMX\" has 19 characters; it takes at most 18 in lay_info.ini"},
      {"version", [](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "MAP_INFO", "VERSION", "1.234567"); },
       [](const LoadedMapSetConfig& c) { return std::string(c.groups[0].VersionText); }, "1.234567", nullptr},
      {"version", [](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "MAP_INFO", "VERSION", "1.2345678"); }, nullptr, "",
       "VERSION \"1.2345678\" has 9 characters; it takes at most 8"},
      {"map id", [](MapSetWriter& s) { SetKeyOf(s, "detail.ini", "MAP_INFO", "MAP_ID", "DETAIL01"); },
       [](const LoadedMapSetConfig& c) { return std::string(c.groups[1].MapId); }, "DETAIL01", nullptr},
      {"map id", [](MapSetWriter& s) { SetKeyOf(s, "detail.ini", "MAP_INFO", "MAP_ID", "DETAIL012"); }, nullptr, "",
       "MAP_ID \"DETAIL012\" has 9 characters; it takes at most 8 in detail.ini"},
      {"notice line", [&](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "COPYRIGHT", "1", n23); },
       [](const LoadedMapSetConfig& c) { return std::string(c.groups[0].Notices[0]); }, n23, nullptr},
      {"notice line", [&](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "COPYRIGHT", "1", n23 + "X"); }, nullptr, "",
       "notice line 1 \"CCCCCCCCCCCCCCCCCCCCCCCX\" has 24 characters; it takes at most 23"},
      {"notice lines", [](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "COPYRIGHT", "10", "Tenth"); }, nullptr, "",
       "notice line key \"10\" is not 1 to 9"},
      {"database name", [](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "LAYERS", "DB_NAME", "basedb7"); },
       [](const LoadedMapSetConfig& c) { return c.sources.Names; }, "basedb7;detdb", nullptr},
      {"database name", [](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "LAYERS", "DB_NAME", "basedb78"); }, nullptr,
       "", "the database name \"basedb78\" has 8 characters; it takes at most 7"},
      {"name table name",
       [&](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "GROUPS", "0", n29 + " 2 0 ( 1 2 ) 1 ( )"); },
       [](const LoadedMapSetConfig& c) { return c.tables[0].Name; }, n29, nullptr},
      {"name table name",
       [&](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "GROUPS", "0", n29 + "X 2 0 ( 1 2 ) 1 ( )"); }, nullptr, "",
       "name table 0's name \"LLLLLLLLLLLLLLLLLLLLLLLLLLLLLX\" has 30 characters; it takes at most 29"},
      {"name table categories",
       [](MapSetWriter& s) {
         // All 255 numbers belong to layer 0 and layer 1 has empty brackets, so the table as a
         // whole stands exactly at its limit.
         SetKeyOf(s, "lay_info.ini", "GROUPS", "0", "STREETS 2 0 (" + Categories(255) + " ) 1 ( )");
       },
       [](const LoadedMapSetConfig& c) { return std::to_string(c.tables[0].Categories.size()); }, "255", nullptr},
      {"name table categories",
       [](MapSetWriter& s) {
         // The limit is on the table, not on one layer: 200 numbers for layer 0 and 56 for layer 1
         // are each allowed alone, but together make 256.
         SetKeyOf(s, "lay_info.ini", "GROUPS", "0",
                  "STREETS 2 0 (" + Categories(200) + " ) 1 (" + Categories(56) + " )");
       },
       nullptr, "", "name table 0 has 256 category numbers; a table has at most 255"},
      {"word", [&](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "GROUPS", "0_SUFFIXES", "2 N " + w63); },
       [](const LoadedMapSetConfig& c) { return std::string(c.tables[0].WordLists->GetWord(1, 1)); }, w63, nullptr},
      {"word", [&](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "GROUPS", "0_SUFFIXES", "2 N " + w63 + "X"); },
       nullptr, "",
       "word list 0_SUFFIXES's word \"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWX\" has 64"},
      {"word in a word-list file", [&](MapSetWriter& s) { s.Plain("prefix.lst", "2\r\nN\r\n" + w63 + "\r\n"); },
       [](const LoadedMapSetConfig& c) { return std::string(c.tables[0].WordLists->GetWord(1, 0)); }, w63, nullptr},
      {"word in a word-list file", [&](MapSetWriter& s) { s.Plain("prefix.lst", "2\r\nN\r\n" + w63 + "X\r\n"); },
       nullptr, "", "word list 0_PREFIXES's word"},
      {"added field name",
       [&](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "GROUPS", "0_ADD_FLDS", "2 !ZIP! !" + n29 + "!"); },
       [](const LoadedMapSetConfig& c) {
         // The table keeps numbers into the shared list of added field names, not the names, so
         // the text has to be looked up there.
         const std::vector<uint16_t>& fields = c.tables[0].AddedFields;
         // The size is checked before fields[1] is read, because a value that fails to parse
         // leaves the list empty; the row then fails with a readable text instead of reading past
         // the end.
         return fields.size() == 2 ? AddedFieldNames().Items.at(fields[1]) : std::string("no second field");
       },
       n29, nullptr},
      {"added field name",
       [&](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "GROUPS", "0_ADD_FLDS", "2 !ZIP! !" + n29 + "X!"); }, nullptr,
       "", "GROUPS/0_ADD_FLDS's name \"LLLLLLLLLLLLLLLLLLLLLLLLLLLLLX\" has 30 characters; it takes at most 29"},
      {"interpreter name",
       [&](MapSetWriter& s) { SetKeyOf(s, "detail.ini", "FLDS_INTERPRETATORS", "0", "!" + n29 + "X! 1 0 1"); }, nullptr,
       "", "FLDS_INTERPRETATORS/0's name \"LLLLLLLLLLLLLLLLLLLLLLLLLLLLLX\" has 30 characters"},
      {"POI category",
       [](MapSetWriter& s) {
         // The count matches the 256 pairs added below, one for each category from 0 to 255, so no
         // category is left out or repeated.
         std::string pairs = "256";
         // The categories run downwards, giving "256 255 FUEL 254 ATM" and so on to "0 ATM".
         // Category 0 is therefore the last pair of the line.
         for (int c = 255; c >= 0; --c) pairs += " " + std::to_string(c) + (c == 255 ? " FUEL" : " ATM");
         SetKeyOf(s, "poi.ini", "LAYERS", "POI_CAT2ICON", pairs);
       },
       [](const LoadedMapSetConfig& c) {
         // Reading both ends shows that the highest category has its place and that the line was
         // read to its last pair; a value cut short would lose category 0.
         return std::to_string(c.poiMaps[0].Icons[255]) + " " + std::to_string(c.poiMaps[0].Icons[0]);
       },
       std::to_string(IconIndexForName("FUEL")) + " " + std::to_string(IconIndexForName("ATM")), nullptr},
      {"POI category", [](MapSetWriter& s) { SetKeyOf(s, "poi.ini", "LAYERS", "POI_CAT2ICON", "1 256 FUEL"); }, nullptr,
       "", "POI_CAT2ICON's category 256 is not 0 to 255 in poi.ini"},
      {"POI category", [](MapSetWriter& s) { SetKeyOf(s, "poi.ini", "LAYERS", "POI_CAT2ICON", "2 10 FUEL 10 MARINA"); },
       nullptr, "", "POI_CAT2ICON gives category 10 twice"},
      {"POI category", [](MapSetWriter& s) { SetKeyOf(s, "poi.ini", "LAYERS", "POI_CAT2ICON", "3 10 FUEL"); }, nullptr,
       "", "POI_CAT2ICON counts 3 pairs but gives 2 words"},
      {"colour list value",
       [](MapSetWriter& s) {
         // After the count 2 come entries of attribute, colour and style: 5 RED SOLID_FILL, then
         // 1023 BLUE 3. The value 1023 is the highest attribute a list takes.
         SetKeyOf(s, "lay_info.ini", "COLORS4BITS", "ATTR2LINE", "2 5 RED SOLID_FILL 1023 BLUE 3");
       },
       [](const LoadedMapSetConfig& c) {
         // Entry gives null for an attribute outside the list, so a missing 1023 shows as -1 in
         // the comparison instead of a crash.
         const ColourEntry* entry = c.groups[0].LineColours.Entry(1023);
         return std::to_string(c.groups[0].LineColours.Last) + " " + std::to_string(entry ? int(entry->Colour) : -1);
       },
       "1023 4", nullptr},
      {"colour list value",
       [](MapSetWriter& s) {
         // Only the second attribute differs from the row above: 1024 is the first value past the
         // range.
         SetKeyOf(s, "lay_info.ini", "COLORS4BITS", "ATTR2LINE", "2 5 RED SOLID_FILL 1024 BLUE 3");
       },
       nullptr, "", "ATTR2LINE's attribute value 1024 is not 0 to 1023 in lay_info.ini"},
      {"colour list value",
       [](MapSetWriter& s) { SetKeyOf(s, "lay_info.ini", "COLORS4BITS", "ATTR2POINT", "2 4 AIRPORTS"); }, nullptr, "",
       "ATTR2POINT counts 2 entries but gives 2 words"},
      {"add_maps.cfg count", [](MapSetWriter& s) { s.AddMaps("2 detail.ini"); }, nullptr, "",
       "add_maps.cfg counts 2 maps but names 1"},
      {"add_maps.cfg map", [](MapSetWriter& s) { s.AddMaps("1 other.ini"); }, nullptr, "",
       "add_maps.cfg names other.ini, a configuration file the set does not hold"},
      {"add_maps.cfg line", [](MapSetWriter& s) { s.AddMaps("1 detail.ini" + std::string(1988, ' ')); },
       [](const LoadedMapSetConfig& c) { return std::to_string(c.config->MapCount()); }, "2", nullptr},
      {"add_maps.cfg line", [](MapSetWriter& s) { s.AddMaps("1 detail.ini" + std::string(1989, ' ')); }, nullptr, "",
       "add_maps.cfg's line has 2001 bytes; it is read as at most 2000"},
  };
  // Each row runs twice, as text and as binary, because both forms must keep the same limits and
  // be read back alike.
  for (const Edge& e : edges) {
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(e.limit) + (e.refusal ? " one past" : " at the edge") + (binary ? ", binary" : ""));
      // A new set for every pass keeps one row's edit from reaching the next row or the binary
      // pass.
      MapSetWriter set = Standard();
      e.edit(set);
      const mapwrite::Checked<std::string> written = set.Write(binary);
      // Both a refusal at the edge and an acceptance one past stop the test here, with the
      // writer's message if it has one.
      ASSERT_EQ(written.Ok(), e.refusal == nullptr) << written.Error();
      if (e.refusal) {
        // The row's text must come straight after the "MapSetWriter: " prefix, so it has to be the
        // start of the message; the end may be left out, as the "fo.od" row does.
        EXPECT_NE(written.Error().find(std::string("MapSetWriter: ") + e.refusal), std::string::npos)
            << written.Error();
        continue;
      }
      // The container of the pass before must go first, since the new one is attached in the same
      // place, number 0.
      CloseMapContainers();
      ASSERT_TRUE(AttachBytes(0, written.Value()));
      LoadedMapSetConfig loaded;
      loaded.Run();
      // The read functions index layers, groups and tables without looking at their sizes, so both
      // loads must have succeeded before one of them is called.
      ASSERT_TRUE(loaded.layersLoaded);
      ASSERT_TRUE(loaded.groupsLoaded);
      EXPECT_EQ(e.read(loaded), e.expected);
    }
  }
}

TEST(MapSetWriterLimits, TheSetsLayersAndMapsStayWithinTheirNumbers) {
  MapSetWriter many = mapwrite::LargeMapSet(2, 4);
  EXPECT_TRUE(many.Write(false).Ok()) << many.Write(false).Error();
  // Only the count is raised, to 65531, and no layer lines are added. With the 4 layers of the
  // other map the set comes to 65535, and the refusal expected is the one on that total, not one
  // on a layer without a name.
  SetKeyOf(many, "map1.ini", "LAYERS", "NUMBER", "65531");
  EXPECT_NE(many.Write(false).Error().find("the set has 65535 layers; its layer numbers reach 65534"),
            std::string::npos)
      << many.Write(false).Error();
  MapSetWriter set = Standard();
  // One small additional map is enough, because the limit is on the names add_maps.cfg lists and
  // the same file can be listed again and again.
  set.File("m.ini").Section("MAP_INFO").Key("IS_ADD", 1);
  std::string line = std::to_string(mapwrite::kAdditionalMapsMax + 1);
  // The loop runs from 0 to the maximum inclusive, 255 times, which matches the count written at
  // the start of the line. A mismatch would bring the refusal about count and names instead.
  for (size_t k = 0; k <= mapwrite::kAdditionalMapsMax; ++k) line += " m.ini";
  set.AddMaps(line);
  EXPECT_NE(set.Write(false).Error().find("names 255 maps; a set has at most 254 beside the base map"),
            std::string::npos)
      << set.Write(false).Error();
  // A subfile name past 8.3 is the container's refusal.
  set = Standard();
  // "toolongname" has 11 characters where 8 are allowed. The message keeps the container writer's
  // own prefix behind "MapSetWriter: ", which shows that the refusal is passed on and not lost.
  set.Plain("toolongname.lst", "1\r\nX\r\n");
  EXPECT_NE(set.Write(true).Error().find("MapSetWriter: ContainerWriter: subfile name \"toolongname.lst\" is not 8.3"),
            std::string::npos)
      << set.Write(true).Error();
}

}  // namespace
}  // namespace ostrel::map_set_limits_test
