/*
 * Opens a map set's databases in the engine and sets up the attribute tables they hold, numbered
 * in one run across the databases. Build reads the engine's dictionary into one layout per
 * database, counts the tables, makes the table numbers of layers and name tables global, plans
 * which record types each table takes and then binds them. Zip lookups and marine objects are kept
 * per database and lent to the tables. A failed step leaves Ready at 0, and
 * CreateAttributeDatabase then deletes the object, which closes the engine. Later lookups go from
 * a layer id through SortedLayerMap to a table.
 */
#include "mapdb/search/attribute_database.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_set_config.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/db/db_engine.h"

namespace ostrel {
namespace {

// Groups of DbGetInternalTable. Single values are picked by item number with entry 0, the
// dictionary tables by entry number with item 0.
enum InternalGroup : int { kEngineValues = 0, kRecordTable = 3, kSetTable = 4, kMemberTable = 5, kFieldTable = 7 };
enum EngineValue : int { kRecordCountItem = 20, kSetCountItem = 21, kMemberCountItem = 22, kFieldCountItem = 24 };
constexpr int kPlainMainFields = 4;  // name id, object reference, sub-id, category
// Record types taken by each kind of position. CountTables and PlanPositions both rely on these,
// so a change reaches the table count and the walk together.
constexpr int kSearchTypes = 5, kPlainTypes = 3, kZipTypes = 2, kMarineTypes = 3;

// The merged dictionary tables of every open database.
struct Dictionary {
  std::vector<DbRecordEntry> records;
  std::vector<DbFieldEntry> fields;
  std::vector<DbSetEntry> sets;
  std::vector<DbMemberEntry> members;
};

// One database of the name list.
struct DatabaseLayout {
  // The engine's number can differ from the database's place in the name list, which is what
  // indexes the layouts.
  int number = -1;  // the engine's
  int16_t counts[4] = {};  // record types, sets, members, fields
  // Where this database's entries begin in the merged tables of Dictionary.
  int firstRecord = 0, firstSet = 0, firstMember = 0, firstField = 0;
  int firstFile = 0;
  // A place k in this list is not a type number: with relative type 0 left out as a system record,
  // k = 0 is relative type 1.
  std::vector<int> types;  // record types (relative), system records left out
  uint16_t tableCount = 0;
};

enum class PositionKind { kZip, kMarine, kSearch, kHelp, kPlain };

struct Position {
  PositionKind kind;
  size_t firstType;  // into DatabaseLayout::types
  // Stays 0 and is not read for zip and marine positions, which are not attribute tables.
  uint16_t table;    // local table number
};

// Fails on a negative count, since the counts are added up and used as table sizes.
bool ReadCount(int item, int16_t& count) {
  uint8_t bytes[2] = {};
  if (DbGetInternalTable(kEngineValues, item, 0, bytes, sizeof bytes) != kDbOk) return false;
  std::memcpy(&count, bytes, sizeof count);
  return count >= 0;
}

// Fills each Entry byte for byte from the engine, so the entry structs must keep the engine's
// field order, sizes and padding.
template <typename Entry>
bool CopyTable(int group, size_t count, std::vector<Entry>& out) {
  out.assign(count, Entry{});
  for (size_t i = 0; i < count; ++i) {
    if (DbGetInternalTable(group, 0, int(i), {reinterpret_cast<uint8_t*>(&out[i]), sizeof(Entry)}, sizeof(Entry)) !=
        kDbOk)
      return false;
  }
  return true;
}

std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  size_t from = 0;
  // The test is <= so that an empty last name counts: "a;b;" gives three names and an empty list
  // gives one. Build compares the number of names with the number of databases.
  while (from <= list.size()) {
    size_t to = list.find(';', from);
    if (to == std::string::npos) to = list.size();
    names.push_back(list.substr(from, to - from));
    from = to + 1;
  }
  return names;
}

// The counts and entries of every database, and where each one's start.
bool ReadLayouts(const std::vector<std::string>& names, std::vector<DatabaseLayout>& layouts, Dictionary& dict) {
  const size_t n = names.size();
  layouts.assign(n, DatabaseLayout{});
  std::vector<int> byNumber(n, -1);
  for (size_t k = 0; k < n; ++k) {
    const int number = DbGetDatabaseNumber(names[k]);
    // Numbers must lie in 0..n-1 without repeats. With n databases that fills each slot of
    // byNumber, so the loop over engine numbers below finds no -1.
    if (number < 0 || size_t(number) >= n || byNumber[size_t(number)] >= 0) return false;
    byNumber[size_t(number)] = int(k);
    layouts[k].number = number;
    // The counts are those of the current database, so it has to be selected before they are read.
    if (DbSetCurrentDatabase(number) != kDbOk) return false;
    const int items[4] = {kRecordCountItem, kSetCountItem, kMemberCountItem, kFieldCountItem};
    for (int i = 0; i < 4; ++i) {
      if (!ReadCount(items[i], layouts[k].counts[i])) return false;
    }
  }
  // The merged tables hold the databases in the engine's order.
  int totals[4] = {};
  // Running totals give the starts: if engine number 0 has 6 record types and number 1 has 9,
  // their firstRecord values are 0 and 6, whatever their order in the name list.
  for (size_t number = 0; number < n; ++number) {
    DatabaseLayout& db = layouts[size_t(byNumber[number])];
    db.firstRecord = totals[0];
    db.firstSet = totals[1];
    db.firstMember = totals[2];
    db.firstField = totals[3];
    for (int i = 0; i < 4; ++i) totals[i] += db.counts[i];
  }
  if (!CopyTable(kRecordTable, size_t(totals[0]), dict.records) || !CopyTable(kSetTable, size_t(totals[1]), dict.sets) ||
      !CopyTable(kMemberTable, size_t(totals[2]), dict.members) || !CopyTable(kFieldTable, size_t(totals[3]), dict.fields))
    return false;
  for (DatabaseLayout& db : layouts) {
    // Record files of a database are numbered from its first file; the
    // merged entries name them absolutely.
    db.firstFile = INT32_MAX;
    for (int r = 0; r < db.counts[0]; ++r) {
      const DbRecordEntry& entry = dict.records[size_t(db.firstRecord + r)];
      // System records count for the lowest file number too, so this comes before they are left
      // out of the types.
      db.firstFile = std::min<int>(db.firstFile, entry.file);
      if (entry.fieldCount != -1) db.types.push_back(r);
    }
    if (db.types.empty()) db.firstFile = 0;
  }
  return true;
}

// The table count of a database from its record types and special tables.
bool CountTables(DatabaseLayout& db, const MapDatabaseInfo& info) {
  const bool poi = info.PoiIndex >= 0, help = info.HelpIndex >= 0;
  const bool zip = info.Tables[0].Table >= 0, marine = info.Tables[1].Table >= 0;
  // Example: 16 types with a POI table, a zip and a marine position leave 16 - 5 - 2 - 3 = 6,
  // which is two plain tables, and three tables with the POI one. Zip and marine positions add
  // none.
  const int rest = int(db.types.size()) - kSearchTypes * (poi + help) - kZipTypes * zip - kMarineTypes * marine;
  if (rest < 0) return false;
  // The division drops a remainder; PlanPositions then finds types left over after the last table
  // and fails.
  const int count = rest / kPlainTypes + poi + help;
  // kNoAttributeTable must stay free as the mark for no table.
  if (count >= kNoAttributeTable) return false;
  db.tableCount = uint16_t(count);
  return true;
}

// The positions of a database: which types each takes. False when the
// types do not fit the layout (left over, too few, or a special position
// never reached).
bool PlanPositions(const DatabaseLayout& db, const MapDatabaseInfo& info, std::vector<Position>& out) {
  // The zip and marine numbers count positions, while the POI and help numbers count tables, so p
  // and table advance separately. With zip at position 0 and POI table 0, zip takes types 0 and 1,
  // table 0 takes 2 to 6 and a plain table 1 takes 7 to 9.
  const int zip = info.Tables[0].Table, marine = info.Tables[1].Table;
  size_t next = 0;
  uint16_t table = 0;
  // A special position the database does not have counts as seen from the start.
  bool zipSeen = zip < 0, marineSeen = marine < 0;
  for (int p = 0; next < db.types.size(); ++p) {
    Position position{PositionKind::kPlain, next, 0};
    size_t need = kPlainTypes;
    if (p == zip) {
      position.kind = PositionKind::kZip;
      need = kZipTypes;
      zipSeen = true;
    } else if (p == marine) {
      position.kind = PositionKind::kMarine;
      need = kMarineTypes;
      marineSeen = true;
    } else {
      if (table >= db.tableCount) return false;
      if (table == info.PoiIndex) {
        position.kind = PositionKind::kSearch;
        need = kSearchTypes;
      } else if (table == info.HelpIndex) {
        position.kind = PositionKind::kHelp;
        need = kSearchTypes;
      }
      position.table = table++;
    }
    if (next + need > db.types.size()) return false;
    out.push_back(position);
    next += need;
  }
  return table == db.tableCount && zipSeen && marineSeen;
}

// Turns places in DatabaseLayout::types into the numbers the engine calls take. It holds
// references, so the layout and the dictionary must outlive it.
class DatabaseWalk {
 public:
  DatabaseWalk(const DatabaseLayout& db, const Dictionary& dict) : db_(db), dict_(dict) {}

  // Type numbers are relative to the database, whereas Entry has to add firstRecord to reach the
  // merged table.
  int Type(size_t k) const { return kDbRecordTypeBase + db_.types[k]; }
  const DbRecordEntry& Entry(size_t k) const { return dict_.records[size_t(db_.firstRecord + db_.types[k])]; }
  // With firstFile 4, an entry naming file 6 is the database's file 2.
  int File(size_t k) const { return Entry(k).file - db_.firstFile; }
  // Held at 0 so that a data offset beyond the length does not wrap to a huge unsigned size.
  uint32_t DataBytes(size_t k) const { return uint32_t(std::max(0, Entry(k).length - Entry(k).dataOffset)); }

  // The set whose owner is type a and which has type b among its members.
  int FindSet(size_t a, size_t b) const {
    // Sets and members name their records by place in the merged table, so both types are
    // converted before comparing. The set number returned is relative to the database again.
    const int owner = db_.firstRecord + db_.types[a], member = db_.firstRecord + db_.types[b];
    for (int s = 0; s < db_.counts[1]; ++s) {
      const DbSetEntry& set = dict_.sets[size_t(db_.firstSet + s)];
      if (set.owner != owner) continue;
      for (int m = set.firstMember; m < set.firstMember + set.memberCount; ++m) {
        // Member ranges come from the dictionary, so each index is checked before use.
        if (m >= 0 && size_t(m) < dict_.members.size() && dict_.members[size_t(m)].record == member)
          return kDbSetBase + s;
      }
    }
    return -1;
  }

  // Takes five types in a row, with type k owning sets to k + 1 and k + 4, and k + 1 owning one to
  // k + 4. A help table needs the same three sets, though it is then only marked as help.
  bool UseSearch(AttributeTable& table, size_t k, bool help) const {
    SearchRecordTypes files{File(k), File(k + 1), File(k + 2), File(k + 3), File(k + 4)};
    SearchRecordTypes types{Type(k), Type(k + 1), Type(k + 2), Type(k + 3), Type(k + 4)};
    SearchSets sets{FindSet(k, k + 1), FindSet(k, k + 4), FindSet(k + 1, k + 4)};
    if (sets.category < 0 || sets.commonPart < 0 || sets.ownPart < 0) return false;
    if (help) {
      table.UseHelpOnly();
      return true;
    }
    return table.UseRecordSearch(files, types, sets);
  }

  // Takes three types in a row: the main record at k and two more after it. The main record's
  // first four fields have fixed meanings, and whatever follows them becomes the table's field
  // layout.
  bool UsePlain(AttributeTable& table, size_t k) const {
    const DbRecordEntry& main = Entry(k);
    // The field range must lie inside the merged table, as the loop below indexes it without
    // further checks.
    if (main.fieldCount < kPlainMainFields || main.firstField < 0 ||
        size_t(main.firstField) + size_t(main.fieldCount) > dict_.fields.size())
      return false;
    const int fields = db_.types[k] * kDbFieldsPerRecord;
    // The offsets follow the order of the main fields: + 1 is the object reference, + 2 the sub-id
    // and + 3 the category.
    if (!table.UsePlainRecords(File(k), Type(k), fields, fields + 3, fields + 1, fields + 2, File(k + 1), Type(k + 1),
                               Type(k + 2), File(k + 2)))
      return false;
    std::vector<AttributeFieldDescriptor> layout;
    for (int f = kPlainMainFields; f < main.fieldCount; ++f) {
      const DbFieldEntry& entry = dict_.fields[size_t(main.firstField + f)];
      AttributeFieldDescriptor d;
      d.fieldId = fields + f;
      d.type = entry.type;
      // A negative length becomes 0; cast directly, -1 would turn into 65535.
      d.size = uint16_t(std::max<int16_t>(entry.length, 0));
      d.flags = uint16_t(entry.flags);
      layout.push_back(d);
    }
    return table.SetFieldLayout(layout.data(), uint32_t(layout.size()));
  }

 private:
  const DatabaseLayout& db_;
  const Dictionary& dict_;
};

// Local table 2 of a database whose first table is 5 becomes 7. A database or table out of range
// gives kNoAttributeTable instead of failing the build.
uint16_t GlobalTable(uint16_t local, uint16_t database, const std::vector<DatabaseLayout>& layouts,
                     const std::vector<uint16_t>& firsts) {
  if (local == kNoAttributeTable || database >= layouts.size() || local >= layouts[database].tableCount)
    return kNoAttributeTable;
  return uint16_t(firsts[database] + local);
}

bool ByLayerId(const LayerTableLink& a, const LayerTableLink& b) { return a.layerId < b.layerId; }

}  // namespace

// A constructor cannot return a failure, so callers test IsReady. Whatever Build had opened by
// then is closed by the destructor.
AttributeDatabase::AttributeDatabase(const AttributeDatabaseSources& sources) {
  Ready = Build(sources) ? 1 : 0;
}

// Takes over tables already made, without running Build. The count tests the member because the
// parameter is empty after the move, so Tables must be initialised before tableCount_.
AttributeDatabase::AttributeDatabase(std::unique_ptr<AttributeTable[]> tables, uint16_t count)
    : Tables(std::move(tables)), Ready(1), tableCount_(Tables ? count : 0) {}

AttributeDatabase::~AttributeDatabase() { Close(); }

bool AttributeDatabase::Build(const AttributeDatabaseSources& sources) {
  // The layer records and name tables are not copied: Build writes to them and later calls read
  // them, so they must outlive this object.
  LayerTable = sources.Layers;
  LayerCount = sources.LayerCount;
  TableConfigs = sources.NameTables.first(std::min<size_t>(sources.NameTableCount, sources.NameTables.size()));
  if (sources.Databases.empty() || DbOpen(sources.Names, "o") != kDbOk) return false;
  // Set straight after the open, so that Close also ends the engine session when a later step
  // fails.
  engineOpen_ = true;

  const std::vector<std::string> names = SplitNames(sources.Names);
  // Names and database descriptions are matched by position from here on.
  if (names.size() != sources.Databases.size()) return false;
  std::vector<DatabaseLayout> layouts;
  Dictionary dict;
  if (!ReadLayouts(names, layouts, dict)) return false;
  DatabaseCount = uint16_t(layouts.size());
  uint32_t total = 0;
  for (size_t d = 0; d < layouts.size(); ++d) {
    if (!CountTables(layouts[d], sources.Databases[d])) return false;
    // With 3 and 4 tables in two databases, their first tables are 0 and 3 and the total is 7.
    FirstTable.push_back(uint16_t(total));
    total += layouts[d].tableCount;
    if (total >= kNoAttributeTable) return false;
  }
  tableCount_ = uint16_t(total);

  // Table numbers of layers and name tables become global.
  for (uint16_t i = 0; LayerTable != nullptr && i < LayerCount; ++i) {
    LayerRecord& layer = LayerTable[i];
    // The caller's record is changed in place, so it must come in with a local table number.
    layer.TableIndex = GlobalTable(layer.TableIndex, layer.DatabaseIndex, layouts, FirstTable);
  }
  for (NameTable& config : TableConfigs)
    config.TableIndex = GlobalTable(config.TableIndex, config.DatabaseIndex, layouts, FirstTable);

  Tables.reset(new (std::nothrow) AttributeTable[tableCount_]);
  if (!Tables) return false;
  for (size_t d = 0; d < layouts.size(); ++d) {
    // One of each is made even for a database without such data, so both lists can be indexed by
    // database.
    ZipLookups.push_back(std::make_unique<ZipLookup>());
    MarineObjects.push_back(std::make_unique<MarineInfo>());
    for (uint16_t t = 0; t < layouts[d].tableCount; ++t) Tables[FirstTable[d] + t].Database = int16_t(layouts[d].number);
  }

  // The tables' zip, marine and house-number fields.
  for (size_t d = 0; d < layouts.size(); ++d) {
    const MapDatabaseInfo& info = sources.Databases[d];
    for (int list = 0; list < 3; ++list) {
      const std::vector<uint16_t>& pairs = info.Tables[list].Pairs;
      // Pairs hold a local table and a field: {0, 7, 2, 9} means field 7 of table 0 and field 9 of
      // table 2. An odd last value is ignored, and a table out of range is skipped.
      for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] >= layouts[d].tableCount) continue;
        AttributeTable& table = Tables[FirstTable[d] + pairs[i]];
        if (list == 0) table.SetZipLookup(ZipLookups[d].get(), pairs[i + 1]);
        if (list == 1) table.SetMarineInfo(MarineObjects[d].get(), pairs[i + 1]);
        if (list == 2) table.SetHouseNumbers(pairs[i + 1]);
      }
    }
  }

  // The walk: the zip lookups and marine objects first, so that the tables
  // laying out their fields know them.
  std::vector<std::vector<Position>> plans(layouts.size());
  for (size_t d = 0; d < layouts.size(); ++d) {
    if (!PlanPositions(layouts[d], sources.Databases[d], plans[d])) return false;
    const DatabaseWalk walk(layouts[d], dict);
    const int number = layouts[d].number;
    for (const Position& p : plans[d]) {
      const size_t k = p.firstType;
      if (p.kind == PositionKind::kZip &&
          !ZipLookups[d]->Setup(number, walk.File(k), walk.Type(k), walk.File(k + 1), walk.Type(k + 1),
                                walk.DataBytes(k) >= kRegionAddressBytes))
        return false;
      if (p.kind == PositionKind::kMarine &&
          !MarineObjects[d]->Bind(number, {walk.File(k), walk.Type(k)}, {walk.File(k + 1), walk.Type(k + 1)},
                                  {walk.File(k + 2), walk.Type(k + 2)}))
        return false;
    }
  }
  for (size_t d = 0; d < layouts.size(); ++d) {
    const DatabaseWalk walk(layouts[d], dict);
    for (const Position& p : plans[d]) {
      if (p.kind == PositionKind::kZip || p.kind == PositionKind::kMarine) continue;
      AttributeTable& table = Tables[FirstTable[d] + p.table];
      const bool given = p.kind == PositionKind::kPlain ? walk.UsePlain(table, p.firstType)
                                                        : walk.UseSearch(table, p.firstType, p.kind == PositionKind::kHelp);
      // A table that took its records but does not report ready fails the whole build.
      if (!given || !table.IsReady()) return false;
    }
  }

  for (uint16_t i = 0; LayerTable != nullptr && i < LayerCount; ++i) {
    const LayerRecord& layer = LayerTable[i];
    // A layer without a table still gets a link, so LayerMap runs parallel to the layer records,
    // as SyncLayerFlags expects.
    LayerMap.push_back({layer.TableIndex < tableCount_ ? layer.TableIndex : kNoAttributeTable, layer.LayerId, 1});
  }
  SortedLayerMap = LayerMap;
  // The stable sort keeps layers of equal id in layer order, so a lookup finds the first of them.
  std::stable_sort(SortedLayerMap.begin(), SortedLayerMap.end(), ByLayerId);

  // Each table takes the first name table that names it.
  std::vector<bool> configured(tableCount_, false);
  for (NameTable& config : TableConfigs) {
    if (config.TableIndex >= tableCount_ || configured[config.TableIndex]) continue;
    configured[config.TableIndex] = true;
    AttributeTable& table = Tables[config.TableIndex];
    table.SetTableConfig(&config);
    // Only a 0 is replaced, so a setting the name table already has is kept. This relies on the
    // house-number fields handed out earlier.
    if (table.HouseNumbers && config.AddressInfo == 0) config.AddressInfo = 1;
  }

  NameList = sources.Names;
  for (size_t d = 0; d < layouts.size(); ++d) {
    // A copy, so resolving it against the name tables leaves the sources as they were.
    SimpleAddressInfo simple = sources.Databases[d].SimpleAddresses;
    simple.Resolve(TableConfigs);
    // Entries come in threes: global table, from field, to field. {4, 2, 3} gives table 4 the
    // fields 2 and 3; if that table has just 3 fields, the to field becomes kNoField.
    for (size_t e = 0; e + 2 < simple.Entries.size(); e += 3) {
      const uint16_t t = simple.Entries[e];
      if (t >= tableCount_) continue;
      AttributeTable& table = Tables[t];
      table.FromField = simple.Entries[e + 1] < table.FieldCount ? simple.Entries[e + 1] : kNoField;
      table.ToField = simple.Entries[e + 2] < table.FieldCount ? simple.Entries[e + 2] : kNoField;
    }
  }
  return true;
}

// The tables go first because they hold plain pointers to the zip lookups and marine objects. A
// second call does no harm: the lists are empty and engineOpen_ is already false.
void AttributeDatabase::Close() {
  Tables.reset();
  ZipLookups.clear();
  MarineObjects.clear();
  LayerMap.clear();
  SortedLayerMap.clear();
  NameList.clear();
  tableCount_ = 0;
  Ready = 0;
  // With Borrowed nonzero the engine stays open.
  if (engineOpen_ && Borrowed == 0) DbClose();
  engineOpen_ = false;
}

// Null when the layer is unknown, has no table or, with onlyEnabled, is switched off. The pointer
// is good until Close releases the tables.
AttributeTable* AttributeDatabase::FindTableForLayer(uint16_t layerId, bool onlyEnabled) {
  auto it = std::lower_bound(SortedLayerMap.begin(), SortedLayerMap.end(), LayerTableLink{0, layerId, 0}, ByLayerId);
  if (it == SortedLayerMap.end() || it->layerId != layerId || it->table >= tableCount_) return nullptr;
  if (onlyEnabled && it->enabled == 0) return nullptr;
  return &Tables[it->table];
}

// Walks the layer records and LayerMap in step, both in layer order. A record whose id does not
// match the next link is passed over: records 10, 20, 30 against links 10, 30 skip 20. After Close
// the map is empty and nothing happens.
void AttributeDatabase::SyncLayerFlags() {
  size_t j = 0;
  for (uint16_t i = 0; LayerTable != nullptr && i < LayerCount && j < LayerMap.size(); ++i) {
    const LayerRecord& layer = LayerTable[i];
    LayerTableLink& link = LayerMap[j];
    if (link.layerId != layer.LayerId) continue;
    link.enabled = layer.ConfiguredEnabled != 0 && layer.Enabled != 0 ? 1 : 0;
    auto it = std::lower_bound(SortedLayerMap.begin(), SortedLayerMap.end(), link, ByLayerId);
    // The sorted map is a separate copy and the one FindTableForLayer reads, so the flag has to be
    // set there too.
    if (it != SortedLayerMap.end() && it->layerId == link.layerId) it->enabled = link.enabled;
    ++j;
  }
}

const NameTable* AttributeDatabase::TableConfig(uint32_t number) const {
  return number < TableConfigs.size() ? &TableConfigs[number] : nullptr;
}

std::vector<uint16_t> AttributeDatabase::FieldCounts() const {
  std::vector<uint16_t> counts;
  // Counts above 65535 are held at 65535 instead of wrapping, as 70000 would to 4464.
  for (uint16_t t = 0; t < tableCount_; ++t) counts.push_back(uint16_t(std::min<uint32_t>(Tables[t].FieldCount, 65535)));
  return counts;
}

// The caller owns the result. Null means that memory ran out or a build step failed.
AttributeDatabase* CreateAttributeDatabase(const AttributeDatabaseSources& sources) {
  auto* database = new (std::nothrow) AttributeDatabase(sources);
  if (database != nullptr && !database->IsReady()) {
    delete database;
    return nullptr;
  }
  return database;
}

// A map set without attribute databases gives null before the engine is touched. The layers and
// tables passed in must outlive the result, which keeps referring to them.
AttributeDatabase* OpenAttributeDatabase(MapSetConfig& config, LayerRecord* layers, std::span<NameTable> tables) {
  AttributeDatabaseSources sources = config.CollectAttributeSources(layers, tables);
  if (sources.Databases.empty()) return nullptr;
  return CreateAttributeDatabase(sources);
}

}  // namespace ostrel
