/*
 * Writes small map sets in memory, loads them through a container and checks what the loader makes
 * of each key, including missing, oversized and contradictory values. A fixture test mounts a set
 * first and then builds a LoadedMapSet, which already reads the configuration files and the notice
 * lines; Run then carries out the remaining load steps and fills the layers, tables, groups and
 * flags. Some tests check the state before Run or call a single step themselves. The notice table,
 * the notice source and the zoom limit tables are shared by the whole program, so tests that touch
 * them set or reset them on purpose.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "mapview/view/map_set_links.h"
#include "mapview/view/map_transform_config.h"
#include "mapdb/config/reader/config_reader.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/config/map/map_config_names.h"
#include "mapdb/config/mapset/state_list.h"
#include "mapdb/config/map/zoom_limits.h"
#include "tests/mapdb/container_fixture.h"
#include "tests/mapview/view/map_set_fixture.h"
#include "tests/support/map_set_writer.h"

namespace ostrel {
namespace {

using testing::IniWriter;
using testing::LayerLine;
using testing::MapSetWriter;

class MapSetConfigTest : public ContainerFixture {
 protected:
  // Closes what an earlier call attached, so a test can mount several sets in turn. It has to come
  // before the LoadedMapSet is built, because building it reads the files. A failed attach returns
  // from Mount alone, not from the test.
  void Mount(const MapSetWriter& set, bool binary = false) {
    CloseMapContainers();
    ASSERT_TRUE(AttachBytes(0, set.Bytes(binary)));
  }
};

// A one-map set whose base file holds the given sections after a layer.
MapSetWriter OneMap(const std::function<void(IniWriter&)>& more) {
  MapSetWriter set;
  IniWriter& base = set.File("lay_info.ini");
  // Two layers make 0 and 1 the valid layer numbers and 2 the first one beyond the map, which the
  // layer control cases rely on. Keys that the callback adds without opening a section would
  // follow these.
  base.Section("LAYERS").Key("NUMBER", 2).Key("0", LayerLine("A", "a", 0)).Key("1", LayerLine("B", "b", 0));
  more(base);
  return set;
}

// Every result of a load as text, field by field, for comparing two loads.
std::string Dump(const LoadedMapSet& s) {
  // The load must have gone through Run, since pointers such as the state list and the
  // interpreters are followed without a check. A new result of the loader has to be added here, or
  // a difference between the two file forms in it goes unnoticed.
  std::ostringstream out;
  auto list = [&out](const char* name, const auto& values) {
    out << name << ":";
    // The plus sign widens 8-bit values to int, so that they are printed as numbers and not as
    // characters.
    for (const auto& v : values) out << " " << +v;
    out << "\n";
  };
  const MapSetConfig& c = *s.config;
  out << "maps " << c.MapCount() << " layers " << c.TotalLayerCount << " flags " << s.layersLoaded << s.searchLoaded
      << s.haveBounds << s.groupsLoaded << s.infoLoaded << s.inspectionLoaded << s.interpretersLoaded << "\n";
  for (const auto& m : c.Maps) {
    out << "map " << m->MapIndex << " " << m->FirstLayer << " " << m->LayerCount << " " << m->FirstPoiLayer << " "
        << m->PoiIndex << " ranges " << m->PlainStart << "/" << m->PlainCount << " " << m->SearchStart << "/"
        << m->SearchCount << " " << m->LabelStart << "/" << m->LabelCount << " tables " << m->FirstGroupEntry << "/"
        << m->GroupCount << " flags " << m->NonBaseFlag << m->GreyOnly << "\n";
  }
  // A record without a name or data file prints "-", so a missing entry shows up in the comparison
  // instead of being followed as a null pointer.
  for (const LayerRecord& r : s.layers) {
    out << "layer " << (r.Name ? r.Name : "-") << " " << (r.DataFile ? r.DataFile->name : "-") << " "
        << r.NameTableIndex << " " << r.TableIndex << " " << r.DatabaseIndex << " " << r.Searchable << " "
        << r.MapIndex << " " << +r.RedundantLabels << " colours " << +r.Color << " " << +r.NormalColor << " "
        << +r.MarineColor << " styles " << r.Style << " " << r.NormalStyle << " " << r.MarineStyle;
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
    // The stored value is an index into the shared list of field names. The at() call throws for
    // an index beyond that list, so a bad index cannot pass as text.
    for (uint16_t f : t.AddedFields) out << " +" << AddedFieldNames().Items.at(f);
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
    // The shield's text is printed as present or absent, because its address would differ between
    // two loads that are otherwise equal.
    for (int k = 0; k < g.ShieldCount; ++k)
      out << " shield " << g.Shields[k].Number << " " << g.Shields[k].Kind << " " << (g.Shields[k].Text != nullptr);
    for (const DrawOrderRange& r : g.Ranges) out << " range " << r.First << "/" << r.Count;
    if (g.SearchGroups != nullptr) {
      out << " search " << g.SearchGroups->Count << " " << g.SearchGroups->AddressGroup;
      list(" groups", g.SearchGroups->Groups);
    }
    for (const ColourList* cl : {&g.PointColours, &g.LineColours, &g.AreaColours}) {
      out << " colours " << cl->First << "-" << cl->Last;
      // The Empty test guards the walk: an empty list has no entries to follow between First and
      // Last, while in a filled one both ends are included.
      for (uint32_t i = cl->First; !cl->Empty() && i <= cl->Last; ++i)
        out << " " << cl->Entry(i)->Style << "/" << +cl->Entry(i)->Colour;
    }
    const MapCoverageRegion& r = g.Coverage;
    out << " coverage " << r.StartScale << " " << r.CurrentScale << " " << r.PointCount << " " << r.FromBox;
    for (double v : r.Box) out << " " << v;
    for (double v : r.RegionBox) out << " " << v;
    // The points lie as x and y in one flat array, so a region of three points prints six numbers.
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
  out << "city " << s.set.CityGroup << " states " << s.set.States->First << "-" << s.set.States->Last;
  for (const std::string& a : s.set.States->Abbreviations) out << " " << a;
  out << "\n";
  out << "inspection " << s.inspectionCount << ":";
  // The inspection array can be larger than its filled part, so the count and not the size ends
  // the loop.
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
  // Only the codes that are set are printed, with their place. Two loads that forbid different
  // codes therefore still give different texts.
  for (int cls = 0; cls < 3; ++cls)
    for (int code = 0; code < kForbiddenSemTypeCodes; ++code)
      if (s.forbidden.Flags[cls][code] != 0) out << "forbidden " << cls << " " << code << "\n";
  for (uint16_t t = 0; t < LoadedMapSet::kAttributeTables; ++t)
    for (uint16_t f = 0; f < LoadedMapSet::kFieldsPerTable; ++f) {
      const FieldSlot* slot = s.interpreters->Slot(t, f);
      out << "slot " << t << "." << f << " " << +slot->Kind << " " << +slot->Visible << "\n";
    }
  for (const PoiIconMap& m : s.poiMaps) list("poi", m.Icons);
  out << "bounds";
  for (double v : s.bounds) out << " " << v;
  if (s.transform != nullptr) {
    // One screen point sent through the transform stands for its inner values: a difference in
    // scale or centre between the loads would generally move the result.
    MapPoint p = s.transform->ScreenToMap(191, 191);
    out << " transform " << s.transform->Valid << " " << p.X << " " << p.Y;
  }
  // This table belongs to the program and not to s, so it shows the load that came last. Dump has
  // to be called before another set is loaded.
  const MapNoticeTable& notices = CurrentMapNotices();
  out << "\nnotices " << notices.Count;
  for (int k = 0; k < notices.Count; ++k) out << " [" << notices.Lines[k] << "]";
  return out.str();
}

TEST_F(MapSetConfigTest, TextAndBinaryFormsGiveTheSameResults) {
  // Indexed by the binary flag: 0 holds the text form and 1 the binary form.
  std::string dumps[2];
  for (bool binary : {false, true}) {
    Mount(testing::StandardMapSet(), binary);
    LoadedMapSet s;
    ASSERT_NE(s.config->GetBaseMapReader(), nullptr);
    // Makes sure that the two passes really go through different readers; otherwise equal dumps
    // would prove nothing.
    EXPECT_EQ(s.config->GetBaseMapReader()->Form(), binary ? kConfigBinary : kConfigText);
    s.Run();
    dumps[binary] = Dump(s);
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_NE(dumps[0].find("table STREETS"), std::string::npos);  // the dumps did load something
}

TEST_F(MapSetConfigTest, StandardSetThroughEveryStep) {
  Mount(testing::StandardMapSet());
  LoadedMapSet s;
  // The reads up to Run use the configuration alone. The base map has 8 layers and the detail map
  // 3, which gives the total of 11 and puts the detail map's first layer at 8.
  ASSERT_EQ(s.config->MapCount(), 2);
  EXPECT_EQ(s.config->TotalLayerCount, 11);
  EXPECT_EQ(s.config->Name, "lay_info.ini");
  EXPECT_EQ(s.config->Maps[1]->FirstLayer, 8);
  double metric = -1;
  s.config->GetMetricInfo(metric);
  EXPECT_EQ(metric, 0.5);
  s.Run();
  ASSERT_TRUE(s.layersLoaded && s.searchLoaded && s.groupsLoaded && s.infoLoaded && s.inspectionLoaded);
  EXPECT_TRUE(s.interpretersLoaded);
  ASSERT_NE(s.transform, nullptr);
  EXPECT_EQ(s.transform->Valid, 1);

  // The colour lists of the layers: LAY_COLOR gives layer 3 its colour and
  // style, LAY_COLOR4BITS layer 0 its marine colour and style.
  EXPECT_EQ(s.layers[3].Color, 10);
  EXPECT_EQ(s.layers[3].Style, ParseStyleName("DASH_FILL"));
  EXPECT_EQ(s.layers[0].Color, 7);
  EXPECT_EQ(s.layers[0].MarineColor, 6);
  EXPECT_EQ(s.layers[0].MarineStyle, ParseStyleName("MSOLID_LINE"));
  EXPECT_EQ(s.groups[0].LayerFlags[1], 0);  // the base map has colours of its own

  // Bounds: the union of both maps' rectangles.
  ASSERT_TRUE(s.haveBounds);
  EXPECT_EQ(std::vector<double>(s.bounds, s.bounds + 4), (std::vector<double>{9, 12, -50, -46}));

  // Name tables: STREETS, CITIES, the POI table, one per unused base layer,
  // then the detail map's ROADS and its unused layer.
  ASSERT_EQ(s.tableCount, 7);
  // The place in this array is the expected name table index. Layers are numbered through the
  // whole set, so layers 0 and 1 of the detail map's ROADS appear as 8 and 9. The attribute table
  // number starts again in each database, which is why ROADS can have 0 as Water does.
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
    EXPECT_EQ(t.LayerIndexes, expected[k].layers);
    EXPECT_EQ(t.TableIndex, expected[k].attributeTable);
    EXPECT_EQ(t.DatabaseIndex, expected[k].database);
    EXPECT_EQ(t.MapIndex, expected[k].map);
    // Checks the link in the other direction as well: each layer a table lists must name that
    // table.
    for (uint16_t layer : t.LayerIndexes) EXPECT_EQ(s.layers[layer].NameTableIndex, k);
  }
  const NameTable& streets = s.tables[0];
  // The ids are the numbers given in the configuration, while LayerIndexes are places in the set's
  // layer array. For STREETS these are 100 and 101 against 0 and 1.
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
  // Both ends of these ranges are included. The base map owns tables 0 to 4 and layers 0 to 7;
  // tables 5 and 6 and layers 8 to 10 belong to the detail map.
  EXPECT_EQ(base.FirstNameTable, 0);
  EXPECT_EQ(base.LastNameTable, 4);
  EXPECT_EQ(base.LastLayer, 7);
  EXPECT_EQ(base.MarineBackground, 10);
  // Slots are counted from 1 in the file and from 0 here, so index 2 is slot 3. A colour keeps the
  // upper four bits of each channel: FF8000 becomes F, 8 and 0, thus 0x0F80.
  EXPECT_EQ(base.CustomColours[2], 0x0F80);
  EXPECT_EQ(base.CustomColours[4], 0x00F0);
  EXPECT_EQ(base.CustomColours[0], kUnsetCustomColour);
  ASSERT_NE(base.Control, nullptr);
  EXPECT_EQ(base.Control->Count, 2);  // NUM_MAPS 3, but only MAP0 and MAP1 are there
  EXPECT_EQ(base.Control->CentreReference, 1);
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
  EXPECT_EQ(detail.Coverage.FromBox, 0);
  EXPECT_EQ(std::vector<double>(detail.Coverage.RegionBox, detail.Coverage.RegionBox + 4),
            (std::vector<double>{1, 2, 3, 9}));

  // Search settings of the set, from the base map.
  ASSERT_NE(s.set.SearchGroups, nullptr);
  // The set takes its search groups from the base map, while the detail map's 3 and 4 stay in its
  // own group.
  EXPECT_EQ(s.set.SearchGroups->Groups, (std::vector<int16_t>{0, 1, 2}));
  EXPECT_EQ(s.set.CityGroup, 1);
  ASSERT_NE(s.set.States, nullptr);
  EXPECT_EQ(s.set.States->First, 1);
  EXPECT_EQ(s.set.States->Last, 3);
  EXPECT_EQ(*s.set.States->Find(2), "BB");

  // The inspection order: search layers of the last map first, then the
  // detail map's TOT_INSP_ORDER (9 names no layer of it), then the base
  // map's ordinary layers without its S_LAYS layers, last first.
  std::vector<uint16_t> order(s.inspection.begin(), s.inspection.begin() + s.inspectionCount);
  // Layers 7, 6, 5 and 1 are the search layers. Then 10 and 8 are the detail map's own layers 2
  // and 0, moved up by its first layer 8. The remaining base layers 4, 3, 2 and 0 end the list.
  // Layer 9 is in none of these parts and so is not in the order.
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
  // Code 5 is forbidden for 11 but allowed for 12, so a ban holds for its own class and does not
  // spread to the same code in another.
  EXPECT_TRUE(IsSemTypeLabelAllowed(s.forbidden, 12, 5));
  // A slot is found by the attribute table and not by the name table. CITIES is name table 1 and
  // ROADS name table 5, but their slots are under attribute tables 1 and 0; STREETS, name table 0,
  // is under 2.
  EXPECT_EQ(s.interpreters->Slot(1, 2)->Kind, kStateIndexInterpreter);  // CITIES' table, field 2
  EXPECT_EQ(s.interpreters->Slot(0, 1)->Kind, kStateIndexInterpreter);  // ROADS' table, field 1
  EXPECT_EQ(s.interpreters->Slot(2, 1)->Visible, 0);                    // STREETS' table, field 1
  EXPECT_EQ(s.poiMaps[0].Icons[10], 22);  // 10 MARINA 10 FUEL: the first pair wins
  EXPECT_EQ(s.poiMaps[0].Icons[20], 0);   // "Marina" is not a known name
  EXPECT_EQ(s.layers[6].Style, 0);        // the POI layers take their icon table

  // Notices: the base map's two lines and the detail map's one.
  EXPECT_EQ(MapSetNoticeTexts(),
            (std::vector<std::string>{"(c) Ostrel test maps", "Roads 2024", "Detail survey"}));
  // The source is shared by the program, so it is set back to null below and does not reach into
  // later tests.
  SetMapNoticeSource(&MapSetNoticeTexts);
  EXPECT_EQ(MapNoticeLines().size(), 3u);
  SetMapNoticeSource(nullptr);
}

// The maps of "add_maps.cfg": as many as announced and named (a file that
// does not open keeps its slot without layers).
TEST_F(MapSetConfigTest, AddMapsLine) {
  // The maps are told apart by their layer counts: 8 for the base map, 3 for detail.ini, 1 for
  // second.ini and 0 for a file that does not open.
  MapSetWriter set = testing::StandardMapSet();
  IniWriter& second = set.File("second.ini");
  second.Section("MAP_INFO").Key("BND_BOX", "0 1 0 1");
  second.Section("LAYERS").Key("NUMBER", 1).Key("0", LayerLine("X", "x", 0));
  struct Case {
    const char* line;  // null: no add_maps.cfg
    std::vector<uint16_t> layers;
  } cases[] = {
      {nullptr, {8}},
      {"", {8}},
      {"2 detail.ini", {8, 3}},  // announces two, names one
      {"1 second.ini detail.ini", {8, 1}},
      {"2 second.ini detail.ini", {8, 1, 3}},
      {"-1 detail.ini", {8}},
      {"2147483647 detail.ini", {8, 3}},
      {"1", {8}},
      {"x detail.ini", {8}},
      {"2 missing.ini second.ini\r\n9 detail.ini", {8, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line != nullptr ? c.line : "(none)");
    MapSetWriter written = set;
    // The standard set brings its own add_maps.cfg, which has to go first so that the null case
    // really runs without one.
    written.Remove("add_maps.cfg");
    if (c.line != nullptr) written.Plain("add_maps.cfg", c.line);
    Mount(written);
    LoadedMapSet s;
    std::vector<uint16_t> layers;
    for (const auto& map : s.config->Maps) layers.push_back(map->LayerCount);
    EXPECT_EQ(layers, c.layers);
    s.Run();
    // One map without layers is enough to make the layer step fail, so the flag is expected to be
    // set only when no count in the case is 0.
    EXPECT_EQ(s.layersLoaded, std::find(c.layers.begin(), c.layers.end(), 0) == c.layers.end());
  }
  // Additional maps without MAP_NAME are named by their index.
  set.Plain("add_maps.cfg", "2 second.ini detail.ini");
  Mount(set);
  LoadedMapSet s;
  s.Run();
  ASSERT_EQ(s.groups.size(), 3u);
  EXPECT_STREQ(s.groups[1].Name, "ADD_MAP#1");
  EXPECT_STREQ(s.groups[2].Name, "ADD_MAP#2");
}

TEST_F(MapSetConfigTest, MapsBeyondTheLayerNumbersEndTheSet) {
  MapSetWriter set;
  set.File("lay_info.ini").Section("LAYERS").Key("NUMBER", 40000);
  set.File("big.ini").Section("LAYERS").Key("NUMBER", 30000);
  set.File("small.ini").Section("LAYERS").Key("NUMBER", 20000);
  // The base map's 40000 and small.ini's 20000 make 60000. With big.ini the sum would be 90000,
  // and the last small.ini would bring it to 80000, so neither has room.
  set.AddMaps("3 small.ini big.ini small.ini");
  Mount(set);
  std::unique_ptr<MapSetConfig> config = LoadMapSetConfig("lay_info.ini");
  ASSERT_EQ(config->MapCount(), 2);  // 40000 + 20000; 30000 more would pass 65534
  EXPECT_EQ(config->TotalLayerCount, 60000);
}

TEST_F(MapSetConfigTest, BaseFileThatDoesNotOpenLeavesNoMaps) {
  MapSetWriter set;
  set.AddMaps("1 detail.ini");
  set.File("detail.ini").Section("COPYRIGHT").Key("1", "never shown");
  Mount(set);
  // A leftover count from an earlier load. The check for 0 below shows that loading clears the
  // notices even when the base file is missing.
  CurrentMapNotices().Count = 5;
  LoadedMapSet s;
  EXPECT_EQ(s.config->MapCount(), 0);
  EXPECT_EQ(s.config->TotalLayerCount, 0);
  EXPECT_EQ(CurrentMapNotices().Count, 0);
  EXPECT_EQ(ReadMapSetTransform(*s.config), nullptr);
  double rect[4];
  EXPECT_FALSE(s.config->GetBoundRect(rect));
  // Called without Run, to see the defaults alone: the search group object exists with a count of
  // -1, the city group is 4 and the built-in state list is used. Callers can therefore follow
  // these pointers even for a set without maps.
  MapSet set2;
  s.config->LoadSearchGroups(set2);
  EXPECT_EQ(set2.SearchGroups->Count, -1);
  EXPECT_EQ(set2.CityGroup, 4);
  EXPECT_EQ(set2.States->Last, kBuiltInStateLast);
}

TEST(MapVersionTest, VersionTexts) {
  // With a point, the whole part counts thousands and up to three digits after it are filled up
  // with zeros: "1.05" gives 1000 + 050, and "1.2345" drops the 5. Without a point the number
  // stays as it is, so "10" is 10 and lower than "2.", which is 2000. A part that does not start
  // with a digit counts as 0, as in "v1.5", which gives 500.
  struct Case {
    const char* text;
    uint16_t version;
  } cases[] = {{"1.5", 1500}, {"1.05", 1050}, {"10", 10},      {"2.", 2000},   {"1.044", 1044},
               {"3", 3},      {"", 0},        {"1.2345", 1234}, {"1.x5", 1000}, {"v1.5", 500}};
  for (const Case& c : cases) EXPECT_EQ(ParseMapVersion(c.text), c.version) << c.text;
}

TEST_F(MapSetConfigTest, NoticesComeFromTheFirstTwoFilesOnly) {
  MapSetWriter set;
  auto map = [&set](const std::string& file, int lines) {
    IniWriter& ini = set.File(file);
    // Additional maps need IS_ADD 1 here, since they have no BND_BOX and the info step would
    // otherwise stop at the first of them.
    if (file != "lay_info.ini") ini.Section("MAP_INFO").Key("IS_ADD", 1);
    ini.Section("LAYERS").Key("NUMBER", 1).Key("0", LayerLine("L", file.substr(0, 2), 0));
    ini.Section("COPYRIGHT");
    for (int k = 1; k <= lines; ++k) ini.Key(std::to_string(k), file + " line " + std::to_string(k) + " cut here");
  };
  // Thirteen lines are offered in all, 7, 4 and 2, of which the shared table keeps nine.
  map("lay_info.ini", 7);
  map("one.ini", 4);
  map("two.ini", 2);
  set.AddMaps("2 one.ini two.ini");
  Mount(set);
  LoadedMapSet s;
  // Read before Run on purpose: the shared notice table is filled while the configuration is being
  // read, the lines of each group later.
  const MapNoticeTable& notices = CurrentMapNotices();
  ASSERT_EQ(notices.Count, 9);  // 7 of the base map, 2 of the first additional map
  EXPECT_STREQ(notices.Lines[0], "lay_info.ini line 1 cut");  // at most 23 characters
  // This line has exactly 23 characters and stays whole, while the base map's first line, five
  // characters longer, loses its last word.
  EXPECT_STREQ(notices.Lines[8], "one.ini line 2 cut here");
  s.Run();
  EXPECT_EQ(s.groups[1].NoticeCount, 4);  // a group keeps its own lines
  EXPECT_EQ(s.groups[2].NoticeCount, 2);
}

TEST_F(MapSetConfigTest, CustomColours) {
  // The value is a count followed by pairs of slot and colour. The last six digits count, so
  // 12345678 is read as 345678 and becomes 0x0357; fewer than six digits leave the slot unset.
  // Slots 0 and 7 are refused, a count above the pairs present does no harm, and a negative one
  // reads nothing. Unset slots hold 65535.
  struct Case {
    const char* value;
    uint16_t slot3;
  } cases[] = {{"1 3 FF8000", 0x0F80},   {"1 3 0xFF8000", 0x0F80}, {"1 3 0XFF8000", 0x0F80},
               {"1 3 FFF", 65535},       {"1 3 0xFFF", 65535},     {"2 0 FF8000 7 FF8000", 65535},
               {"9 3 FF8000", 0x0F80},   {"-1 3 FF8000", 65535},   {"1 3 12345678", 0x0357},
               {"1 3 zzFF8000", 0x0F80}, {"", 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Mount(OneMap([&c](IniWriter& ini) { ini.Section("COLORS4BITS").Key("MYCOLORS", c.value); }));
    LoadedMapSet s;
    s.Run();
    EXPECT_EQ(s.groups[0].CustomColours[2], c.slot3);
    // Slots 1 and 6 must stay unset in each case, which would catch a refused slot number being
    // written to a neighbour.
    EXPECT_EQ(s.groups[0].CustomColours[0], 65535);
    EXPECT_EQ(s.groups[0].CustomColours[5], 65535);
  }
}

// An additional map: IS_ADD 1 reads none of the detail-map keys; IS_ADD 0
// without BND_BOX stops LoadMapInfo at that map.
TEST_F(MapSetConfigTest, IsAddAndMissingBox) {
  for (int isAdd : {1, 0}) {
    SCOPED_TRACE(isAdd);
    MapSetWriter set = testing::StandardMapSet();
    IniWriter& extra = set.File("extra.ini");
    extra.Section("MAP_INFO").Key("IS_ADD", isAdd).Key("MAP_NAME", "Extra").Key("START_SCALE", "7");
    extra.Section("LAYERS").Key("NUMBER", 1).Key("0", LayerLine("E", "e", 0));
    extra.Section("GROUPS").Key("SEARCH_GROUPS", "1 9");
    extra.Section("SYMBOLS").Key("SUPERLAYER_OFF", "5");
    extra.Section("DYNA_LBLS_ACLV_INFO").Key("HIGHWAY_SHIELDS", "1 40 3");
    set.File("third.ini").Section("MAP_INFO").Key("IS_ADD", 1);
    set.File("third.ini").Section("LAYERS").Key("NUMBER", 1).Key("0", LayerLine("T", "t", 0));
    // In the groups the base map is 0, detail.ini 1, extra.ini 2 and third.ini 3. Third.ini is
    // valid by itself, so its state shows whether the step went on past extra.ini.
    set.AddMaps("3 detail.ini extra.ini third.ini");
    Mount(set);
    LoadedMapSet s;
    s.Run();
    const MapGroup& g = s.groups[2];
    EXPECT_STREQ(g.Name, "Extra");
    // Without IS_ADD the detail-map keys before BND_BOX are read.
    EXPECT_EQ(g.SearchGroups != nullptr, isAdd == 0);
    EXPECT_EQ(g.SuperlayerOff, isAdd == 0 ? 5 : 0);
    EXPECT_EQ(g.ShieldCount, isAdd == 0 ? 1 : 0);
    EXPECT_EQ(g.Coverage.PointCount, 0);
    // With IS_ADD 0 the keys read before the missing box keep their values, but the group is not
    // marked as loaded. The presence of data in a group is therefore no sign that its load
    // succeeded.
    EXPECT_EQ(g.Loaded, isAdd);
    EXPECT_EQ(s.infoLoaded, isAdd == 1);
    EXPECT_EQ(s.groups[3].Loaded, isAdd);  // maps after a failed one keep their built values
    EXPECT_EQ(s.groups[3].Name[0] != '\0', isAdd == 1);
  }
}

TEST_F(MapSetConfigTest, DetailMapWithoutRegionTakesItsBox) {
  MapSetWriter set = testing::StandardMapSet();
  // A null value takes the key out of the file, which is different from an empty text.
  set.SetKey("detail.ini", "REGION", nullptr);
  set.SetKey("detail.ini", "START_SCALE", nullptr);
  Mount(set);
  LoadedMapSet s;
  s.Run();
  const MapCoverageRegion& r = s.groups[1].Coverage;
  EXPECT_EQ(r.FromBox, 1);
  EXPECT_EQ(r.StartScale, 20000000.0);
  ASSERT_EQ(r.PointCount, 4);
  // The box, x from 1 to 2 and y from 3 to 9, becomes its four corners in order around it: (1,3),
  // (2,3), (2,9), (1,9).
  EXPECT_EQ(std::vector<double>(r.Points.get(), r.Points.get() + 8), (std::vector<double>{1, 3, 2, 3, 2, 9, 1, 9}));
  EXPECT_EQ(std::vector<double>(r.RegionBox, r.RegionBox + 4), (std::vector<double>{1, 2, 3, 9}));
}

TEST_F(MapSetConfigTest, RegionCountsBeyondThePoints) {
  // The points are limited by the whole pairs present, whatever the count says: 60000 with two
  // pairs gives 2, and "2 1 3 2" gives 1 because the last x has no y. A negative count takes the
  // pairs present. When no point is left, as with 0 or "abc", the region falls back to the box and
  // its 4 corners.
  struct Case {
    const char* region;
    uint16_t points;
  } cases[] = {{"3 1 3 2 3 1.5 9", 3}, {"60000 1 3 2 3", 2}, {"2 1 3 2", 1}, {"0 1 3", 4},
               {"-1 1 3 2 3", 2},      {"abc", 4},           {"1 nan inf", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region);
    MapSetWriter set = testing::StandardMapSet();
    set.SetKey("detail.ini", "REGION", c.region);
    Mount(set);
    LoadedMapSet s;
    s.Run();
    EXPECT_EQ(s.groups[1].Coverage.PointCount, c.points);
  }
}

TEST_F(MapSetConfigTest, LayerControlEntries) {
  // The last two numbers of a MAP value are its first and last layer within the map. Reading ends
  // at the first entry that is empty or not found after the one before, so a MAP2 behind an empty
  // MAP1 is not counted. A layer outside the map, such as -1 or 2, drops the whole table, even if
  // another entry is good.
  struct Case {
    std::vector<std::pair<std::string, std::string>> keys;
    int entries;  // -1: no table
  } cases[] = {
      {{{"NUM_MAPS", "3"}, {"MAP0", "1 9 0 1 0 1 0 1"}, {"MAP1", ""}, {"MAP2", "1 9 0 1 0 1 0 0"}}, 1},
      {{{"NUM_MAPS", "2"}, {"MAP1", "1 9 0 1 0 1 0 0"}, {"MAP0", "1 9 0 1 0 1 0 1"}}, 1},  // MAP1 above MAP0
      {{{"NUM_MAPS", "99999"}, {"MAP0", "1 9 0 1 0 1 0 1"}, {"MAP1", "1 9 0 1 0 1 1 1"}}, 2},
      {{{"NUM_MAPS", "-2"}, {"MAP0", "1 9 0 1 0 1 0 1"}}, -1},
      {{{"NUM_MAPS", "1"}, {"MAP0", "1 9 0 1 0 1 0 2"}}, -1},   // layer 2 is beyond the map's two
      {{{"NUM_MAPS", "2"}, {"MAP0", "1 9 0 1 0 1 -1 0"}, {"MAP1", "1 9 0 1 0 1 0 1"}}, -1},
      {{{"NUM_MAPS", "0"}, {"MAP0", "1 9 0 1 0 1 0 1"}}, -1},
  };
  for (const Case& c : cases) {
    // The trace uses the second key, so each case needs at least two.
    SCOPED_TRACE(c.keys[0].second + " " + c.keys[1].first);
    Mount(OneMap([&c](IniWriter& ini) {
      ini.Section("LAYER_CTRL");
      for (const auto& [key, value] : c.keys) ini.Key(key, value);
    }));
    LoadedMapSet s;
    s.Run();
    const LayerControl* control = s.groups[0].Control;
    if (c.entries < 0) {
      EXPECT_EQ(control, nullptr);
      continue;
    }
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Count, c.entries);
    EXPECT_LE(control->Count, control->Capacity);
    // The announced number does not set the size: with NUM_MAPS 99999 and two entries, room is
    // made for two.
    EXPECT_EQ(control->Capacity, c.entries);  // sized by the entries present
  }
}

TEST_F(MapSetConfigTest, DatabaseNames) {
  MapSetWriter set = testing::StandardMapSet();
  set.File("third.ini").Section("LAYERS").Key("NUMBER", 1).Key("DB_NAME", std::string(40, 'T'));
  set.File("third.ini").Key("0", LayerLine("T", "t", 0));
  set.AddMaps("2 detail.ini third.ini");
  set.SetKey("detail.ini", "DB_NAME", nullptr);
  Mount(set);
  LoadedMapSet s;
  s.Run();
  EXPECT_EQ(s.sources.Names, "basedb;" + std::string(kDatabaseNameLimit, 'T'));
  ASSERT_EQ(s.sources.Databases.size(), 2u);
  // Database indexes count the databases named and not the maps. The detail map has none now, so
  // the third map, whose single layer is 8 + 3 = 11, gets index 1 and not 2.
  EXPECT_EQ(s.layers[11].DatabaseIndex, 1);  // the third map's layer: the second database
  // The value kNoLayer also serves as the mark for "no database", in layers as well as in name
  // tables.
  EXPECT_EQ(s.layers[9].DatabaseIndex, kNoLayer);
  EXPECT_EQ(s.tables[5].DatabaseIndex, kNoLayer);
  EXPECT_EQ(s.tables[0].DatabaseIndex, 0);

  set.SetKey("lay_info.ini", "DB_NAME", nullptr);
  set.AddMaps("1 detail.ini");
  Mount(set);
  LoadedMapSet none;
  none.Run();
  EXPECT_TRUE(none.sources.Names.empty());
  EXPECT_TRUE(none.sources.Databases.empty());
  for (const LayerRecord& r : none.layers) {
    // Records without a name are passed over, since their database index is not part of this
    // check.
    if (r.Name != nullptr) {
      EXPECT_EQ(r.DatabaseIndex, kNoLayer);
    }
  }
  EXPECT_EQ(OpenAttributeDatabase(*none.config, none.layers.data(), none.tables), nullptr);
}

TEST_F(MapSetConfigTest, SearchGroupsAndStateListOfTheSet) {
  // ABB_NUM gives the highest number first: "12 10" with three names makes 10 AB, 11 CD and 12 EF.
  // A city group of 0 gives the default 4, and a search count of 5 with two numbers gives 2. The
  // list beginning with AL AK CO yields the built-in states despite a valid range. An open quote
  // keeps the range but leaves state 11 with an empty name.
  struct Case {
    std::vector<std::pair<std::string, std::string>> keys;
    int16_t searchCount, city, first, last;
    const char* second;  // abbreviation of first + 1
  } cases[] = {
      {{}, -1, 4, 1, 74, "AK"},
      {{{"CITY_GROUP", "0"}, {"SEARCH_GROUPS", "5 1 2"}}, 2, 4, 1, 74, "AK"},
      {{{"CITY_GROUP", "3"}, {"ABB_NUM", "12 10"}, {"ABB_LIST", "AB CD EF"}}, -1, 3, 10, 12, "CD"},
      {{{"ABB_NUM", "12 10"}, {"ABB_LIST", "AL AK CO CT DE DC FL GA HI"}}, -1, 4, 1, 74, "AK"},
      {{{"ABB_NUM", "10 12"}, {"ABB_LIST", "AB CD"}}, -1, 4, 1, 74, "AK"},   // highest below lowest
      {{{"ABB_NUM", "12"}, {"ABB_LIST", "AB CD"}}, -1, 4, 1, 74, "AK"},      // one number: built-in
      {{{"ABB_NUM", "12 10"}}, -1, 4, 1, 74, "AK"},                         // no list: built-in
      {{{"ABB_NUM", "12 10"}, {"ABB_LIST", "AB \"CD EF"}}, -1, 4, 10, 12, ""},
  };
  for (const Case& c : cases) {
    Mount(OneMap([&c](IniWriter& ini) {
      ini.Section("GROUPS");
      for (const auto& [key, value] : c.keys) ini.Key(key, value);
    }));
    LoadedMapSet s;
    // Only this step is run, as the state list and the groups of the set depend on no other.
    s.config->LoadSearchGroups(s.set);
    EXPECT_EQ(s.set.SearchGroups->Count, c.searchCount);
    EXPECT_EQ(s.set.CityGroup, c.city);
    EXPECT_EQ(s.set.States->First, c.first);
    EXPECT_EQ(s.set.States->Last, c.last);
    ASSERT_NE(s.set.States->Find(uint16_t(c.first + 1)), nullptr);
    EXPECT_EQ(*s.set.States->Find(uint16_t(c.first + 1)), c.second);
  }
}

TEST_F(MapSetConfigTest, InspectionOrderThatDoesNotFitIsRefused) {
  MapSetWriter set = testing::StandardMapSet();
  // Each of the twelve numbers is a valid layer of the detail map, so it is the length that fails:
  // with the base map's four search layers in front there would be sixteen entries in a set of
  // eleven layers.
  set.SetKey("detail.ini", "TOT_INSP_ORDER", "12 0 1 2 0 1 2 0 1 2 0 1 2");
  Mount(set);
  LoadedMapSet s;
  // A value the loader would not produce here. Finding it again after Run shows that a refused
  // order leaves the caller's count as it was.
  s.inspectionCount = 77;
  s.Run();
  EXPECT_FALSE(s.inspectionLoaded);
  EXPECT_EQ(s.inspectionCount, 77);
}

TEST_F(MapSetConfigTest, FieldInterpreterEntries) {
  // After the name between exclamation marks come a count and pairs of name table and field: "1 0
  // 3" is one pair, field 3 of table 0. Empty entries and missing pairs are passed over and the
  // load still succeeds, whereas an unknown kind, table or field makes it fail. The huge NUMBER
  // has no entries behind it and is no error.
  struct Case {
    std::vector<std::pair<std::string, std::string>> keys;
    bool ok;
  } cases[] = {
      {{{"NUMBER", "2"}, {"0", ""}, {"1", "!STATE_IND_FLD! 1 0 3"}}, true},
      {{{"NUMBER", "1"}, {"0", "!OTHER! 1 0 3"}}, false},             // a kind not known
      {{{"NUMBER", "1"}, {"0", "!STATE_IND_FLD! 1 5 3"}}, false},     // no fifth name table
      {{{"NUMBER", "1"}, {"0", "!STATE_IND_FLD! 1 -1 3"}}, false},
      {{{"NUMBER", "1"}, {"0", "!STATE_IND_FLD! 1 0 99"}}, false},    // no field 99
      {{{"NUMBER", "1"}, {"0", "!STATE_IND_FLD! 9 0 3"}}, true},      // pairs beyond the value
      {{{"NUMBER", "1"}, {"0", "!! 1 0 3"}}, true},                    // an empty name is skipped
      {{{"NUMBER", "2147483647"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.back().second);
    Mount(OneMap([&c](IniWriter& ini) {
      ini.Section("FLDS_INTERPRETATORS");
      for (const auto& [key, value] : c.keys) ini.Key(key, value);
    }));
    LoadedMapSet s;
    s.Run();
    EXPECT_EQ(s.interpretersLoaded, c.ok);
  }
  // The map has a name table per layer: 0 and 1, no 2.
  Mount(OneMap([](IniWriter& ini) { ini.Section("UNVISIBLE_FIELDS").Key("FIELDS", "2 0 1 2 1"); }));
  LoadedMapSet hidden;
  hidden.Run();
  EXPECT_FALSE(hidden.interpretersLoaded);
  // The value holds two pairs, (0, 1) and (2, 1). The first is carried out before the second
  // fails, and it is not undone, so field 1 of table 0 stays hidden although the step reports
  // failure.
  EXPECT_EQ(hidden.interpreters->Slot(0, 1)->Visible, 0);
}

TEST_F(MapSetConfigTest, ScalesAndZoomLimitsAreReset) {
  Mount(testing::StandardMapSet());
  LoadedMapSet s;
  s.Run();
  // One value in each shared table is changed first, so that the checks below can pass only if the
  // reset writes the tables again.
  GetFirstZoomLimitTable()[0] = 1;
  GetSecondZoomLimitTable()[4] = 1;
  s.scales.CurrentIndex = 2;
  EXPECT_EQ(s.config->ResetScales(s.scales), 0);
  EXPECT_EQ(GetFirstZoomLimitTable(), (ZoomLimitTable{9, 8, 7, 7, 7}));
  EXPECT_EQ(GetSecondZoomLimitTable(), (ZoomLimitTable{11, 10, 10, 10, 10}));
  EXPECT_EQ(s.scales.ScaleCount, kDefaultScaleCount);
  EXPECT_EQ(s.scales.LevelCount, kDefaultScaleCount);  // the level table is never shortened
  double largest = 0, smallest = 0;
  // After the reset the range runs from 20000000 down to 10. The upper end is also the start scale
  // that a coverage region gets when its map names none.
  s.config->GetScaleRange(largest, smallest);
  EXPECT_EQ(largest, 20000000.0);
  EXPECT_EQ(smallest, 10.0);
}

}  // namespace
}  // namespace ostrel
