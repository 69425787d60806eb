// The map-set configuration loaded as the map set's open loads it, its
// transform included: the text and the binary form give the same results,
// the standard set through every step (with the notices the map view shows),
// and a base file that does not open.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "desktop/mapwrite/map_set_writer.h"
#include "mapdb/config/map/map_config_names.h"
#include "mapdb/config/mapset/state_list.h"
#include "mapdb/config/reader/config_reader.h"
#include "mapdb/search/attribute_database.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_set_links.h"
#include "mapview/view/map_transform_config.h"
#include "tests/mapview/view/map_set_fixture.h"

namespace ostrel {
namespace {

using mapwrite::MapSetWriter;
using MapSetLoadTest = MapSetConfigFixture;

// Every result of a load as text, field by field, for comparing two loads.
std::string Dump(const LoadedMapSet& s) {
  // The stream receives contents and never addresses, because two loads of the same set put their
  // objects in different places. Where only the presence of a pointer matters, as with a shield's
  // text, the result of a null test is written instead.
  std::ostringstream out;
  auto list = [&out](const char* name, const auto& values) {
    out << name << ":";
    // The unary plus turns byte-sized values into int. Without it the stream would write a uint8_t
    // as a character, so an enabled byte of 1 would come out as a control character instead of
    // "1".
    for (const auto& v : values) out << " " << +v;
    out << "\n";
  };
  const MapSetConfig& c = *s.config;
  // The step flags go in first. If one form of the configuration stops at an earlier step than the
  // other, the dumps already differ in their first line.
  out << "maps " << c.MapCount() << " layers " << c.TotalLayerCount << " flags " << s.layersLoaded << s.searchLoaded
      << s.haveBounds << s.groupsLoaded << s.infoLoaded << s.inspectionLoaded << s.interpretersLoaded << "\n";
  for (const auto& m : c.Maps) {
    out << "map " << m->MapIndex << " " << m->FirstLayer << " " << m->LayerCount << " " << m->FirstPoiLayer << " "
        << m->PoiIndex << " ranges " << m->PlainStart << "/" << m->PlainCount << " " << m->SearchStart << "/"
        << m->SearchCount << " " << m->LabelStart << "/" << m->LabelCount << " tables " << m->FirstGroupEntry << "/"
        << m->GroupCount << " flags " << m->NonBaseFlag << m->GreyOnly << "\n";
  }
  for (const LayerRecord& r : s.layers) {
    // Streaming a null char pointer is undefined, and a null DataFile has no name to read, so
    // either one is written as "-".
    out << "layer " << (r.Name ? r.Name : "-") << " " << (r.DataFile ? r.DataFile->name : "-") << " "
        << r.NameTableIndex << " " << r.TableIndex << " " << r.DatabaseIndex << " " << r.Searchable << " "
        << r.MapIndex << " " << +r.RedundantLabels << " colours " << +r.Color << " " << +r.NormalColor << " "
        << +r.MarineColor << " styles " << r.Style << " " << r.NormalStyle << " " << r.MarineStyle;
    // Each of the six level arrays holds one byte per map detail setting, which adds 6 *
    // kMapDetailCount numbers to the layer's line in a fixed order.
    for (const uint8_t* levels : {r.DrawFirst, r.DrawLast, r.LabelFirst, r.LabelLast, r.LineFirst, r.LineLast})
      for (int d = 0; d < kMapDetailCount; ++d) out << " " << +levels[d];
    out << "\n";
  }
  list("enabled", s.enabled);
  list("order", s.order);
  list("cache", s.cache);
  out << "tables " << s.tableCount << "\n";
  for (const NameTable& t : s.tables) {
    out << "table " << t.Name << " " << t.TableIndex << " " << t.DatabaseIndex << " " << t.MapIndex << " "
        << t.AddressInfo << t.ProperlySorted << t.FieldLogic;
    list(" ids", t.LayerIds);
    list(" indexes", t.LayerIndexes);
    for (const CategoryPair& p : t.Categories) out << " (" << p.Position << "," << p.Category << ")";
    // AddedFields holds indexes into the list of known names. Using at() makes an index outside
    // that list throw, which fails the test instead of reading past the end.
    for (uint16_t f : t.AddedFields) out << " +" << AddedFieldNames().Items.at(f);
    // Word lists are optional for a table. The list number l is written before each word, so the
    // same word in another list, such as "N" as prefix or as suffix, still makes a difference.
    if (t.WordLists != nullptr)
      for (int l = 0; l < kNamePartListCount; ++l)
        for (const std::string& w : t.WordLists->Words[l]) out << " w" << l << ":" << w;
    out << "\n";
  }
  for (const MapGroup& g : s.groups) {
    out << "group " << g.Loaded << " " << g.Name << " " << g.VersionText << " " << g.Version << " " << g.MapId << " "
        << g.Type << " add " << g.IsAdditional << " layers " << g.FirstLayer << "/" << g.LayerCount << "/"
        << g.LastLayer << " tables " << g.FirstNameTable << "/" << g.NameTableCount << "/" << g.LastNameTable
        << " flags " << g.LayerFlags[0] << g.LayerFlags[1] << " symbols " << g.SuperlayerOff << " "
        << g.NavaidNumber << " " << g.NavaidStyle << " marine " << +g.MarineBackground;
    for (int k = 0; k < g.NoticeCount; ++k) out << " [" << g.Notices[k] << "]";
    list(" custom", g.CustomColours);
    for (int k = 0; k < g.ShieldCount; ++k)
      out << " shield " << g.Shields[k].Number << " " << g.Shields[k].Kind << " " << (g.Shields[k].Text != nullptr);
    for (const DrawOrderRange& r : g.Ranges) out << " range " << r.First << "/" << r.Count;
    if (g.SearchGroups != nullptr) {
      out << " search " << g.SearchGroups->Count << " " << g.SearchGroups->AddressGroup;
      list(" groups", g.SearchGroups->Groups);
    }
    for (const ColourList* cl : {&g.PointColours, &g.LineColours, &g.AreaColours}) {
      out << " colours " << cl->First << "-" << cl->Last;
      // First and Last are entry numbers and both are inclusive: a list from 2 to 2 has one entry,
      // read with Entry(2). Empty() is tested before any entry is fetched, so an empty list adds
      // only its limits.
      for (uint32_t i = cl->First; !cl->Empty() && i <= cl->Last; ++i)
        out << " " << cl->Entry(i)->Style << "/" << +cl->Entry(i)->Colour;
    }
    const MapCoverageRegion& r = g.Coverage;
    out << " coverage " << r.StartScale << " " << r.CurrentScale << " " << r.PointCount << " " << r.FromBox;
    // Doubles are written with the stream's default of six significant digits, so 46.1234567
    // becomes 46.1235. Two loads count as equal here when they agree to that precision.
    for (double v : r.Box) out << " " << v;
    for (double v : r.RegionBox) out << " " << v;
    // Points is a flat array with two numbers per point, hence the doubled count: three points
    // give six values.
    for (int k = 0; k < 2 * r.PointCount; ++k) out << " " << r.Points[k];
    if (g.Control != nullptr) {
      out << " control " << g.Control->Count << " " << g.Control->CentreReference;
      for (uint16_t k = 0; k < g.Control->Count; ++k) {
        const LayerControlEntry& e = g.Control->Entries[k];
        out << " [" << e.MinX << " " << e.MaxX << " " << e.MinY << " " << e.MaxY << " " << e.FirstLayer << " "
            << e.LastLayer << " " << +e.MinLevel << " " << +e.MaxLevel << "]";
      }
    }
    out << "\n";
  }
  if (s.set.SearchGroups != nullptr) {
    out << "set search " << s.set.SearchGroups->Count;
    list("", s.set.SearchGroups->Groups);
  }
  // The states, and the interpreters further down, are dereferenced without a null test. Dump
  // therefore expects a set whose Run() has gone through all its steps.
  out << "city " << s.set.CityGroup << " states " << s.set.States->First << "-" << s.set.States->Last;
  for (const std::string& a : s.set.States->Abbreviations) out << " " << a;
  out << "\n";
  out << "inspection " << s.inspectionCount << ":";
  // Only the first inspectionCount entries belong to the result, so the loop goes by the count and
  // not by the size of the array.
  for (uint16_t k = 0; k < s.inspectionCount; ++k) out << " " << s.inspection[k];
  out << "\ndatabases " << s.sources.Names << " " << s.sources.NameTableCount << "\n";
  for (const MapDatabaseInfo& d : s.sources.Databases) {
    out << "db " << d.Name << " " << d.PoiIndex << " " << d.Flag << " " << d.HelpIndex;
    for (const AttributeTableRef& t : d.Tables) {
      out << " ref " << t.Table;
      list("", t.Pairs);
    }
    list(" simple", d.SimpleAddresses.Entries);
    out << " first " << d.SimpleAddresses.FirstNameTable << "\n";
  }
  // Only the flags that are set are written, each with its class and code. This keeps the dump
  // short, and a flag found in one load alone still adds a line.
  for (int cls = 0; cls < 3; ++cls)
    for (int code = 0; code < kForbiddenSemTypeCodes; ++code)
      if (s.forbidden.Flags[cls][code] != 0) out << "forbidden " << cls << " " << code << "\n";
  for (uint16_t t = 0; t < LoadedMapSet::kAttributeTables; ++t)
    for (uint16_t f = 0; f < LoadedMapSet::kFieldsPerTable; ++f) {
      // Every slot is written, including those without an interpreter, so one that lands on the
      // wrong table or field changes two lines of the dump.
      const FieldSlot* slot = s.interpreters->Slot(t, f);
      out << "slot " << t << "." << f << " " << +slot->Kind << " " << +slot->Visible << "\n";
    }
  for (const PoiIconMap& m : s.poiMaps) list("poi", m.Icons);
  out << "bounds";
  for (double v : s.bounds) out << " " << v;
  // The transform is compared by what it does to one pixel, as well as by its Valid flag. It may
  // be null, and then the line ends after the bounds.
  if (s.transform != nullptr) {
    MapPoint p = s.transform->ScreenToMap(191, 191);
    out << " transform " << s.transform->Valid << " " << p.X << " " << p.Y;
  }
  // The notices come from a table shared by the whole program and not from s. A dump must be taken
  // before the next LoadedMapSet is constructed, since that resets the table.
  const MapNoticeTable& notices = CurrentMapNotices();
  out << "\nnotices " << notices.Count;
  for (int k = 0; k < notices.Count; ++k) out << " [" << notices.Lines[k] << "]";
  return out.str();
}

TEST_F(MapSetLoadTest, TextAndBinaryFormsGiveTheSameResults) {
  std::string dumps[2];
  // The flag also serves as the index: false fills dumps[0] from the text form, true fills
  // dumps[1] from the binary form. Each set is destroyed at the end of its pass, before the next
  // one is mounted.
  for (bool binary : {false, true}) {
    Mount(mapwrite::StandardMapSet(), binary);
    LoadedMapSet s;
    ASSERT_NE(s.config->GetBaseMapReader(), nullptr);
    // This shows that each pass really reads the form it is meant to. Otherwise the comparison
    // could succeed by comparing one form with itself.
    EXPECT_EQ(s.config->GetBaseMapReader()->Form(), binary ? kConfigBinary : kConfigText);
    s.Run();
    dumps[binary] = Dump(s);
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_NE(dumps[0].find("table STREETS"), std::string::npos);  // the dumps did load something
}

TEST_F(MapSetLoadTest, StandardSetThroughEveryStep) {
  Mount(mapwrite::StandardMapSet());
  LoadedMapSet s;
  ASSERT_EQ(s.config->MapCount(), 2);
  // The constructor alone has already counted the layers, before Run(): eight in the base map (0
  // to 7) and three in the detail map (8 to 10). Layer numbers run on across the maps.
  EXPECT_EQ(s.config->TotalLayerCount, 11);
  EXPECT_EQ(s.config->Name, "lay_info.ini");
  EXPECT_EQ(s.config->Maps[1]->FirstLayer, 8);
  // The starting value is one the set does not contain, so a call that leaves its output untouched
  // fails the check below.
  double metric = -1;
  s.config->GetMetricInfo(metric);
  EXPECT_EQ(metric, 0.5);
  s.Run();
  // These steps are asserted and not just expected, because the checks that follow index into the
  // arrays and follow the pointers they fill.
  ASSERT_TRUE(s.layersLoaded && s.searchLoaded && s.groupsLoaded && s.infoLoaded && s.inspectionLoaded);
  EXPECT_TRUE(s.interpretersLoaded);
  ASSERT_NE(s.transform, nullptr);
  EXPECT_EQ(s.transform->Valid, 1);

  // The colour lists of the layers: LAY_COLOR gives layer 3 its colour and
  // style, LAY_COLOR4BITS layer 0 its marine colour and style.
  EXPECT_EQ(s.layers[3].Color, 10);
  EXPECT_EQ(s.layers[3].Style, ParseStyleName("DASH_FILL"));
  EXPECT_EQ(s.layers[0].Color, 7);
  // The marine colour is stored beside the ordinary one and does not replace it: layer 0 has 6
  // here and 7 above.
  EXPECT_EQ(s.layers[0].MarineColor, 6);
  EXPECT_EQ(s.layers[0].MarineStyle, ParseStyleName("MSOLID_LINE"));
  EXPECT_EQ(s.groups[0].LayerFlags[1], 0);  // the base map has colours of its own

  // Bounds: the union of both maps' rectangles.
  ASSERT_TRUE(s.haveBounds);
  EXPECT_EQ(std::vector<double>(s.bounds, s.bounds + 4), (std::vector<double>{9, 12, -50, -46}));

  // Name tables: STREETS, CITIES, the POI table, one per unused base layer,
  // then the detail map's ROADS and its unused layer.
  ASSERT_EQ(s.tableCount, 7);
  struct Table {
    const char* name;
    std::vector<uint16_t> layers;
    uint16_t attributeTable, database, map;
  } expected[] = {{"STREETS", {0, 1}, 2, 0, 0},   {"CITIES", {2, 5}, 1, 0, 0},  {"POI_BASE", {6, 7}, 4, 0, 0},
                  {"Water", {3}, 0, 0, 0},        {"Parks", {4}, 0, 0, 0},      {"ROADS", {8, 9}, 0, 1, 1},
                  {"Huts", {10}, 1, 1, 1}};
  for (uint16_t k = 0; k < 7; ++k) {
    const NameTable& t = s.tables[k];
    SCOPED_TRACE(expected[k].name);
    EXPECT_EQ(t.Name, expected[k].name);
    // The indexes count through the whole set, so the detail map's first table has layers 8 and 9,
    // not 0 and 1.
    EXPECT_EQ(t.LayerIndexes, expected[k].layers);
    EXPECT_EQ(t.TableIndex, expected[k].attributeTable);
    EXPECT_EQ(t.DatabaseIndex, expected[k].database);
    EXPECT_EQ(t.MapIndex, expected[k].map);
    // The link must hold in both directions. The expected lists name each of the 11 layers exactly
    // once, so this loop also shows that every layer has a table and none has two.
    for (uint16_t layer : t.LayerIndexes) EXPECT_EQ(s.layers[layer].NameTableIndex, k);
  }
  const NameTable& streets = s.tables[0];
  // Ids and indexes are different numbers for the same layers: ids 100 and 101 sit at positions 0
  // and 1 of the layer table.
  EXPECT_EQ(streets.LayerIds, (std::vector<uint16_t>{100, 101}));
  ASSERT_EQ(streets.Categories.size(), 2u);
  EXPECT_EQ(streets.Categories[1].Category, 2);
  EXPECT_EQ(streets.FieldLogic, 1);
  EXPECT_EQ(streets.AddressInfo, 1);
  EXPECT_EQ(streets.ProperlySorted, 1);
  ASSERT_EQ(streets.AddedFields.size(), 2u);
  EXPECT_EQ(AddedFieldNames().Items[streets.AddedFields[1]], "CITY");
  ASSERT_NE(streets.WordLists, nullptr);
  EXPECT_EQ(streets.WordLists->Words[kPrefixList], (std::vector<std::string>{"N", "S"}));  // line mode, from a subfile
  EXPECT_EQ(streets.WordLists->Words[kSuffixList], (std::vector<std::string>{"N", "S", "E", "W"}));
  EXPECT_EQ(streets.WordLists->Words[kTypeList], (std::vector<std::string>{"St", "Ave", "Rd"}));
  EXPECT_EQ(s.tables[2].Categories.size(), 2u);

  // Groups.
  const MapGroup& base = s.groups[0];
  EXPECT_EQ(base.Loaded, 1);
  EXPECT_STREQ(base.Name, "Testland");
  EXPECT_EQ(base.Version, 1050);
  EXPECT_EQ(base.Type, kMapTypeStreetRoute);
  EXPECT_EQ(base.IsAdditional, 1);
  EXPECT_EQ(base.NoticeCount, 2);  // keys 1, 2 and 4: reading stops at the missing 3
  EXPECT_EQ(base.SearchGroups, nullptr);  // the base map reads no detail-map keys
  EXPECT_EQ(base.FirstNameTable, 0);
  // The last numbers are inclusive. Tables 0 to 4 are the five base map entries in the list above,
  // and layer 7 comes just before the detail map's first layer, 8.
  EXPECT_EQ(base.LastNameTable, 4);
  EXPECT_EQ(base.LastLayer, 7);
  EXPECT_EQ(base.MarineBackground, 10);
  EXPECT_EQ(base.CustomColours[2], 0x0F80);
  EXPECT_EQ(base.CustomColours[4], 0x00F0);
  // A custom colour without a value keeps a marker of its own, so it can be told apart from a real
  // colour.
  EXPECT_EQ(base.CustomColours[0], kUnsetCustomColour);
  ASSERT_NE(base.Control, nullptr);
  EXPECT_EQ(base.Control->Count, 2);  // NUM_MAPS 3, but only MAP0 and MAP1 are there
  EXPECT_EQ(base.Control->CentreReference, 1);
  // The control table points back at its group by address, so the groups must stay where they are
  // once it has been loaded.
  EXPECT_EQ(base.Control->Group, &base);
  EXPECT_EQ(base.AreaColours.First, 2);  // ATTR2AREA2 without ATTR2AREA1 is not read
  EXPECT_EQ(base.AreaColours.Last, 2);

  const MapGroup& detail = s.groups[1];
  EXPECT_STREQ(detail.Name, "ADD_MAP#1");
  EXPECT_STREQ(detail.MapId, "DET1");
  EXPECT_EQ(detail.Version, 2500);
  EXPECT_EQ(detail.Type, kMapTypeNone);
  EXPECT_EQ(detail.IsAdditional, 0);
  ASSERT_NE(detail.SearchGroups, nullptr);
  EXPECT_EQ(detail.SearchGroups->Groups, (std::vector<int16_t>{3, 4}));
  // This is a group number, not a position: it names the 3 in the list {3, 4}.
  EXPECT_EQ(detail.SearchGroups->AddressGroup, 3);
  EXPECT_EQ(detail.SuperlayerOff, 2);
  EXPECT_EQ(detail.NavaidNumber, 7);
  EXPECT_EQ(detail.NavaidStyle, ParseStyleName("MARINA"));
  ASSERT_EQ(detail.ShieldCount, 1);  // one pair is kept
  EXPECT_EQ(detail.Shields[0].Number, 40);
  EXPECT_EQ(detail.Shields[0].Kind, 3u);
  EXPECT_NE(detail.Shields[0].Text, nullptr);
  // BND_BOX 1 2 9 3: the y limits in order; REGION's three points.
  EXPECT_EQ(std::vector<double>(detail.Coverage.Box, detail.Coverage.Box + 4), (std::vector<double>{1, 2, 3, 9}));
  EXPECT_EQ(detail.Coverage.StartScale, 50000);
  EXPECT_EQ(detail.Coverage.PointCount, 3);
  // The region was taken from REGION's own points, so it is not marked as made from BND_BOX.
  EXPECT_EQ(detail.Coverage.FromBox, 0);
  EXPECT_EQ(std::vector<double>(detail.Coverage.RegionBox, detail.Coverage.RegionBox + 4),
            (std::vector<double>{1, 2, 3, 9}));

  // Search settings of the set, from the base map.
  ASSERT_NE(s.set.SearchGroups, nullptr);
  EXPECT_EQ(s.set.SearchGroups->Groups, (std::vector<int16_t>{0, 1, 2}));
  EXPECT_EQ(s.set.CityGroup, 1);
  ASSERT_NE(s.set.States, nullptr);
  EXPECT_EQ(s.set.States->First, 1);
  EXPECT_EQ(s.set.States->Last, 3);
  // States are looked up by number and numbering starts at First, so with First at 1 number 2 is
  // the second abbreviation.
  EXPECT_EQ(*s.set.States->Find(2), "BB");

  // The inspection order: search layers of the last map first, then the
  // detail map's TOT_INSP_ORDER (9 names no layer of it), then the base
  // map's ordinary layers without its S_LAYS layers, last first.
  std::vector<uint16_t> order(s.inspection.begin(), s.inspection.begin() + s.inspectionCount);
  // Layers 7, 6, 5 and 1 are the search layers, 10 and 8 come from the detail map's key, and 4, 3,
  // 2 and 0 are what remains of the base map. Layer 9 of the set is absent: the 9 in the key is
  // not this set-wide number.
  EXPECT_EQ(order, (std::vector<uint16_t>{7, 6, 5, 1, 10, 8, 4, 3, 2, 0}));

  // Databases: both maps name one.
  EXPECT_EQ(s.sources.Names, "basedb;detaildb");
  EXPECT_EQ(s.sources.NameTableCount, 7);
  ASSERT_EQ(s.sources.Databases.size(), 2u);
  const MapDatabaseInfo& db = s.sources.Databases[0];
  EXPECT_EQ(db.HelpIndex, 3);
  EXPECT_EQ(db.PoiIndex, 4);
  EXPECT_EQ(db.Tables[0].Table, 2);
  EXPECT_EQ(db.Tables[0].Pairs, (std::vector<uint16_t>{5, 6}));
  // A table number of -1 marks a reference that names no table.
  EXPECT_EQ(db.Tables[1].Table, -1);
  EXPECT_EQ(db.Tables[2].Table, -1);  // absent keys read as "-1"
  EXPECT_EQ(db.SimpleAddresses.Count(), 2);
  EXPECT_EQ(s.sources.Databases[1].HelpIndex, -1);
  EXPECT_EQ(s.layers[9].DatabaseIndex, 1);
  // The databases it names are not in the container.
  EXPECT_EQ(OpenAttributeDatabase(*s.config, s.layers.data(), s.tables), nullptr);

  // Labels, interpreters and POI icons.
  EXPECT_EQ(s.layers[2].RedundantLabels, 1);
  EXPECT_FALSE(IsSemTypeLabelAllowed(s.forbidden, 11, 5));
  EXPECT_FALSE(IsSemTypeLabelAllowed(s.forbidden, 13, 7));
  // The ban belongs to the pair of object type and code: code 5 is refused for type 11 above and
  // still allowed for type 12.
  EXPECT_TRUE(IsSemTypeLabelAllowed(s.forbidden, 12, 5));
  // Slots are addressed by attribute table and field, without the database. CITIES and the detail
  // map's Huts both have table 1, so they share these slots.
  EXPECT_EQ(s.interpreters->Slot(1, 2)->Kind, kStateIndexInterpreter);  // CITIES' table, field 2
  EXPECT_EQ(s.interpreters->Slot(0, 1)->Kind, kStateIndexInterpreter);  // ROADS' table, field 1
  EXPECT_EQ(s.interpreters->Slot(2, 1)->Visible, 0);                    // STREETS' table, field 1
  EXPECT_EQ(s.poiMaps[0].Icons[10], 22);  // 10 MARINA 10 FUEL: the first pair wins
  EXPECT_EQ(s.poiMaps[0].Icons[20], 0);   // "Marina" is not a known name
  EXPECT_EQ(s.layers[6].Style, 0);        // the POI layers take their icon table

  // Notices: the base map's two lines and the detail map's one.
  EXPECT_EQ(MapSetNoticeTexts(),
            (std::vector<std::string>{"(c) Ostrel test maps", "Roads 2024", "Detail survey"}));
  // MapNoticeLines() gets its lines through the registered function, so the source has to be set
  // before the call.
  SetMapNoticeSource(&MapSetNoticeTexts);
  EXPECT_EQ(MapNoticeLines().size(), 3u);
  // The registration is shared by the whole process. Left in place, it would give notice lines to
  // later tests that expect none without an open set.
  SetMapNoticeSource(nullptr);
}

TEST_F(MapSetLoadTest, BaseFileThatDoesNotOpenLeavesNoMaps) {
  // The set has a list of additional maps and the detail file, but no base file. The detail file
  // exists so that the test can show that it is not read on its own.
  MapSetWriter set;
  set.AddMaps("1 detail.ini");
  set.File("detail.ini").Section("COPYRIGHT").Key("1", "never shown");
  Mount(set);
  // A stale count is planted so that the zero expected below proves that constructing the
  // configuration clears the table.
  CurrentMapNotices().Count = 5;
  // Run() is left out on purpose: the checks cover what the constructor leaves behind and what
  // single calls answer on a configuration without maps.
  LoadedMapSet s;
  EXPECT_EQ(s.config->MapCount(), 0);
  EXPECT_EQ(s.config->TotalLayerCount, 0);
  EXPECT_EQ(CurrentMapNotices().Count, 0);
  EXPECT_EQ(ReadMapSetTransform(*s.config), nullptr);
  double rect[4];
  EXPECT_FALSE(s.config->GetBoundRect(rect));
  MapSet set2;
  // Without a base map the call still fills in the set. The search groups exist with a count of
  // -1, the city group is 4 and the states are the built-in list, so the pointers can be followed.
  s.config->LoadSearchGroups(set2);
  EXPECT_EQ(set2.SearchGroups->Count, -1);
  EXPECT_EQ(set2.CityGroup, 4);
  EXPECT_EQ(set2.States->Last, kBuiltInStateLast);
}

}  // namespace
}  // namespace ostrel
