/*
 * Opens the base map and the additional maps of a set and joins them into one numbering of layers,
 * then answers the set's questions by walking Maps in order. Load gives each map its FirstLayer,
 * so a layer's place in the set is FirstLayer plus its number within the map. LoadGroups then
 * places the maps' name tables one after another and leaves FirstGroupEntry and GroupCount in each
 * map it reaches. CollectAttributeSources and LoadFieldInterpreters turn a map's own table numbers
 * into places in that array, so they need LoadGroups to have run.
 */
#include "mapdb/config/mapset/map_set_config.h"

#include <algorithm>
#include <new>

#include "mapdb/containers/data_file_stream.h"
#include "mapdb/config/map/colour_list.h"
#include "mapdb/config/reader/config_reader.h"
#include "mapdb/config/reader/config_tokenizer.h"
#include "mapdb/config/mapset/field_interpreter_set.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/icons/poi_icon_tables.h"
#include "mapdb/config/map/scale_list.h"
#include "mapdb/config/mapset/state_list.h"
#include "mapdb/config/map/forbidden_sem_types.h"
#include "mapdb/config/map/zoom_limits.h"

namespace ostrel {
namespace {

constexpr std::string_view kAddMapsFile = "add_maps.cfg";
constexpr std::string_view kLayers = "LAYERS";
constexpr std::string_view kInterpreters = "FLDS_INTERPRETATORS";
constexpr int16_t kDefaultCityGroup = 4;
// More FLDS_INTERPRETATORS entries than any map has; NUMBER is cut to it.
constexpr int32_t kMaxInterpreterEntries = 4096;
constexpr size_t kDatabaseNameReadSize = kDatabaseNameLimit + 1;

// Null means the object itself could not be allocated. A configuration that did not open shows as
// a null Reader in the object returned, which Load tests for the base map.
std::unique_ptr<MapConfig> OpenMap(std::string_view name) {
  return std::unique_ptr<MapConfig>(new (std::nothrow) MapConfig(name));
}

// The attribute table of a name table named relative to the map's first.
bool NameTableAttributeTable(const MapConfig& map, std::span<const NameTable> tables, int32_t relative,
                             uint16_t& table) {
  // With FirstGroupEntry 12 and GroupCount 5, relative 3 gives tables[15]; 5 is refused, because
  // tables[17] lies past the map's own tables.
  if (relative < 0 || relative >= map.GroupCount) return false;
  const size_t index = size_t(map.FirstGroupEntry) + size_t(relative);
  if (index >= tables.size()) return false;
  table = tables[index].TableIndex;
  return true;
}

// False when either number is missing; a may have changed by then, so callers use the values only
// on true. An odd number at the end is dropped: "7 8 9" yields the pair 7, 8 and then false.
bool ReadPair(ConfigTokenizer& tokens, int32_t& a, int32_t& b) {
  tokens.SkipBlanks();
  if (tokens.AtEnd()) return false;
  a = tokens.NextInt();
  tokens.SkipBlanks();
  if (tokens.AtEnd()) return false;
  b = tokens.NextInt();
  return true;
}

// Appends layer to list unless the map lists it in S_LAYS; false when the
// list is full.
bool AppendInspected(const MapConfig& map, uint16_t layer, uint16_t* list, uint16_t& count, uint16_t room) {
  // Unsigned on purpose: a layer below FirstLayer wraps to a huge number and fails the LayerCount
  // test, so SearchFlags is not read out of range. A layer skipped here still returns true, since
  // skipping is no failure.
  const uint32_t local = uint32_t(layer) - map.FirstLayer;
  if (map.SearchFlags != nullptr && local < map.LayerCount && map.SearchFlags[local] != 0) return true;
  if (count >= room) return false;
  list[count++] = layer;
  return true;
}

}  // namespace

// ---- Table references -------------------------------------------------------

bool AttributeTableRef::Parse(std::string_view value) {
  // The tokenizer works on a plain character pointer, so it gets a terminated copy that lives as
  // long as it does. "12 2 5 6 7 8" gives Table 12 and Pairs 5, 6, 7, 8; Table -1 means no table
  // and leaves Pairs empty.
  Pairs.clear();
  std::string text(value);
  ConfigTokenizer tokens(text.data());
  Table = int16_t(tokens.NextInt());
  if (Table == -1) return true;
  const int32_t count = tokens.NextInt();
  int32_t a = 0, b = 0;
  for (int32_t k = 0; k < count && ReadPair(tokens, a, b); ++k) {
    Pairs.push_back(uint16_t(a));
    Pairs.push_back(uint16_t(b));
  }
  return true;
}

// Keeps the size of Entries a multiple of three, which Count and Resolve rely on, by filling a
// cut-off last entry with kNoLayer. "2 4 10 11 5" gives 4, 10, 11 and 5, 65535, 65535.
void SimpleAddressInfo::Parse(std::string_view value) {
  Entries.clear();
  std::string text(value);
  ConfigTokenizer tokens(text.data());
  const int32_t count = tokens.NextInt();
  // Entries beyond the numbers present are never read; they are not made.
  for (int32_t k = 0; k < count; ++k) {
    tokens.SkipBlanks();
    if (tokens.AtEnd()) break;
    for (int v = 0; v < 3; ++v) {
      tokens.SkipBlanks();
      Entries.push_back(tokens.AtEnd() ? kNoLayer : uint16_t(tokens.NextInt()));
    }
  }
}

// Replaces the first number of an entry in place, so it may run once per Parse: a second run would
// take an attribute table's number for a name table's. FirstNameTable must be set before; with 10
// there, an entry starting with 4 takes tables[14].TableIndex. A number without a table becomes
// kNoLayer.
void SimpleAddressInfo::Resolve(std::span<const NameTable> tables) {
  for (size_t k = 0; k < Entries.size(); k += 3) {
    const size_t index = size_t(FirstNameTable) + Entries[k];
    Entries[k] = Entries[k] != kNoLayer && index < tables.size() ? tables[index].TableIndex : kNoLayer;
  }
}

// ---- Loading the set ---------------------------------------------------------

std::string ReadAddMapsLine() {
  std::string line;
  SubfileStream* stream = SubfileStream::Create(kAddMapsFile);
  if (SubfileStream::Open(stream) != 0 && stream->error == 0) {
    const int64_t size = SubfileStream::Seek(stream, 2, 0);
    if (size > 0 && size < kSubfileStreamUnusable) {
      line.resize(size_t(std::min<int64_t>(size, int64_t(kConfigValueLimit))));
      // A short read discards the text altogether, so a partly filled buffer is not taken for a
      // list of maps.
      if (SubfileStream::Read(stream, 0, 0, line.size(), line.data()) != int64_t(line.size())) line.clear();
    }
  }
  SubfileStream::Destroy(stream);
  // The explicit length 3 makes the NUL one of the characters searched for. When none of them
  // occurs, find_first_of gives npos and the minimum keeps the full length.
  line.resize(std::min(line.size(), line.find_first_of(std::string_view("\r\n\0", 3))));
  return line;
}

void MapSetConfig::Destroy() {
  // Deletes the MapConfig objects, so pointers obtained from BaseMap end here.
  Maps.clear();
  Name.clear();
  TotalLayerCount = 0;
}

// The name must not be a view of this object's own Name, which Destroy clears before the name is
// used.
void MapSetConfig::Load(std::string_view name) {
  Destroy();
  // Reset ahead of the early returns, so a set that fails to open does not go on showing the
  // notices of the one before.
  CurrentMapNotices().Count = 0;
  Name = name;
  std::unique_ptr<MapConfig> base = OpenMap(name);
  if (base == nullptr) return;
  ReadNoticeLines(*base);
  if (base->Reader == nullptr) return;
  base->MapIndex = 0;
  base->FirstLayer = 0;
  // Kept in 32 bits so that adding a map's layers cannot wrap before the sum is compared with
  // kNoLayer.
  uint32_t total = base->LayerCount;
  Maps.push_back(std::move(base));

  std::string line = ReadAddMapsLine();
  ConfigTokenizer tokens(line.data());
  const int32_t announced = tokens.NextInt();
  std::vector<std::string> names;
  for (std::string_view token = tokens.NextToken(); !token.empty(); token = tokens.NextToken())
    names.emplace_back(token);
  // The maps named, at most as many as announced.
  const size_t count = std::min({size_t(std::max(announced, 0)), names.size(), kMaxAdditionalMaps});
  for (size_t k = 1; k <= count; ++k) {
    std::unique_ptr<MapConfig> map = OpenMap(names[k - 1]);
    // A map whose layers would not fit the set's 16-bit layer numbers ends
    // the list.
    if (map == nullptr || total + map->LayerCount >= kNoLayer) break;
    if (k == 1) ReadNoticeLines(*map);
    map->MapIndex = uint16_t(k);
    // The maps' layers follow one another without gaps: after a base map of 300 layers, maps of 50
    // and 20 start at 300 and 350, and the total is 370.
    map->FirstLayer = uint16_t(total);
    total += map->LayerCount;
    Maps.push_back(std::move(map));
  }
  // The early returns above leave this at the 0 set by Destroy, in step with an empty Maps.
  TotalLayerCount = uint16_t(total);
}

// Null only when the object cannot be allocated. A base file that does not open still gives an
// object, with Maps empty.
std::unique_ptr<MapSetConfig> LoadMapSetConfig(std::string_view name) {
  std::unique_ptr<MapSetConfig> config(new (std::nothrow) MapSetConfig());
  if (config != nullptr) config->Load(name);
  return config;
}

void MapSetConfig::GetMetricInfo(double& metric) {
  metric = 0.0;
  if (!Maps.empty()) Maps[0]->ReadMetricInfo(metric);
}

bool MapSetConfig::LoadLayers(const LayerTableArrays& table) {
  for (const auto& map : Maps) {
    // Both lists last for one turn of the loop, so the map must not keep the pointers it is
    // handed. On failure the layers of the maps before it stay loaded.
    ColourList normal, marine;
    normal.Load(map->Reader, "COLORS4BITS", "LAY_COLOR", false);
    marine.Load(map->Reader, "MARINE_MODE", "LAY_COLOR4BITS", false);
    if (!map->LoadLayers(table, &normal, &marine)) return false;
  }
  return true;
}

bool MapSetConfig::LoadSearchLayers(LayerRecord* layers, uint16_t* order) {
  for (const auto& map : Maps)
    if (!map->LoadSearchLayers(layers, order)) return false;
  return true;
}


bool MapSetConfig::GetBoundRect(double rect[4]) {
  for (size_t k = 0; k < Maps.size(); ++k) {
    double box[4];
    if (!Maps[k]->ReadBoundRect(box)) return false;
    // The first box seeds the union; starting from zeros would stretch it to the origin. Boxes 10,
    // 20, 0, 5 and 15, 30, -2, 4 give 10, 30, -2, 5. On false, rect may already hold the union of
    // the maps before the failing one.
    if (k == 0) {
      std::copy(box, box + 4, rect);
      continue;
    }
    rect[0] = std::min(rect[0], box[0]), rect[1] = std::max(rect[1], box[1]);
    rect[2] = std::min(rect[2], box[2]), rect[3] = std::max(rect[3], box[3]);
  }
  return !Maps.empty();
}

bool MapSetConfig::LoadGroups(LayerRecord* layers, std::span<NameTable> tables, uint16_t& count) {
  uint16_t used = 0;
  bool ok = true;
  for (const auto& map : Maps) {
    uint16_t taken = 0;
    ok = LoadMapGroups(*map, layers, tables, used, taken);
    // Added before the failure test, so count also covers the tables a failing map had taken. If
    // the base map takes 12 tables, the next map starts at tables[12].
    used = uint16_t(used + taken);
    if (!ok) break;
  }
  count = used;
  return ok;
}

bool MapSetConfig::LoadMapInfo(std::span<MapGroup> groups) {
  for (size_t k = 0; k < Maps.size(); ++k) {
    // A span shorter than Maps fails too, after the groups that exist have been filled.
    if (k >= groups.size() || !LoadMapGroupInfo(*Maps[k], groups[k])) return false;
    groups[k].LayerFlags[0] = Maps[k]->NonBaseFlag;
    groups[k].LayerFlags[1] = Maps[k]->GreyOnly;
  }
  return true;
}

void MapSetConfig::LoadSearchGroups(MapSearchSetup& set) {
  ConfigReader* reader = GetBaseMapReader();
  set.SearchGroups.reset(new (std::nothrow) SearchGroupList());
  if (set.SearchGroups != nullptr) set.SearchGroups->Parse(ReadConfigString(reader, kGroupsSection, "SEARCH_GROUPS"));
  const int32_t city = ReadConfigInt(reader, kGroupsSection, "CITY_GROUP", 0);
  // An absent CITY_GROUP and a configured 0 both give group 4.
  set.CityGroup = city == 0 ? kDefaultCityGroup : int16_t(city);
  set.States.reset(new (std::nothrow) StateList());
  if (set.States == nullptr) return;
  // ABB_NUM: the highest code, then the lowest; without both the built-in
  // list serves.
  std::string codes = ReadConfigString(reader, kGroupsSection, "ABB_NUM");
  ConfigTokenizer tokens(codes.data());
  // The text has the highest code first while Parse takes the lowest first, so "60 1" is passed on
  // as 1, 60.
  int32_t highest = 0, lowest = 0;
  if (ReadPair(tokens, highest, lowest))
    set.States->Parse(ReadConfigString(reader, kGroupsSection, "ABB_LIST"), int16_t(lowest), int16_t(highest));
  else
    set.States->SetBuiltIn();
}

bool LoadMapInspectionOrder(MapConfig& map, const uint16_t* order, uint16_t* front, uint16_t& frontCount,
                            uint16_t* back, uint16_t& backCount, uint16_t room) {
  const uint32_t end = uint32_t(map.FirstLayer) + map.LayerCount;
  auto inMap = [&](uint32_t position) { return position >= map.FirstLayer && position < end; };
  // Counts down from the last position to the first, and the test before the decrement keeps this
  // right for a start of 0: start 4 with count 3 visits 6, 5, 4. Positions outside the map's own
  // span are passed over without reading order.
  for (uint32_t p = uint32_t(map.SearchStart) + map.SearchCount; p-- > map.SearchStart;) {
    if (!inMap(p)) continue;
    if (frontCount >= room) return false;
    front[frontCount++] = order[p];
  }
  std::string listed = ReadConfigString(map.Reader, kLayers, "TOT_INSP_ORDER");
  // Without a listed order the ordinary layers serve, again last to first. A listed order replaces
  // them entirely and is followed as written.
  if (listed.empty()) {
    for (uint32_t p = uint32_t(map.PlainStart) + map.PlainCount; p-- > map.PlainStart;)
      if (inMap(p) && !AppendInspected(map, order[p], back, backCount, room)) return false;
    return true;
  }
  ConfigTokenizer tokens(listed.data());
  const int32_t count = tokens.NextInt();
  for (int32_t k = 0; k < count; ++k) {
    tokens.SkipBlanks();
    if (tokens.AtEnd()) break;
    const int32_t local = tokens.NextInt();
    // A number outside the map names no layer of it.
    if (local < 0 || local >= map.LayerCount) continue;
    // The listed numbers count from the map's first layer: with FirstLayer 300, "3 5 2 9" appends
    // 305, 302, 309, less those in S_LAYS. A number listed twice is appended twice and uses up
    // room twice.
    if (!AppendInspected(map, uint16_t(map.FirstLayer + local), back, backCount, room)) return false;
  }
  return true;
}

bool MapSetConfig::LoadInspectionOrder(const uint16_t* order, uint16_t* out, uint16_t& count) {
  if (order == nullptr || out == nullptr) return false;
  const uint16_t room = TotalLayerCount;
  // The search layers go straight into out, but the rest wait here, because where they start is
  // known only after the last map has been handled. With two maps the result is search layers of
  // map 1, of map 0, then the rest of map 1 and of map 0.
  std::vector<uint16_t> back(room);
  uint16_t front = 0, backCount = 0;
  for (size_t k = Maps.size(); k-- > 0;) {
    if (!LoadMapInspectionOrder(*Maps[k], order, out, front, back.data(), backCount, room)) return false;
  }
  // Each list fits room by itself, but the two together may not, so the sum is tested before the
  // copy. By then out already holds the search layers, even though count is left alone.
  if (uint32_t(front) + backCount > room) return false;
  std::copy(back.begin(), back.begin() + backCount, out + front);
  count = uint16_t(front + backCount);
  return true;
}

bool LoadMapTables(MapConfig& map, LayerRecord* layers, std::span<NameTable> tables, uint16_t databaseIndex,
                   MapDatabaseInfo& info) {
  ConfigReader* reader = map.Reader;
  info = MapDatabaseInfo();
  info.Name = ReadConfigString(reader, kLayers, "DB_NAME", kDatabaseNameReadSize);
  const bool named = !info.Name.empty();
  if (named) {
    info.PoiIndex = map.PoiIndex;
    info.HelpIndex = int16_t(ReadConfigInt(reader, kLayers, "HELP_INDEX", -1));
    info.Flag = 1;
    constexpr std::string_view kTableKeys[3] = {"ZIP_TABLE", "MARINE_TABLE", "EXTENDED_ADDR_INFO"};
    // The default "-1" makes a missing key parse as a reference to no table.
    for (int t = 0; t < 3; ++t)
      info.Tables[t].Parse(ReadConfigString(reader, "TABLES", kTableKeys[t], kConfigValueBuffer, "-1"));
    std::string simple = ReadConfigString(reader, "SIMPLE_ADDRESS_INFO", "INFO");
    if (!simple.empty()) {
      info.SimpleAddresses.Parse(simple);
      info.SimpleAddresses.FirstNameTable = map.FirstGroupEntry;
    }
  }
  // A map without a database is stamped as well, so an index left in its layers or name tables
  // does not survive. With layers null, just the name tables are stamped.
  const uint16_t stamp = named ? databaseIndex : kNoLayer;
  for (uint16_t local = 0; layers != nullptr && local < map.LayerCount; ++local)
    layers[map.FirstLayer + local].DatabaseIndex = stamp;
  for (size_t t = map.FirstGroupEntry; t < size_t(map.FirstGroupEntry) + map.GroupCount && t < tables.size(); ++t)
    tables[t].DatabaseIndex = stamp;
  return named;
}

AttributeDatabaseSources MapSetConfig::CollectAttributeSources(LayerRecord* layers, std::span<NameTable> tables) {
  AttributeDatabaseSources sources;
  sources.Layers = layers;
  sources.LayerCount = TotalLayerCount;
  sources.NameTables = tables;
  uint32_t tableCount = 0;
  for (const auto& map : Maps) {
    tableCount += map->GroupCount;
    MapDatabaseInfo info;
    // The index offered is the number of databases gathered so far and advances only for maps that
    // name one: if maps 0 and 2 do and map 1 does not, they are stamped 0, 1 and 65535
    // respectively. Names and Databases therefore keep the same order.
    if (!LoadMapTables(*map, layers, tables, uint16_t(sources.Databases.size()), info)) continue;
    // Must come before the move below, which takes the name out of info.
    sources.Names += info.Name + ';';
    sources.Databases.push_back(std::move(info));
  }
  if (!sources.Names.empty()) sources.Names.pop_back();
  sources.NameTableCount = uint16_t(std::min<uint32_t>(tableCount, kNoLayer));
  return sources;
}

int MapSetConfig::ResetScales(ScaleList& scales) {
  scales.ResetToDefaults();
  ResetSecondZoomLimitTable();
  ResetZoomLimitTable();
  return 0;
}

void MapSetConfig::MapLayerColors(LayerRecord* layers, const ScaleList& scales) {
  // Changes zoom numbers, not colours. The first LayerCount entries are the base map's, since its
  // FirstLayer is 0; layers of additional maps are left as they are.
  if (!Maps.empty()) TranslateLayerZoomLevels(scales, layers, Maps[0]->LayerCount);
}

void MapSetConfig::LoadRedundantLabelLayers(LayerRecord* layers) {
  for (const auto& map : Maps) map->ReadRedundantLabelLayers(layers);
}

void MapSetConfig::LoadForbiddenSemTypes(ForbiddenSemTypeTable& table) {
  // Captures nothing and reaches the table through target, so the pointer passed along with it
  // must stay a ForbiddenSemTypeTable.
  auto mark = [](void* target, uint8_t objectClass, uint16_t code) {
    MarkForbiddenSemType(*static_cast<ForbiddenSemTypeTable*>(target), objectClass, code);
  };
  for (const auto& map : Maps) map->ReadForbiddenSemTypes(mark, &table);
}

bool LoadMapFieldInterpreters(MapConfig& map, FieldInterpreterSet& set, std::span<const NameTable> tables) {
  ConfigReader* reader = map.Reader;
  const int32_t entries = std::min(ReadConfigInt(reader, kInterpreters, "NUMBER", 0), kMaxInterpreterEntries);
  for (int32_t i = 0; i < entries; ++i) {
    std::string value = ReadConfigString(reader, kInterpreters, std::to_string(i));
    ConfigTokenizer tokens(value.data());
    tokens.SkipBlanks();
    // An entry reads !name!, a pair count, then pairs of name table and field. One without the
    // opening mark or with an empty name is skipped, whereas an unknown kind, table or field fails
    // the whole load.
    if (*tokens.Cursor() != '!') continue;
    tokens.CopyUntil(nullptr, 0, '!');
    char name[kDatabaseNameLimit + 1] = {};
    size_t length = tokens.CopyUntil(name, kDatabaseNameLimit, '!');
    if (length == 0) continue;
    const uint8_t kind = FieldInterpreterKindFromName(std::string_view(name, length));
    if (kind >= set.KindCount()) return false;
    const int32_t pairs = tokens.NextInt();
    int32_t relative = 0, field = 0;
    for (int32_t k = 0; k < pairs && ReadPair(tokens, relative, field); ++k) {
      uint16_t table = 0;
      if (!NameTableAttributeTable(map, tables, relative, table) || field < 0 ||
          !set.SetKind(table, uint16_t(field), kind))
        return false;
    }
  }
  // A pair count and pairs again: "2 0 3 1 7" hides field 3 of the map's first name table and
  // field 7 of its second.
  std::string hidden = ReadConfigString(reader, "UNVISIBLE_FIELDS", "FIELDS");
  ConfigTokenizer tokens(hidden.data());
  const int32_t count = tokens.NextInt();
  int32_t relative = 0, field = 0;
  for (int32_t k = 0; k < count && ReadPair(tokens, relative, field); ++k) {
    uint16_t table = 0;
    if (!NameTableAttributeTable(map, tables, relative, table) || field < 0 ||
        !set.SetVisible(table, uint16_t(field), 0))
      return false;
  }
  return true;
}

bool MapSetConfig::LoadFieldInterpreters(FieldInterpreterSet& set, std::span<const NameTable> tables) {
  for (const auto& map : Maps)
    if (!LoadMapFieldInterpreters(*map, set, tables)) return false;
  return true;
}

void MapSetConfig::GetScaleRange(double& largest, double& smallest) {
  // Asks no map of the set, so it also answers when Maps is empty.
  MapConfig::GetDefaultScaleRange(largest, smallest);
}

void MapSetConfig::LoadPoiIcons(PoiIconTables* tables, LayerRecord* layers) {
  if (tables == nullptr || layers == nullptr) return;
  uint32_t n = 0;
  for (const auto& map : Maps) {
    if (n >= tables->Count) break;
    if (map->FirstPoiLayer >= map->LayerCount || map->PoiReader == nullptr) continue;
    // The slot advances only for maps that have POI layers and a reader: if maps 0 and 2 do and
    // map 1 does not, they fill tables 0 and 1. Maps beyond the last table are left out.
    map->LoadPoiIcons(n++, *tables, layers);
  }
}

ConfigReader* MapSetConfig::GetBaseMapReader() { return Maps.empty() ? nullptr : Maps[0]->Reader; }

}  // namespace ostrel
