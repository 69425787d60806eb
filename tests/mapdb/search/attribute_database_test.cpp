// The walk that divides a database's record types into tables, the global
// table numbers of layers and name tables, and the layer maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mapdb/search/attribute_db_fixture.h"

namespace ostrel {
namespace {

using mapwrite::AttributeDbWriter;
using mapwrite::PlainField;
using mapwrite::PlainTableWriter;

// Writes small attribute databases, builds an AttributeDatabase from them and checks how
// consecutive record types are shared out among search, plain and help tables and the zip and
// marine positions. Further cases cover field offsets, the address roles of fields, layouts that
// must be refused, and the step from a table number within one database to a number across all of
// them. Databases, layers and name tables are added before Build, which hands over the container
// and the layer table as they stand then.
const std::vector<PlainField> kTwoFields = {{'c', 10}, {'s', 2, PlainTableWriter::kUnsigned}};

class AttributeDatabaseTest : public testing::AttributeDbFixture {};

enum Kind { kPlain, kSearch, kHelp };

struct Layout {
  bool poi, help, zip, marine;
};

// Every combination of the special positions, each between plain tables.
TEST_F(AttributeDatabaseTest, EveryCombinationOfSpecialPositionsGivesItsTables) {
  // The four bits of the mask switch POI, help, zip and marine in turn; mask 5 gives POI and zip,
  // so three tables are expected: search, plain, plain.
  for (int mask = 0; mask < 16; ++mask) {
    SCOPED_TRACE(mask);
    const Layout l{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
    // Each pass starts from nothing: AddDatabase appends to the fixture's container and sources,
    // so leftovers of the previous mask would be built again.
    DbClose();
    CloseMapContainers();
    container_ = mapwrite::ContainerWriter();
    sources_ = AttributeDatabaseSources();
    layers_.clear();
    database_.reset();

    AttributeDbWriter w("walk");
    // The two lists grow together, one entry for each expected table in order. The zip and marine
    // positions make no table and so add no entry. A help table's main type is listed only to keep
    // the lists in step; the loop below does not compare it.
    std::vector<Kind> expected;
    std::vector<int> mainTypes;
    if (l.poi) {
      auto& poi = w.AddPoiTable();
      poi.AddCategory(poi.AddRange(1), 1, "Fuel");
      poi.AddName(0, 0, "ARAL", 1, 1);
      expected.push_back(kSearch);
      mainTypes.push_back(poi.MainType());
    }
    auto& a = w.AddPlainTable(kTwoFields);
    a.AddRecord("ALPHA", 1, 1, 0, {"alpha", PlainTableWriter::U16(7)});
    expected.push_back(kPlain);
    mainTypes.push_back(a.MainType());
    if (l.zip) {
      auto& zip = w.AddZipPosition(false);
      zip.AddAddress(1, zip.AddName("X"));
    }
    auto& b = w.AddPlainTable({{'l', 4}});
    expected.push_back(kPlain);
    mainTypes.push_back(b.MainType());
    if (l.marine) w.AddMarinePosition().AddField("Depth", 0x2200);
    if (l.help) {
      auto& help = w.AddHelpTable();
      help.AddRange(1);
      expected.push_back(kHelp);
      mainTypes.push_back(help.MainType());
    }
    AddDatabase(w);
    ASSERT_TRUE(Build());
    ASSERT_EQ(database_->TableCount(), expected.size());
    for (size_t t = 0; t < expected.size(); ++t) {
      AttributeTable& table = Table(uint32_t(t));
      EXPECT_EQ(table.Search != nullptr, expected[t] == kSearch) << t;
      EXPECT_EQ(table.HelpOnly != 0, expected[t] == kHelp) << t;
      if (expected[t] == kPlain) {
        EXPECT_EQ(table.MainType, mainTypes[t]) << t;
      }
      if (expected[t] == kSearch) {
        EXPECT_EQ(table.Search->Types.main, mainTypes[t]) << t;
      }
    }
    AttributeTable& plain = Table(l.poi ? 1 : 0);
    ASSERT_EQ(plain.Fields.size(), 2u);
    EXPECT_EQ(plain.Fields[0].type, 'c');
    EXPECT_EQ(plain.Fields[0].size, 10);
    EXPECT_EQ(plain.Fields[1].offset, 10u);
    EXPECT_EQ(plain.FieldCount, 2u);
    // The lookup objects exist even without the positions; only their state tells whether there is
    // data behind them.
    EXPECT_EQ(database_->ZipLookups.size(), 1u);
    EXPECT_EQ(database_->ZipLookups[0]->IsValid(), l.zip);
    EXPECT_EQ(database_->MarineObjects[0]->IsReady(), l.marine);
  }
}

TEST_F(AttributeDatabaseTest, SixteenRecordTypesWithThePoiTableFirstAndTheZipPositionSecond) {
  AttributeDbWriter w("walk");
  auto& poi = w.AddPoiTable();
  auto& t1 = w.AddPlainTable({});
  auto& zip = w.AddZipPosition();
  auto& t2 = w.AddPlainTable({});
  auto& t3 = w.AddPlainTable({});
  poi.AddRange(1);
  zip.AddAddress(5, zip.AddName("Town"));
  AddDatabase(w);
  // Five types for the POI table, three for a plain table, two for the zip position and three for
  // each plain table after it: 5 + 3 + 2 + 3 + 3 = 16, numbered from 10000. The zip pair takes
  // 10008 and 10009 without becoming a table, so table 2 starts at 10010.
  ASSERT_TRUE(Build());
  ASSERT_EQ(database_->TableCount(), 4u);
  EXPECT_EQ(Table(0).Search->Types.range, 10000);
  EXPECT_EQ(Table(0).Search->Types.part, 10004);
  EXPECT_EQ(Table(1).MainType, 10005);
  EXPECT_EQ(Table(1).TextType, 10007);
  EXPECT_EQ(database_->ZipLookups[0]->Pair().firstType, 10008);
  EXPECT_EQ(database_->ZipLookups[0]->Pair().secondType, 10009);
  EXPECT_EQ(Table(2).MainType, 10010);
  EXPECT_EQ(Table(3).MainType, 10013);
  EXPECT_EQ(Table(3).LinkType, 10014);
  EXPECT_EQ(t1.MainType(), 10005);
  EXPECT_EQ(t2.MainType(), 10010);
  EXPECT_EQ(t3.TextType(), 10015);
}

TEST_F(AttributeDatabaseTest, FieldLayoutFollowsNaturalAlignmentAndAddsAddressTexts) {
  AttributeDbWriter w("walk");
  auto& t = w.AddPlainTable({{'c', 3},
                             {'s', 2, PlainTableWriter::kUnsigned},
                             {'c', 1},
                             {'l', 4, PlainTableWriter::kUnsigned},
                             {'c', 5},
                             {'F', 8},
                             {'l', 4, PlainTableWriter::kUnsigned}});
  t.AddRecord("A", 1, 1, 0);
  auto& zip = w.AddZipPosition(true);
  zip.AddAddress(1, zip.AddName("Town"));
  w.AddMarinePosition().AddField("Depth", 0x2200);
  w.UseZip(0, 3);
  // Marine and house numbers are given the same field; it ends up as the house number field only.
  w.UseMarine(0, 6);
  w.UseHouseNumbers(0, 6);
  AddDatabase(w);
  ASSERT_TRUE(Build());
  AttributeTable& table = Table(0);
  std::vector<uint32_t> offsets, steps;
  for (const auto& f : table.Fields) {
    offsets.push_back(f.offset);
    steps.push_back(f.step);
  }
  // Each offset is rounded up to the field's own alignment: the 2-byte number after 3 characters
  // moves from 3 to 4, and the 8-byte one from 17 to 24. A step is the distance to the next
  // offset, so the 5 characters at 12 take 12 bytes. The last field ends at 32 + 4 = 36.
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 4, 6, 8, 12, 24, 32}));
  EXPECT_EQ(steps, (std::vector<uint32_t>{4, 2, 2, 4, 12, 8, 4}));
  EXPECT_EQ(table.Values.size(), 36u);
  // Zip with its region texts (3) and house numbers with theirs (9).
  EXPECT_EQ(table.ZipField, 3);
  EXPECT_EQ(table.HouseField, 6);
  EXPECT_EQ(table.MarineField, kNoField) << "the house field is not a marine field";
  EXPECT_NE(table.HouseNumbers, nullptr);
  // The seven stored fields stay counted and the 3 and 9 come on top, as texts beyond the field
  // that leads to them.
  EXPECT_EQ(table.FieldCount, 7u + 3 + 9);
  EXPECT_EQ(table.CountAddressFields(), 12);
}

TEST_F(AttributeDatabaseTest, FieldsOfTheWrongTypeDropTheirAddressRoles) {
  AttributeDbWriter w("walk");
  auto& t = w.AddPlainTable({{'l', 4}, {'c', 4}, {'l', 4, PlainTableWriter::kUnsigned}});
  t.AddRecord("A", 1, 1, 0);
  auto& zip = w.AddZipPosition(false);
  zip.AddAddress(1, zip.AddName("Town"));
  w.AddMarinePosition().AddField("Depth", 0x2200);
  w.UseZip(0, 0);     // signed: dropped
  w.UseMarine(0, 1);  // text: dropped
  // This field has the right type, but its role still goes, since field 0 loses the zip lookup it
  // depends on.
  w.UseHouseNumbers(0, 2);
  AddDatabase(w);
  ASSERT_TRUE(Build());
  AttributeTable& table = Table(0);
  EXPECT_EQ(table.Zip, nullptr);
  EXPECT_EQ(table.ZipField, kNoField);
  EXPECT_EQ(table.Marine, nullptr);
  EXPECT_EQ(table.HouseField, kNoField) << "no house numbers without a zip lookup";
  EXPECT_EQ(table.FieldCount, 3u);
}

TEST_F(AttributeDatabaseTest, AFieldWhoseSizeDoesNotFitItsTypeRefusesTheTable) {
  AttributeDbWriter w("walk");
  // An 's' field takes 2 bytes in the other tables; with 4 the whole database fails to build, not
  // just this table.
  w.AddPlainTable({{'c', 4}, {'s', 4}}).AddRecord("A", 1, 1, 0);
  AddDatabase(w);
  EXPECT_FALSE(Build());
}

TEST_F(AttributeDatabaseTest, LayersFindTheirTablesThroughTheSortedMap) {
  AttributeDbWriter first("one");
  first.AddPlainTable({}).AddRecord("A", 1, 1, 0);
  first.AddPlainTable({}).AddRecord("B", 1, 1, 0);
  AttributeDbWriter second("two");
  second.AddPlainTable({}).AddRecord("C", 1, 1, 0);
  AddDatabase(first);
  AddDatabase(second);
  // Table numbers are local to a database. With two tables in database 0, layer 10's table 0 of
  // database 1 becomes 0 + 2 = 2, while layer 30 keeps 1.
  AddLayer(30, 1, 0);
  AddLayer(10, 0, 1);
  AddLayer(20, 0, 65535);  // its map has no database
  AddLayer(40, 5, 0);      // beyond its database's tables
  AddLayer(10, 0, 0);      // the same id again
  NameTable& names = AddNameTable(0, 1, {1});
  ASSERT_TRUE(Build());
  EXPECT_EQ(database_->TableCount(), 3u);
  EXPECT_EQ(layers_[0].TableIndex, 1);
  EXPECT_EQ(layers_[1].TableIndex, 2) << "the second database's tables follow the first's";
  EXPECT_EQ(layers_[2].TableIndex, 65535);
  EXPECT_EQ(layers_[3].TableIndex, 65535);
  EXPECT_EQ(names.TableIndex, 2);
  EXPECT_EQ(Table(2).TableConfig, &names);
  EXPECT_EQ(database_->FindTableForLayer(30, true), &Table(1));
  EXPECT_EQ(database_->FindTableForLayer(20, true), nullptr);
  EXPECT_EQ(database_->FindTableForLayer(40, true), nullptr);
  EXPECT_EQ(database_->FindTableForLayer(99, false), nullptr);
  AttributeTable* ten = database_->FindTableForLayer(10, false);
  EXPECT_TRUE(ten == &Table(2) || ten == &Table(0)) << "either of the two layers of id 10";
  // Layers without a table keep their entries, so all five are here, sorted by id.
  ASSERT_EQ(database_->SortedLayerMap.size(), 5u);
  EXPECT_EQ(database_->SortedLayerMap[0].layerId, 10);
  EXPECT_EQ(database_->SortedLayerMap[1].layerId, 10);
  EXPECT_EQ(database_->FieldCounts(), (std::vector<uint16_t>{0, 0, 0}));
}

TEST_F(AttributeDatabaseTest, SyncLayerFlagsFollowsBothEnabledBytesAfterAZoom) {
  AttributeDbWriter w("one");
  w.AddPlainTable({}).AddRecord("A", 1, 1, 0);
  AddDatabase(w);
  AddLayer(7, 0, 0);
  AddLayer(8, 0, 0);
  ASSERT_TRUE(Build());
  ASSERT_NE(database_->FindTableForLayer(7, true), nullptr);
  // The edits reach the database because it reads the fixture's layer table in place; nothing may
  // be added to layers_ after Build, as growth could move the records.
  layers_[0].Enabled = 0;
  layers_[1].ConfiguredEnabled = 0;
  database_->SyncLayerFlags();
  // Clearing either byte is enough to hide the layer, but only from callers that pass true.
  EXPECT_EQ(database_->FindTableForLayer(7, true), nullptr);
  EXPECT_EQ(database_->FindTableForLayer(8, true), nullptr);
  EXPECT_NE(database_->FindTableForLayer(7, false), nullptr);
  EXPECT_EQ(database_->LayerMap[0].enabled, 0);
  layers_[0].Enabled = 1;
  layers_[1].ConfiguredEnabled = 1;
  database_->SyncLayerFlags();
  EXPECT_NE(database_->FindTableForLayer(7, true), nullptr);
  EXPECT_NE(database_->FindTableForLayer(8, true), nullptr);
}

TEST_F(AttributeDatabaseTest, RecordTypesThatDoNotFitTheLayoutAreRefused) {
  struct Case {
    const char* what;
    int plainTables;
    bool poi;
    int poiIndex;  // -2: as written
    bool zipKeyOnly;
  } cases[] = {
      {"two plain tables", 2, false, -2, false},
      {"a POI table number beyond the tables", 1, false, 5, false},
      {"a zip position with no types left", 1, false, -2, true},
      {"the POI table number on a plain table's types", 1, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DbClose();
    CloseMapContainers();
    container_ = mapwrite::ContainerWriter();
    sources_ = AttributeDatabaseSources();
    database_.reset();
    AttributeDbWriter w("bad");
    for (int i = 0; i < c.plainTables; ++i) w.AddPlainTable({}).AddRecord("A", 1, 1, 0);
    AddDatabase(w);
    // Index 5 is beyond the single table; index 0 finds the three types of a plain table where a
    // search table takes five.
    if (c.poiIndex != -2) sources_.Databases[0].PoiIndex = int16_t(c.poiIndex);
    if (c.zipKeyOnly) sources_.Databases[0].Tables[0].Table = 3;
    const bool ok = Build();
    EXPECT_EQ(ok, c.plainTables == 2 && c.poiIndex == -2 && !c.zipKeyOnly);
  }
}

TEST_F(AttributeDatabaseTest, ADatabaseThatDoesNotOpenGivesNoDatabase) {
  AttributeDbWriter w("here");
  w.AddPlainTable({}).AddRecord("A", 1, 1, 0);
  AddDatabase(w);
  sources_.Names = "gone";
  sources_.Databases[0].Name = "gone";
  EXPECT_FALSE(Build());
  // The constructor leaves an object that is not ready; the factory returns null instead.
  EXPECT_EQ(CreateAttributeDatabase(sources_), nullptr);
}

}  // namespace
}  // namespace ostrel
