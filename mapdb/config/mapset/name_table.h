// Name tables: the searchable names of a map set (streets, cities, points of
// interest) grouped per attribute table. Each GROUPS entry of a map
// configuration is one table of layers sharing an attribute table, with
// category numbers per layer and the word lists (prefixes, suffixes, street
// types) that take a typed street name apart. Layers no entry names get a
// table of their own, and a map's POI layers one automatic table.
// GUI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct LayerRecord;
struct MapConfig;

inline constexpr uint16_t kNoNameTable = 65535;
inline constexpr size_t kNameTableNameLimit = 29;  // characters of a GROUPS name
inline constexpr size_t kNamePartWordLimit = 63;   // characters of a list word
inline constexpr size_t kCategoryPairLimit = 255;
inline constexpr size_t kWordListFileLimit = 64 * 1024;  // bytes read of a word-list subfile
inline constexpr std::string_view kUndefinedTableName = "not_defined";
// The configuration section of the name tables and the search groups.
inline constexpr std::string_view kGroupsSection = "GROUPS";

// The word lists of a name table: list 0 prefixes, 1 suffixes, 2 street types.
enum NamePartList : int { kPrefixList = 0, kSuffixList = 1, kTypeList = 2, kNamePartListCount = 3 };

struct NamePartLists {
  std::vector<std::string> Words[kNamePartListCount];

  // Reads a list: a count, then that many words (blank-separated tokens, or
  // lines with a trailing CR removed in line mode). A count of 0 or below, or
  // a value with fewer words than it announces, empties the list: false.
  bool Parse(std::string_view value, int list, bool lineMode);
  // Word n of a list, or null.
  const char* GetWord(uint32_t n, int list) const;
  uint16_t Count(int list) const;
  void Clear();
  void ClearList(int list);
};

// GROUPS/SEARCH_GROUPS: the search group numbers of a map, and the group
// whose names are street addresses.
struct SearchGroupList {
  int16_t Count = -1;  // -1 when the value was empty
  std::vector<int16_t> Groups;
  int16_t AddressGroup = -1;

  // A count, then that many numbers; fewer numbers than announced keep
  // those present (and the count says so).
  void Parse(std::string_view value);
};

// An interned list of texts (field names), indexes stable for the run.
struct StringList {
  std::vector<std::string> Items;

  int32_t Find(std::string_view text) const;
  // The index of the text, appending it when new; -1 when the list is full.
  int32_t Intern(std::string_view text);
  void Reserve(uint16_t n);
  void Free();
  uint16_t Count() const { return uint16_t(Items.size()); }
};

// The names of extra fields of all name tables of the run.
StringList& AddedFieldNames();

struct CategoryPair {
  uint16_t Position;  // the layer's position within the table
  uint16_t Category;
};

struct NameTable {
  NameTable() = default;
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;

  std::vector<uint16_t> AddedFields;  // indexes into AddedFieldNames, 65535 when unknown
  std::string Name;                   // empty until the table is filled
  std::unique_ptr<NamePartLists> WordLists;
  uint16_t AddressInfo = 0;
  uint16_t ProperlySorted = 0;
  uint16_t FieldLogic = 0;
  uint16_t TableIndex = kNoNameTable;     // attribute table of all its layers
  uint16_t DatabaseIndex = kNoNameTable;
  uint16_t MapIndex = 0;
  std::vector<uint16_t> LayerIds;
  std::vector<uint16_t> LayerIndexes;  // into the set's layer table
  std::vector<CategoryPair> Categories;

  uint16_t LayerCount() const { return uint16_t(LayerIndexes.size()); }

  // Fills the table from a GROUPS entry "name n layer ( categories ) ...":
  // layers are numbers within the map, each unused so far (used is the
  // map's flag per layer, marked here) and of one attribute table. layers
  // is the set's layer table; the layers get tableIndex as their name table.
  // False (the table freed) on any fault.
  bool ParseEntry(std::string_view entry, std::span<uint8_t> used, LayerRecord* layers, uint16_t firstLayer,
                  uint16_t tableIndex);
  // "%d_ADD_FLDS": a count and that many !name! fields; a malformed entry
  // leaves the list empty.
  void ParseAddedFields(std::string_view value);
  void CreateNamePartLists();
  // Reads one word list; on failure the table loses all its word lists.
  bool LoadWordList(std::string_view value, int list, bool lineMode);
  void SetLayers(std::span<const uint16_t> ids, std::span<const uint16_t> indexes);
  void SetName(std::string_view name);
  void Free();
};

// The whole content of a container subfile, at most kWordListFileLimit
// bytes; false when it cannot be read.
bool ReadWordListFile(std::string_view name, std::string& text);

// The entry of a map's automatic POI table: "POI_BASE" (map 0) or
// "POI_#<map>", two blanks, the POI layer count and "<layer> ( 0 ) " per
// POI layer (numbers within the map).
std::string BuildPoiGroupEntry(uint16_t mapIndex, uint16_t firstPoiLayer, uint16_t layerCount);

// The name tables of one map from its GROUPS section, then its POI table
// and one table per layer no entry named, from tables[first] on. count is
// the number of tables taken (a failed one included). False when an entry
// failed or the array had no room left.
bool LoadMapGroups(MapConfig& map, LayerRecord* layers, std::span<NameTable> tables, uint16_t first,
                   uint16_t& count);

}  // namespace ostrel
