/*
 * Turns configuration text into the name tables that group a map's layers, along with their word
 * lists, added fields and the search group list. LoadMapGroups drives it in three passes: the
 * configured entries, one table for the POI layers, then a table of its own for each layer still
 * unclaimed. The passes share an array of used marks, which keeps a layer from landing in two
 * tables. Tables are taken in sequence from the caller's array, and the range used is stored in
 * the map for later steps. Names of added fields go into one list shared by all tables, which hold
 * indexes into it.
 */
#include "mapdb/config/mapset/name_table.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "mapdb/containers/data_file_stream.h"
#include "mapdb/config/reader/config_reader.h"
#include "mapdb/config/reader/config_source.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/map/map_config.h"

namespace ostrel {
namespace {

constexpr char kFieldMark = '!';
constexpr char kWordListFileMark = '#';

// A read cursor over a configuration value.
class TextCursor {
 public:
  // Holds a view, so the text must outlive the cursor and the parts it returns.
  explicit TextCursor(std::string_view text) : text_(text) {}

  void SkipBlanks() {
    while (i_ < text_.size() && IsConfigBlank(text_[i_])) ++i_;
  }
  bool AtEnd() const { return i_ >= text_.size(); }
  // The next blank-delimited token (empty at the end).
  std::string_view Token() {
    SkipBlanks();
    size_t start = i_;
    while (i_ < text_.size() && !IsConfigBlank(text_[i_])) ++i_;
    return text_.substr(start, i_ - start);
  }
  // An optional sign and decimal digits after blanks, saturated to 32
  // bits; false (nothing consumed but blanks) when no digit follows.
  bool Number(int32_t& value) {
    SkipBlanks();
    // j runs ahead and i_ follows only once a digit is found, so a lone sign stays unread. "-12)"
    // gives -12 and leaves the cursor on the bracket.
    size_t j = i_;
    if (j < text_.size() && (text_[j] == '+' || text_[j] == '-')) ++j;
    size_t digits = j;
    while (j < text_.size() && text_[j] >= '0' && text_[j] <= '9') ++j;
    if (j == digits) return false;
    value = ParseConfigInt(text_.substr(i_, j - i_));
    i_ = j;
    return true;
  }
  // Consumes c after blanks when it comes next.
  bool Take(char c) {
    SkipBlanks();
    if (AtEnd() || text_[i_] != c) return false;
    ++i_;
    return true;
  }
  // The text up to the next c (or the end), consuming c.
  std::string_view Until(char c) {
    // Without a closing c the rest of the text is the part, and this is not reported as an error.
    size_t start = i_;
    while (i_ < text_.size() && text_[i_] != c) ++i_;
    std::string_view part = text_.substr(start, i_ - start);
    if (i_ < text_.size()) ++i_;
    return part;
  }

 private:
  std::string_view text_;
  size_t i_ = 0;
};

// The items of a word list: tokens, or lines without their CR.
class ItemReader {
 public:
  // The two modes keep separate positions: tokens advance cursor_, lines advance i_.
  ItemReader(std::string_view text, bool lineMode) : cursor_(text), text_(text), lineMode_(lineMode) {}

  bool Next(std::string_view& item) {
    if (!lineMode_) {
      item = cursor_.Token();
      return !item.empty();
    }
    if (i_ >= text_.size()) return false;
    size_t end = text_.find('\n', i_);
    if (end == std::string_view::npos) end = text_.size();
    item = text_.substr(i_, end - i_);
    if (!item.empty() && item.back() == '\r') item.remove_suffix(1);
    i_ = end + 1;
    // An empty line, or one holding just a CR, ends the list like the end of the text does.
    return !item.empty();
  }

 private:
  TextCursor cursor_;
  std::string_view text_;
  size_t i_ = 0;
  bool lineMode_;
};

}  // namespace

// ---- NamePartLists ---------------------------------------------------------

bool NamePartLists::Parse(std::string_view value, int list, bool lineMode) {
  // All or nothing: the first item is the count, and a list with fewer words than that is emptied
  // again. "3 Rue Av" fails, while "2 Rue Av Bd" keeps the first two. A count of 0 also returns
  // false.
  if (list < 0 || list >= kNamePartListCount) return false;
  ClearList(list);
  ItemReader items(value, lineMode);
  std::string_view item;
  int32_t count = items.Next(item) ? ParseConfigInt(item) : 0;
  if (count <= 0) return false;
  std::vector<std::string>& words = Words[list];
  for (int32_t k = 0; k < count; ++k) {
    // The size limit keeps the number of words within the 16 bits that Count returns.
    if (!items.Next(item) || words.size() >= std::numeric_limits<uint16_t>::max()) {
      ClearList(list);
      return false;
    }
    words.emplace_back(item.substr(0, kNamePartWordLimit));
  }
  return true;
}

// The pointer goes into the stored word and ends when that list is parsed again or cleared.
const char* NamePartLists::GetWord(uint32_t n, int list) const {
  if (list < 0 || list >= kNamePartListCount || n >= Words[list].size()) return nullptr;
  return Words[list][n].c_str();
}

uint16_t NamePartLists::Count(int list) const {
  return list >= 0 && list < kNamePartListCount ? uint16_t(Words[list].size()) : 0;
}

void NamePartLists::Clear() {
  for (int list = 0; list < kNamePartListCount; ++list) ClearList(list);
}

void NamePartLists::ClearList(int list) {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  if (list >= 0 && list < kNamePartListCount) std::vector<std::string>().swap(Words[list]);
}

// ---- SearchGroupList -------------------------------------------------------

void SearchGroupList::Parse(std::string_view value) {
  Groups.clear();
  TextCursor cursor(value);
  cursor.SkipBlanks();
  if (cursor.AtEnd()) {
    // -1 marks a value that is missing or blank, as against 0 for a list that announces no groups.
    Count = -1;
    return;
  }
  const int32_t announced = ParseConfigInt(cursor.Token());
  // Clamped because Count has 16 bits. The loop then stops at the first thing that is no number,
  // so "4 1 2 3" ends with Count 3.
  const int32_t wanted = std::clamp(announced, 0, int32_t(std::numeric_limits<int16_t>::max()));
  int32_t number = 0;
  while (int32_t(Groups.size()) < wanted && cursor.Number(number)) Groups.push_back(int16_t(number));
  Count = int16_t(Groups.size());
}

// ---- StringList ------------------------------------------------------------

int32_t StringList::Find(std::string_view text) const {
  auto hit = std::find(Items.begin(), Items.end(), text);
  return hit == Items.end() ? -1 : int32_t(hit - Items.begin());
}

// Equal texts share one index: adding A, B, A gives 0, 1, 0. Items are only appended, so an index
// holds until Free. At 65535 texts a new one gets -1, while those already present are still found.
int32_t StringList::Intern(std::string_view text) {
  int32_t found = Find(text);
  if (found >= 0) return found;
  if (Items.size() >= std::numeric_limits<uint16_t>::max()) return -1;
  Items.emplace_back(text);
  return int32_t(Items.size() - 1);
}

void StringList::Reserve(uint16_t n) { Items.reserve(n); }

void StringList::Free() { std::vector<std::string>().swap(Items); }

// One list for the whole program. Freeing it would leave the indexes in the tables' AddedFields
// pointing at nothing.
StringList& AddedFieldNames() {
  static StringList names;
  return names;
}

// ---- NameTable -------------------------------------------------------------

void NameTable::Free() {
  AddedFields.clear();
  Name.clear();
  WordLists.reset();
  AddressInfo = ProperlySorted = FieldLogic = 0;
  TableIndex = DatabaseIndex = kNoNameTable;
  MapIndex = 0;
  LayerIds.clear();
  LayerIndexes.clear();
  Categories.clear();
}

void NameTable::SetLayers(std::span<const uint16_t> ids, std::span<const uint16_t> indexes) {
  LayerIds.assign(ids.begin(), ids.end());
  LayerIndexes.assign(indexes.begin(), indexes.end());
}

void NameTable::SetName(std::string_view name) { Name = name; }

// An entry is a name, a layer count, then per layer its number in the map and bracketed
// categories. With firstLayer 300, "CITIES 2 4 ( 1 2 ) 7 ( 0 )" gives layer indexes 304 and 307
// and the pairs 0-1, 0-2, 1-0, where the first number is the layer's position in the entry.
bool NameTable::ParseEntry(std::string_view entry, std::span<uint8_t> used, LayerRecord* layers,
                           uint16_t firstLayer, uint16_t tableIndex) {
  Free();
  TextCursor cursor(entry);
  std::string_view name = cursor.Token().substr(0, kNameTableNameLimit);
  Name = name.empty() ? kUndefinedTableName : name;
  int32_t n = 0;
  cursor.Number(n);
  const int32_t mapLayers = int32_t(used.size());
  // A missing count leaves n at 0, which makes a valid table without layers.
  bool ok = n >= 0 && n <= mapLayers && (n == 0 || layers != nullptr);
  std::vector<CategoryPair> pairs;
  for (int32_t k = 0; ok && k < n; ++k) {
    int32_t local = -1;
    // Refuses a layer that an earlier entry, or this one, has already claimed.
    ok = cursor.Number(local) && local >= 0 && local < mapLayers && used[size_t(local)] == 0;
    if (!ok) break;
    used[size_t(local)] = 1;
    LayerRecord& layer = layers[firstLayer + local];
    // The first layer decides the attribute table, and the others must share it, since the name
    // table stores a single TableIndex.
    if (k == 0) TableIndex = layer.TableIndex;
    ok = layer.TableIndex == TableIndex && cursor.Take('(');
    LayerIds.push_back(layer.LayerId);
    LayerIndexes.push_back(uint16_t(local));
    // A missing closing bracket cannot loop forever: at the end of the text Number fails and
    // clears ok.
    while (ok && !cursor.Take(')')) {
      int32_t category = -1;
      ok = cursor.Number(category) && category >= 0 && pairs.size() < kCategoryPairLimit;
      if (ok) pairs.push_back({uint16_t(k), uint16_t(category)});
    }
    layer.NameTableIndex = tableIndex;
  }
  // The table is emptied, but the used marks and NameTableIndex values set so far remain;
  // LoadMapGroups then gives up on the map.
  if (!ok) {
    Free();
    return false;
  }
  Categories = std::move(pairs);
  // Local numbers become numbers within the set only once the whole entry has been accepted.
  for (uint16_t& index : LayerIndexes) index = uint16_t(index + firstLayer);
  return true;
}

void NameTable::ParseAddedFields(std::string_view value) {
  AddedFields.clear();
  TextCursor cursor(value);
  int32_t n = 0;
  cursor.Number(n);
  // Collected aside so that a malformed entry cannot leave half a list. "2 !A! !B!" gives two
  // indexes; names read before a malformed one stay in the shared list.
  std::vector<uint16_t> fields;
  for (int32_t k = 0; k < n; ++k) {
    std::string_view name;
    if (cursor.Take(kFieldMark)) name = cursor.Until(kFieldMark).substr(0, kNameTableNameLimit);
    if (name.empty()) return;  // a malformed entry leaves the list empty
    int32_t index = AddedFieldNames().Intern(name);
    // A name the full list cannot take still occupies its place, so the fields after it keep their
    // positions.
    fields.push_back(index >= 0 ? uint16_t(index) : kNoNameTable);
  }
  AddedFields = std::move(fields);
}

void NameTable::CreateNamePartLists() { WordLists.reset(new (std::nothrow) NamePartLists()); }

bool NameTable::LoadWordList(std::string_view value, int list, bool lineMode) {
  if (WordLists == nullptr) return false;
  if (WordLists->Parse(value, list, lineMode)) return true;
  // One bad list drops the other two as well: if the suffixes fail, the prefixes already loaded
  // are gone, and the types that follow find no WordLists and return false.
  WordLists.reset();
  return false;
}

// ---- Loading a map's tables ------------------------------------------------

bool ReadWordListFile(std::string_view name, std::string& text) {
  text.clear();
  SubfileStream* stream = SubfileStream::Create(name);
  bool ok = SubfileStream::Open(stream) != 0 && stream->error == 0;
  int64_t size = ok ? SubfileStream::Seek(stream, 2, 0) : -1;
  ok = ok && size >= 0 && size < kSubfileStreamUnusable;
  if (ok) {
    text.resize(size_t(std::min<int64_t>(size, int64_t(kWordListFileLimit))));
    // An empty file counts as read, with empty text, whereas a short read is a failure. Files
    // above the limit are cut to it.
    ok = text.empty() || SubfileStream::Read(stream, 0, 0, text.size(), text.data()) == int64_t(text.size());
  }
  SubfileStream::Destroy(stream);
  if (!ok) text.clear();
  return ok;
}

// Writes the POI layers in the form ParseEntry reads, so they go through the same checks as
// configured entries. Map 2 with POI layers from 5 and 7 layers in total gives "POI_#2  2 5 ( 0 )
// 6 ( 0 ) ".
std::string BuildPoiGroupEntry(uint16_t mapIndex, uint16_t firstPoiLayer, uint16_t layerCount) {
  std::string entry = mapIndex == 0 ? "POI_BASE" : "POI_#" + std::to_string(mapIndex);
  const uint16_t poiLayers = firstPoiLayer < layerCount ? uint16_t(layerCount - firstPoiLayer) : 0;
  entry += "  " + std::to_string(poiLayers);
  for (uint32_t layer = firstPoiLayer; layer < layerCount; ++layer) entry += " " + std::to_string(layer) + " ( 0 )";
  return entry + " ";
}

namespace {

void LoadTableWordLists(ConfigReader* reader, NameTable& table, int k) {
  static constexpr std::string_view kListKeys[kNamePartListCount] = {"_PREFIXES", "_SUFFIXES", "_TYPES"};
  for (int list = 0; list < kNamePartListCount; ++list) {
    std::string value = ReadConfigString(reader, kGroupsSection, std::to_string(k) + std::string(kListKeys[list]));
    if (value.empty()) continue;
    std::string file;
    // A value starting with the mark names a file from its third character on; the second is
    // skipped. Files hold one word per line, so their words may contain blanks, which inline words
    // cannot. A file that cannot be read sends the value itself to the inline parser.
    if (value[0] == kWordListFileMark && value.size() > 2 && ReadWordListFile(std::string_view(value).substr(2), file))
      table.LoadWordList(file, list, true);
    else
      table.LoadWordList(value, list, false);
  }
}

}  // namespace

bool LoadMapGroups(MapConfig& map, LayerRecord* layers, std::span<NameTable> tables, uint16_t first,
                   uint16_t& count) {
  count = 0;
  if (layers == nullptr && map.LayerCount > 0) return false;
  ConfigReader* reader = map.Reader;
  const int32_t fieldLogic = ReadConfigInt(reader, kGroupsSection, "NEW_DB_FLD_LOGIC", 0);
  const int32_t entries = ReadConfigInt(reader, kGroupsSection, "NUMBER", 0);
  std::vector<uint8_t> used(map.LayerCount, 0);
  // The next table of the array, or null when it is full.
  auto take = [&]() -> NameTable* {
    if (size_t(first) + count >= tables.size()) return nullptr;
    // Hands out the entry and counts it at once, so index() gives the number of the table last
    // taken and is meaningful only after a successful take.
    return &tables[size_t(first) + count++];
  };
  auto index = [&] { return uint16_t(first + count - 1); };
  bool ok = true;
  for (int32_t k = 0; ok && k < entries; ++k) {
    std::string value = ReadConfigString(reader, kGroupsSection, std::to_string(k));
    // The first missing entry ends the list, even when NUMBER announces more.
    if (value.empty()) break;
    NameTable* table = take();
    if (table == nullptr) {
      ok = false;
      break;
    }
    // Has to precede the settings below, because it resets the table first. When it fails they are
    // still read, and the loop ends after this turn.
    ok = table->ParseEntry(value, used, layers, map.FirstLayer, index());
    std::string key = std::to_string(k);
    std::string added = ReadConfigString(reader, kGroupsSection, key + "_ADD_FLDS");
    if (!added.empty()) table->ParseAddedFields(added);
    table->FieldLogic = uint16_t(fieldLogic);
    table->AddressInfo = uint16_t(ReadConfigInt(reader, kGroupsSection, key + "_ADDRESS_INFO", 0));
    table->ProperlySorted = uint16_t(ReadConfigInt(reader, kGroupsSection, key + "_PROPERLY_SORTED", 0));
    table->CreateNamePartLists();
    LoadTableWordLists(reader, *table, k);
  }
  // Fails if a configured entry has already claimed one of the POI layers.
  if (ok && map.FirstPoiLayer < map.LayerCount) {
    NameTable* table = take();
    ok = table != nullptr &&
         table->ParseEntry(BuildPoiGroupEntry(map.MapIndex, map.FirstPoiLayer, map.LayerCount), used, layers,
                           map.FirstLayer, index());
  }
  // Runs last, when used shows what is left: of 10 layers with 0 to 3 in entries and POI layers
  // from 8, layers 4 to 7 get a table each.
  for (uint16_t local = 0; ok && local < map.LayerCount; ++local) {
    if (used[local] != 0) continue;
    NameTable* table = take();
    if (table == nullptr) {
      ok = false;
      break;
    }
    LayerRecord& layer = layers[map.FirstLayer + local];
    const uint16_t global = uint16_t(map.FirstLayer + local);
    table->Free();
    // The spans cover single values, one of them a local; that is enough because SetLayers copies
    // them.
    table->SetLayers({&layer.LayerId, 1}, {&global, 1});
    table->TableIndex = layer.TableIndex;
    table->SetName(layer.Name != nullptr ? std::string_view(layer.Name) : std::string_view());
    layer.NameTableIndex = index();
  }
  if (ok) {
    // Set at the end, since the Free inside ParseEntry puts MapIndex back to 0.
    for (uint16_t k = 0; k < count; ++k) tables[size_t(first) + k].MapIndex = map.MapIndex;
  }
  // Stored on failure too, so the map's range matches the count returned.
  map.FirstGroupEntry = first;
  map.GroupCount = count;
  return ok;
}

}  // namespace ostrel
