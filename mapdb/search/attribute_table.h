// One attribute table of the map database: its record types, field layout
// and search structures, and everything the map view and the search
// screens ask of it: entries, names, labels, formatted attribute and
// address texts, the record of a map object, house numbers along a street,
// and the name search with its result cursor.
//
// Three kinds of table:
// - categorised (points of interest): its RecordSearch does the work;
// - plain: main records (name id, object reference, sub-id, category code,
//   attribute fields), link records (object id and sub-id of records that
//   refer to several objects) and text records (record 1 holds the 39
//   letter-index starts of `Run` over all main records, names follow);
// - the help table: every read reports nothing.
//
// Texts of a record (FieldTexts), in field order, one per attribute field;
// the zip field's text (z, the zip code) is followed by the city and, with
// the region flag, settlement and state; the house field's text (h, the
// left side's parity) by the left from and to numbers, the right side's
// parity, from and to numbers, zip code and city, and with the region flag
// its settlement and state. Shown texts (AttributeText, GetFieldValueText,
// GetFieldLabel) put the marine extras in place of the marine field's own
// (empty) text.
// GUI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mapdb/attributes/house_numbers.h"
#include "mapdb/attributes/record_stream.h"
#include "mapdb/search/letter_index.h"
#include "mapdb/search/name_records.h"
#include "mapdb/search/record_search.h"
#include "mapdb/search/zip_lookup.h"

namespace ostrel {

struct NameTable;
struct VectorObject;

inline constexpr uint16_t kNoField = 65535;
inline constexpr uint16_t kFieldUnsignedFlag = 4;
inline constexpr size_t kFieldTextExtra = 100;
inline constexpr uint16_t kZipTexts = 1, kZipRegionTexts = 3;
inline constexpr uint16_t kHouseTexts = 7, kHouseRegionTexts = 9;

// One attribute field of a plain table's main record, from the dictionary.
struct AttributeFieldDescriptor {
  int32_t fieldId = -1;
  char type = 0;  // 'c' text, 's' 16-bit, 'i' and 'l' 32-bit, 'f' and 'F' reals
  uint16_t size = 0;
  uint16_t step = 0;    // to the next field in the value buffer (natural alignment)
  uint32_t offset = 0;  // in the value buffer
  uint16_t flags = 0;   // bit 2: unsigned
};

// Six texts of one side of a street segment (null when absent).
struct AddressRangeTexts {
  const char* from = nullptr;
  const char* to = nullptr;
  const char* city = nullptr;
  const char* zip = nullptr;
  const char* state = nullptr;
  const char* settlement = nullptr;
};

class AttributeTable : public IndexedNames {
 public:
  AttributeTable();
  ~AttributeTable() override;
  AttributeTable(const AttributeTable&) = delete;
  AttributeTable& operator=(const AttributeTable&) = delete;

  // ---- Building ------------------------------------------------------------
  // Lays out the attribute fields (value buffer, address texts, field
  // texts); drops the zip lookup, marine object or house field whose field
  // is missing or of the wrong type. False when a field's size does not fit
  // its type.
  bool SetFieldLayout(const AttributeFieldDescriptor* fields, uint32_t count);
  // A plain table's records; counts them and builds Run from text record 1.
  bool UsePlainRecords(int mainFile, int mainType, int nameField, int categoryField, int referenceField, int subField,
                       int linkFile, int linkType, int textType, int textFile);
  bool UseRecordSearch(const SearchRecordTypes& files, const SearchRecordTypes& types, const SearchSets& sets);
  void UseHelpOnly() {
    HelpOnly = 1;
    keptLabels_.reset();
  }
  bool IsReady() const;
  // False once the table has attribute fields; otherwise they store the
  // pair and report whether the zip and marine fields differ.
  bool SetZipLookup(ZipLookup* lookup, uint16_t field);
  bool SetMarineInfo(MarineInfo* marine, uint16_t field);
  // Creates the house-number decoder over the marine object and the zip
  // lookup when both are set and the zip field is valid and differs.
  bool SetHouseNumbers(uint16_t field);
  void SetTableConfig(const NameTable* config);

  // ---- Reading ---------------------------------------------------------------
  bool ReadEntry(uint32_t index, SearchResult& result, std::vector<RecordObjectRef>* refs, bool full);
  bool GetLabelText(uint32_t index, SearchResult& result, uint16_t& style, uint16_t& group);
  // The map labels of this table's records as the map view cut them
  // (kLabelTextBytes - 1 bytes at most) with their styles, kept by record
  // index. A render labels mostly what the render before it labelled, and
  // an uncached label costs a record read and a name read from the map
  // file, which in a big map lie far apart: the kept labels make a view's
  // cost follow what it shows and not the map's size. kKeptLabelSets sets
  // of kKeptLabelWays labels (the least recently used one replaced),
  // allocated with the first label kept and dropped when the table's
  // records or configuration are set again. Nothing is found or kept where
  // GetLabelText refuses (a plain search active, the help table); a label
  // found here sets no HouseFormats (the search screens' street names set
  // them).
  static constexpr size_t kLabelTextBytes = 42;
  static constexpr uint32_t kKeptLabelSets = 256;
  static constexpr uint32_t kKeptLabelWays = 4;
  bool FindKeptLabel(uint32_t index, char (&text)[kLabelTextBytes], uint16_t& style);
  void KeepLabel(uint32_t index, const char* text, uint16_t style);
  bool GetNameText(NameId id, char* out, size_t size, bool cutTail);
  bool ReadRecordFields();
  bool FormatFields();
  void FormatAddressRanges();
  // Runs the map set's current field interpreters on the attribute texts.
  void InterpretFields();
  const char* GetFieldValueText(uint32_t n) const;
  const char* GetFieldLabel(uint32_t n) const;
  uint16_t CountAddressFields() const;
  bool GetAddressRangeTexts(AddressRangeTexts& left, AddressRangeTexts& right, uint16_t& hasRanges,
                            bool allowPlain) const;
  // status: the side (0 left, 1 right, 2 both or not known).
  bool HouseNumberToFraction(std::string_view entered, int& status, double& fraction) const;
  bool FindRecordForObject(NameId id, uint16_t layer, uint32_t objectId, uint16_t subId, uint32_t& index,
                           uint8_t rangeNumber, uint8_t categoryNumber);

  // Text t of the record (0 .. FieldCount - 1), or null. The shown texts
  // (the record's texts with the marine extras in place of the marine
  // field's own) are MapObject's (mapdb/search/map_object.h).
  const char* FieldText(uint32_t t) const;
  // The marine object is the table's range decoder; its extras of the
  // current record are the range texts.
  bool HasRangeDecoder() const { return Marine != nullptr; }
  uint32_t RangeTextCount() const { return HasMarineExtras() ? marineExtras_ : 0; }
  // Range text i, or null.
  const char* RangeText(uint32_t i) const;

  // ---- Search ----------------------------------------------------------------
  bool SplitStreetName(std::string_view entered, std::string& canonical, std::string& base) const;
  void ResetSearch();
  bool SearchByName(std::string_view text, int& status, int range);
  bool RefineStreetMatch(std::string_view canonical, bool& matched);
  bool SeekResult(uint32_t index, int range);
  bool NextResult();
  bool PrevResult();
  bool FirstResult(int range);
  bool LastResult(int range);
  bool ReadCurrentResult(SearchResult& result, uint32_t& index, bool full, bool cutTail);
  bool NameStartsWith(uint32_t record, std::string_view prefix);

  // Styled points (type 16) must name a shown range and category.
  static bool AcceptsObjectCategory(const VectorObject* object, const AttributeTable* table);

  bool ReadIndexedName(uint32_t record, char (&out)[kIndexedNameBytes]) override;

  // The two house-number formats split from the last street name read.
  char HouseFormats[2][kAddressTextChars + 1] = {};
  uint16_t FromField = kNoField, ToField = kNoField;
  uint16_t HelpOnly = 0;
  int16_t Database = -1;
  std::unique_ptr<RecordSearch> Search;
  uint16_t ResultActive = 0;
  std::unique_ptr<LetterIndex> Run;
  std::vector<AttributeFieldDescriptor> Fields;
  uint32_t FieldCount = 0;
  std::vector<uint8_t> Values;
  const NameTable* TableConfig = nullptr;
  int32_t MainFile = -1, MainType = -1, NameField = -1, CategoryField = -1, ReferenceField = -1, SubField = -1;
  int32_t LinkFile = -1, LinkType = -1;
  uint32_t RecordCount = 0, LinkCount = 0;
  int32_t TextType = -1, TextFile = -1;
  uint32_t TextCount = 0;
  uint16_t KeepTail = 0;
  uint16_t LastCategory = 0;
  NameId LastNameId;
  RecordObjectRef LastObject;
  ZipLookup* Zip = nullptr;
  uint16_t ZipField = kNoField;
  MarineInfo* Marine = nullptr;
  uint16_t MarineField = kNoField;
  std::unique_ptr<HouseNumberDecoder> HouseNumbers;
  uint16_t HouseField = kNoField;

 private:
  struct MainFields {
    NameId name;
    int32_t reference = 0;
    uint32_t sub = 0;
    uint16_t category = 0;
  };

  bool IsPlain() const { return !Search && HelpOnly == 0; }
  bool HasZipTexts() const { return Zip != nullptr && ZipField != kNoField; }
  bool HasHouseTexts() const { return HouseNumbers != nullptr && HouseField != kNoField && HasZipTexts(); }
  bool HasMarineExtras() const { return Marine != nullptr && MarineField != kNoField; }
  bool Region() const { return Zip != nullptr && Zip->HasRegion(); }
  char* MutableText(uint32_t t);
  void ClearText(uint32_t t);
  uint32_t FieldValue(uint16_t field) const;
  bool MakeMainCurrent(uint32_t record) const;
  bool ReadField(int fieldId, uint32_t& value) const;
  bool ReadMainFields(uint32_t record, MainFields& out) const;
  // Main record `record` (1 .. RecordCount) into main, its category into
  // the result (byte 41 cleared, byte 43 255 before).
  bool StartPlainRead(uint64_t record, SearchResult& result, MainFields& main) const;
  bool ReadPlainName(NameId id, char* out, size_t size, bool cutTail);
  bool ReadReferences(const MainFields& main, std::vector<RecordObjectRef>* refs);
  bool ReadLink(uint32_t record, uint32_t& objectId, uint16_t& subId) const;
  bool FormatField(uint16_t k);
  bool SameSides() const;
  bool SameCity() const;
  bool IsHiddenAddressText(uint32_t t) const;
  // Where shown text n lies: a record text, or marine extra `extra`.
  bool ShownSlot(uint32_t n, uint32_t& text, int32_t& extra) const;
  bool RefineStage(int word, std::string_view entered, std::string& reference, bool typeMatched, bool prefixMatched);
  bool SeekBack(uint32_t record);

  std::vector<char> texts_;  // FieldCount texts of textSize_ bytes
  uint32_t textSize_ = 0;
  std::vector<uint32_t> textIndex_;  // of each attribute field
  uint32_t zipText_ = 0, houseText_ = 0;
  uint32_t marineExtras_ = 0;
  TextRecordStream nameTexts_;

  struct KeptLabel {
    uint32_t key = 0;      // the record index + 1; 0 for none
    uint32_t lastUse = 0;  // keptUses_ at its last use (a wrap only misorders one choice)
    uint16_t style = 0;
    char text[kLabelTextBytes] = {};
  };
  std::unique_ptr<KeptLabel[]> keptLabels_;  // kKeptLabelSets * kKeptLabelWays, or none
  uint32_t keptUses_ = 0;
};

}  // namespace ostrel
