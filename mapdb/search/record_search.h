// The search cursor of a categorised attribute table (points of interest):
// the table's main records are grouped into ranges (cities, areas), each
// holding its records sorted by name and divided into categories. The
// cursor loads the ranges, their categories and the name parts of each
// category once, reads names and entries, finds the record of a map
// object, and keeps one result position (range and record) for the search
// screens. GUI thread only; reads the database only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "mapdb/attributes/record_stream.h"
#include "mapdb/search/letter_index.h"
#include "mapdb/search/name_records.h"
#include "mapdb/search/name_text.h"

namespace ostrel {

class AttributeTable;
struct NameTable;

inline constexpr size_t kPartTextBytes = 80;

struct SearchCategory {
  uint8_t kind = 0;
  uint32_t address = 0;           // of its category record
  std::vector<uint32_t> parts;    // into PartDescriptors: the range's common ones, then its own
  uint16_t commonCount = 0;
  uint16_t shown = 1;
};

struct SearchRange {
  uint8_t kind = 0;
  uint32_t count = 0, first = 0, last = 0;
  uint32_t kept = 0;
  uint8_t keptBytes[25] = {};
  std::vector<SearchCategory> categories;
  std::unique_ptr<LetterIndex> index;  // null when the stored index is inconsistent
  uint16_t shown = 1;
};

// The five record types (or data files) of a categorised table.
struct SearchRecordTypes {
  int range = -1, category = -1, main = -1, text = -1, part = -1;
};
// Its sets: range to categories, range to common parts, category to own
// parts.
struct SearchSets {
  int category = -1, commonPart = -1, ownPart = -1;
};

class RecordSearch : public IndexedNames {
 public:
  explicit RecordSearch(AttributeTable* owner, int database = -1);
  ~RecordSearch() override;
  RecordSearch(const RecordSearch&) = delete;
  RecordSearch& operator=(const RecordSearch&) = delete;

  // Takes the files, types and sets (after Reset) and loads.
  bool Setup(const SearchRecordTypes& files, const SearchRecordTypes& types, const SearchSets& sets);
  bool Load();
  void Reset();

  // The category record of an entry (cleared first, and left cleared when
  // the index is not loaded or the record cannot be read).
  bool ReadResultRecord(const SearchCategory& entry, CategoryRecord& out);
  // The name at a name id: its first part (up to a byte 0, 7 or 9); with
  // split and a selected category that has parts, the parts go into
  // PartTexts; with strip the text is cut at its last byte 1 (the hidden
  // tail).
  bool GetNameText(NameId id, char* out, size_t size, bool split, bool strip);
  // Main record index + 1: its name into the result (tail cut), range and
  // category numbers into bytes 43 and 42; with split the category becomes
  // the selected one and the name is split. refs (when given) gets the
  // record's map object.
  bool ReadEntry(uint32_t index, SearchResult& result, std::vector<RecordObjectRef>* refs, bool split);
  // As ReadEntry; group is the range number, style the layer index of the
  // configuration's category 0 (65535 without one).
  bool ReadLabelEntry(uint32_t index, SearchResult& result, uint16_t& style, uint16_t& group);
  bool ReadNameId(uint32_t record, NameId& id);
  // The index of the record of a name id that refers to the object; range
  // and category numbers below 255 restrict the search.
  bool FindObjectRecord(NameId id, uint16_t layer, uint32_t objectId, uint16_t subId, uint32_t& index,
                        uint8_t rangeNumber, uint8_t categoryNumber);

  // The result position, in range r (an index into Ranges, which is the
  // range number - 1).
  bool SeekName(int range, std::string_view text, int& status);
  bool SeekIndex(int range, uint32_t index);
  bool FirstInRange(int range);
  bool LastInRange(int range);
  bool Next();
  bool Prev();
  // index = current record - 1 in any case.
  bool GetCurrentResult(uint32_t& index);
  bool ReadCurrentResult(SearchResult& result, uint32_t& index, bool split);
  void Deactivate() { Active = 0; }
  // The shown flag of category c of range r (both numbers from 1, category
  // 0 taken as the 256th): 0 when either does not exist or the range is not
  // shown.
  int16_t ShownFlag(uint32_t rangeNumber, uint32_t categoryNumber) const;

  bool ReadIndexedName(uint32_t record, char (&out)[kIndexedNameBytes]) override;

  // The part texts of the last split name.
  const char* PartText(uint32_t i) const { return i < PartTexts.size() ? PartTexts[i].data() : nullptr; }

  std::vector<PartDescriptor> PartDescriptors;
  uint32_t PartDescriptorCapacity = 0;
  AttributeTable* Owner;
  int16_t Database;
  SearchRecordTypes Files, Types;
  SearchSets Sets;
  uint32_t MainCount = 0, TextCount = 0;
  std::vector<SearchRange> Ranges;
  std::vector<std::array<char, kPartTextBytes>> PartTexts;
  uint32_t PartTextCount = 0;
  int32_t SelectedRange = -1, SelectedCategory = -1;
  uint16_t Active = 0;
  int32_t ActiveRange = -1;
  uint16_t Loaded = 0;
  const NameTable* TableConfig = nullptr;

  uint32_t RangeCount() const { return uint32_t(Ranges.size()); }

 private:
  bool LoadRange(uint32_t address, uint32_t categoryLimit);
  bool ReadParts(int set, std::vector<uint32_t>& out);
  bool ReadMain(uint32_t record, MainRecord& out);
  bool FindInRange(uint32_t r, NameId id, std::string_view name, uint16_t layer, uint32_t objectId, uint16_t subId,
                   uint32_t& index, uint8_t categoryNumber);
  LetterIndex* RangeIndex(int range);
  // Positions the cursor in range r; active when position succeeds.
  template <typename Position>
  bool Activate(int range, Position position);
  void SplitParts(const SearchCategory& category, const char* first, StreamPosition position, uint8_t end);

  TextRecordStream texts_;
  std::unique_ptr<RecordData> scratch_;
};

}  // namespace ostrel
