// Building an attribute table and reading its records: entries, labels,
// names and the record of a map object.
#include "mapdb/search/attribute_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "frame/base/byte_order.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/street_names.h"
#include "mapdb/db/db_engine.h"
#include "mapdb/search/address_location.h"
#include "mapdb/search/name_text.h"
#include "mapdb/search/table_config.h"
#include "mapdb/vector/object_types.h"
#include "mapdb/vector/vector_object.h"

namespace ostrel {
namespace {

// Sets up a table and reads its records, by way of a RecordSearch for categorised tables or
// directly from main, link and text records for plain ones. Zip, marine and house fields are
// registered first, then SetFieldLayout checks them and lays out values and text slots; the
// registering calls fail once fields exist. Reading goes through the engine's current record:
// MakeMainCurrent selects it and ReadField takes values from it. Labels already read are kept in a
// small cache, which each call that changes the set-up drops.
constexpr size_t kLetterStartBytes = 4 * kInitialClassCount;

// The size a field of a type must have, which is also its alignment; 0
// when any size will do (texts and unknown types, aligned to 1).
uint16_t RequiredSize(char type) {
  switch (type) {
    case 's': return 2;
    case 'i':
    case 'l':
    case 'f': return 4;
    case 'F': return 8;
    default: return 0;
  }
}

// With the sizes SetFieldLayout enforces, "il" means an unsigned 4-byte value and "sil" also
// admits 2 bytes, the widths FieldValue can read.
bool IsUnsignedWord(const AttributeFieldDescriptor& f, std::string_view types) {
  return types.find(f.type) != std::string_view::npos && (f.flags & kFieldUnsignedFlag) != 0;
}

}  // namespace

AttributeTable::AttributeTable() = default;
AttributeTable::~AttributeTable() = default;

// ---- Building -----------------------------------------------------------------

bool AttributeTable::SetFieldLayout(const AttributeFieldDescriptor* fields, uint32_t count) {
  keptLabels_.reset();
  Fields.clear();
  Values.clear();
  texts_.clear();
  textIndex_.clear();
  FieldCount = 0;
  marineExtras_ = 0;
  uint32_t offset = 0;
  uint32_t longest = 0;
  for (uint32_t k = 0; k < count; ++k) {
    AttributeFieldDescriptor f = fields[k];
    const uint16_t required = RequiredSize(f.type);
    // Numeric types must have their exact size, as they are later loaded with that width. A
    // refusal leaves the table without fields and slots.
    if ((required != 0 && f.size != required) || (f.type == 'c' && f.size == 0)) {
      Fields.clear();
      return false;
    }
    const uint32_t align = std::max<uint32_t>(required, 1);
    // Rounds up to the field's alignment: offset 5 with alignment 4 becomes (5 + 3) / 4 * 4 = 8.
    offset = (offset + align - 1) / align * align;
    // The step of a field reaches to the start of the next, padding included: 5 text bytes at
    // offset 0 before a 4-byte number get step 8. The last field keeps its own size.
    if (!Fields.empty()) Fields.back().step = uint16_t(offset - Fields.back().offset);
    f.offset = offset;
    f.step = f.size;
    offset += f.size;
    longest = std::max<uint32_t>(longest, f.size);
    Fields.push_back(f);
  }
  Values.assign(offset, 0);

  // A special field that is out of range or of the wrong type is dropped, not refused, and is then
  // formatted like any other. Zip must be settled before house numbers, which depend on it.
  if (Marine != nullptr && !(MarineField < count && IsUnsignedWord(Fields[MarineField], "il"))) {
    Marine = nullptr;
    MarineField = kNoField;
  }
  if (Zip != nullptr && !(Zip->IsValid() && ZipField < count && IsUnsignedWord(Fields[ZipField], "sil"))) {
    Zip = nullptr;
    ZipField = kNoField;
  }
  // House numbers need their decoder, which needs the zip lookup.
  if (!(HouseNumbers != nullptr && Zip != nullptr && HouseField < count && IsUnsignedWord(Fields[HouseField], "il"))) {
    HouseNumbers.reset();
    HouseField = kNoField;
  }

  // Gives each field its first text slot. If the zip is field 1 and takes 3 further texts, fields
  // 0, 1 and 2 start at slots 0, 1 and 5.
  uint32_t t = 0;
  for (uint32_t k = 0; k < count; ++k) {
    textIndex_.push_back(t++);
    if (k == ZipField && Zip != nullptr) {
      zipText_ = textIndex_[k];
      t += Region() ? kZipRegionTexts : kZipTexts;
    }
    if (k == HouseField && HouseNumbers != nullptr) {
      houseText_ = textIndex_[k];
      t += Region() ? kHouseRegionTexts : kHouseTexts;
    }
  }
  FieldCount = t;
  // All slots have the same size, so a slot is found by multiplication; the longest field decides
  // it.
  textSize_ = longest + kFieldTextExtra;
  texts_.assign(size_t(FieldCount) * textSize_, 0);
  return true;
}

bool AttributeTable::UsePlainRecords(int mainFile, int mainType, int nameField, int categoryField, int referenceField,
                                     int subField, int linkFile, int linkType, int textType, int textFile) {
  keptLabels_.reset();
  MainFile = mainFile;
  MainType = mainType;
  NameField = nameField;
  CategoryField = categoryField;
  ReferenceField = referenceField;
  SubField = subField;
  LinkFile = linkFile;
  LinkType = linkType;
  TextType = textType;
  TextFile = textFile;
  RecordCount = LinkCount = TextCount = 0;
  Run.reset();
  // Checked before the database is touched. SubField must be above 0, while 0 will do for the
  // other fields and the files.
  if (MainType < kDbRecordTypeBase || LinkType < kDbRecordTypeBase || TextType < kDbRecordTypeBase || MainFile < 0 ||
      LinkFile < 0 || TextFile < 0 || NameField < 0 || CategoryField < 0 || ReferenceField < 0 || SubField <= 0)
    return false;
  if (!CountRecordsOfType(Database, MainType, RecordCount) || !CountRecordsOfType(Database, LinkType, LinkCount) ||
      !CountRecordsOfType(Database, TextType, TextCount))
    return false;
  nameTexts_.BindCounted(Database, TextFile, TextType, TextCount);
  RecordData first{};
  // Without a first text record there is no name index, but the table still works: records can be
  // read by index, and name searches find nothing.
  if (!ReadRecordAtSlot(Database, TextFile, TextType, 1, first)) return true;
  uint32_t starts[kInitialClassCount];
  // Text record 1 begins with one 32-bit start per initial class, least significant byte first;
  // the index is built from these over records 1 to RecordCount.
  for (size_t c = 0; c < kInitialClassCount; ++c) starts[c] = LoadU32Le(first.data() + 4 * c);
  static_assert(kLetterStartBytes <= kTextRecordBytes);
  Run = std::make_unique<LetterIndex>(this);
  if (!Run->Build(starts, 1, RecordCount)) Run.reset();
  return true;
}

bool AttributeTable::UseRecordSearch(const SearchRecordTypes& files, const SearchRecordTypes& types,
                                     const SearchSets& sets) {
  keptLabels_.reset();
  // From here on Search decides the table's kind: most calls go to it first. It stays in place if
  // Setup fails, and IsReady then goes by its Loaded flag.
  Search = std::make_unique<RecordSearch>(this, Database);
  Search->TableConfig = TableConfig;
  return Search->Setup(files, types, sets);
}

bool AttributeTable::IsReady() const {
  if (Search) return Search->Loaded != 0;
  if (HelpOnly) return true;
  if (MainType < kDbRecordTypeBase || LinkType < kDbRecordTypeBase || TextType < kDbRecordTypeBase || MainFile < 0 ||
      LinkFile < 0 || TextFile < 0 || NameField < 0 || CategoryField < 0 || ReferenceField < 0 || SubField <= 0)
    return false;
  // One field cannot serve as both zip and marine field, nor as both zip and house field, since
  // FormatField would take the first case that fits.
  if (ZipField != kNoField && ZipField == MarineField) return false;
  return HouseField == kNoField || HouseField != ZipField;
}

bool AttributeTable::SetZipLookup(ZipLookup* lookup, uint16_t field) {
  keptLabels_.reset();
  // Must come before SetFieldLayout, which reserves the extra text slots. A clash with the marine
  // field returns false although the lookup has been stored.
  if (!Fields.empty()) return false;
  Zip = lookup;
  ZipField = field;
  return MarineField == kNoField || ZipField != MarineField;
}

bool AttributeTable::SetMarineInfo(MarineInfo* marine, uint16_t field) {
  keptLabels_.reset();
  if (!Fields.empty()) return false;
  Marine = marine;
  MarineField = field;
  return ZipField == kNoField || ZipField != MarineField;
}

bool AttributeTable::SetHouseNumbers(uint16_t field) {
  keptLabels_.reset();
  if (!Fields.empty()) return false;
  HouseField = field;
  // Zip lookup and marine object must both be set already, because the decoder is built from them.
  if (Zip == nullptr || ZipField == kNoField || Marine == nullptr || ZipField == HouseField) return false;
  HouseNumbers = std::make_unique<HouseNumberDecoder>(Marine, &Zip->Pair());
  // The house field may be the one given to the marine object. The decoder has that object by now,
  // so the field stops being a marine field and its texts are the ranges.
  if (MarineField == HouseField) MarineField = kNoField;
  return true;
}

void AttributeTable::SetTableConfig(const NameTable* config) {
  keptLabels_.reset();
  TableConfig = config;
  // The search holds its own pointer to the configuration, so both must change together.
  if (Search) Search->TableConfig = config;
}

// ---- Records ------------------------------------------------------------------

bool AttributeTable::MakeMainCurrent(uint32_t record) const {
  // Records count from 1, so 0 is refused. The record selected stays current until another is
  // selected, and the field reads rely on it.
  if (record == 0 || record > RecordCount) return false;
  uint32_t address = DbMakeAddress(uint32_t(MainFile), record);
  return DbSetCurrentRecord(&address, Database) == kDbOk;
}

bool AttributeTable::ReadField(int fieldId, uint32_t& value) const {
  // The buffer starts at zero, so a 2-byte field comes out as the same number in 32 bits.
  uint8_t bytes[8] = {};
  if (DbReadCurrentField(fieldId, bytes, Database) != kDbOk) return false;
  value = LoadU32Le(bytes);
  return true;
}

bool AttributeTable::ReadMainFields(uint32_t record, MainFields& out) const {
  uint32_t name = 0, reference = 0, category = 0;
  if (!MakeMainCurrent(record) || !ReadField(NameField, name) || !ReadField(ReferenceField, reference) ||
      !ReadField(SubField, out.sub) || !ReadField(CategoryField, category))
    return false;
  out.name = NameId{name};
  // The sign carries meaning: from 0 up it is an object id, below 0 it names the first of several
  // link records.
  out.reference = int32_t(reference);
  out.category = uint16_t(category);
  return true;
}

bool AttributeTable::ReadLink(uint32_t record, uint32_t& objectId, uint16_t& subId) const {
  return record <= LinkCount && ReadLinkRecord(Database, LinkFile, LinkType, record, objectId, subId);
}

bool AttributeTable::ReadPlainName(NameId id, char* out, size_t size, bool cutTail) {
  if (size == 0) return false;
  // The output is emptied before the checks, so a failed read leaves an empty text rather than an
  // old one.
  out[0] = 0;
  // Record part 0 is text record 1, which holds the letter index.
  if (!id.IsReadable() || id.RecordPart() == 0) return false;
  StreamPosition position = id.TextPosition();
  uint8_t end = 0;
  return ReadNameBytes(nameTexts_, position, out, size, cutTail ? kPlainNameEndsCut : kPlainNameEnds, end);
}

bool AttributeTable::ReadIndexedName(uint32_t record, char (&out)[kIndexedNameBytes]) {
  out[0] = 0;
  uint32_t name = 0;
  if (!MakeMainCurrent(record) || !ReadField(NameField, name)) return false;
  // A record without a name sorts first.
  if (NameId{name}.RecordPart() == 0) return true;
  // The tail is kept because street types, prefixes and suffixes are part of the order and are
  // split off by RefineStage.
  return ReadPlainName(NameId{name}, out, sizeof out, false);
}

bool AttributeTable::ReadReferences(const MainFields& main, std::vector<RecordObjectRef>* refs) {
  const uint16_t layer = LookupCategoryLayer(TableConfig, main.category);
  LastObject = RecordObjectRef{};
  // Neither an object nor links: the record is valid, and LastObject stays empty.
  if (main.reference == 0 && main.sub == 0) return true;
  if (main.reference >= 0) {
    LastObject = {layer, uint32_t(main.reference), uint16_t(main.sub)};
    if (refs != nullptr) refs->push_back(LastObject);
    return true;
  }
  // Several objects: sub-id link records from the one the reference names.
  const uint32_t first = uint32_t(main.reference) & ~kLinkRecordBit;
  // Without a list just the first link is read, which is enough for LastObject.
  const uint32_t count = refs != nullptr ? main.sub : std::min<uint32_t>(main.sub, 1);
  if (main.sub == 0) return true;
  // Checked for all links, even if one is read. First link 10 with 3 objects uses links 10 to 12,
  // so LinkCount must be at least 12; the 64-bit sum cannot wrap.
  if (first == 0 || uint64_t(first) + main.sub - 1 > LinkCount) return false;
  for (uint32_t i = 0; i < count; ++i) {
    RecordObjectRef ref{layer, 0, 0};
    if (!ReadLink(first + i, ref.objectId, ref.subId)) {
      // A list is complete or empty, never partial.
      if (refs != nullptr) refs->clear();
      return false;
    }
    if (i == 0) LastObject = ref;
    if (refs != nullptr) refs->push_back(ref);
  }
  return true;
}

bool AttributeTable::StartPlainRead(uint64_t record, SearchResult& result, MainFields& main) const {
  result.name[SearchResult::kNameBytes - 1] = 0;
  result.tail[1] = 255;
  // The record number comes in 64 bits so that index 4294967295 plus 1 is refused as too large
  // instead of wrapping to 0.
  if (record == 0 || record > RecordCount || !ReadMainFields(uint32_t(record), main)) return false;
  result.SetCategoryCode(main.category);
  return true;
}

bool AttributeTable::ReadEntry(uint32_t index, SearchResult& result, std::vector<RecordObjectRef>* refs, bool full) {
  if (refs != nullptr) refs->clear();
  // Refused while a plain search result is active; ResetSearch lifts this.
  if (ResultActive || HelpOnly) return false;
  if (Search) return Search->ReadEntry(index, result, refs, full);
  MainFields main;
  if (!StartPlainRead(uint64_t(index) + 1, result, main)) return false;
  // Fields come before the name, since formatting them resets the decoder that GetNameText then
  // gives the name's formats. The range texts wait until both are done.
  if (full && !ReadRecordFields()) return false;
  if (!GetNameText(main.name, result.name, sizeof result.name, true)) return false;
  LastNameId = main.name;
  LastCategory = main.category;
  if (!ReadReferences(main, refs)) return false;
  if (full) {
    FormatAddressRanges();
    InterpretFields();
  }
  return true;
}

bool AttributeTable::GetLabelText(uint32_t index, SearchResult& result, uint16_t& style, uint16_t& group) {
  if (ResultActive || HelpOnly) return false;
  if (Search) return Search->ReadLabelEntry(index, result, style, group);
  MainFields main;
  if (!StartPlainRead(uint64_t(index) + 1, result, main)) return false;
  if (!GetNameText(main.name, result.name, sizeof result.name, true)) return false;
  // Without a configuration both numbers stay at kNoTableEntry, and the label is still delivered.
  style = group = kNoTableEntry;
  if (TableConfig != nullptr) {
    style = LookupCategoryStyle(TableConfig, main.category);
    group = LookupCategoryGroup(*TableConfig, main.category);
  }
  return true;
}

bool AttributeTable::FindKeptLabel(uint32_t index, char (&text)[kLabelTextBytes], uint16_t& style) {
  // Keys are index + 1, so no label has key 0; the highest index would wrap to 0 and is refused
  // here and in KeepLabel.
  if (keptLabels_ == nullptr || ResultActive || HelpOnly || index == UINT32_MAX) return false;
  // An index can lie in just one set, the remainder of its division by the number of sets, so a
  // lookup compares at most kKeptLabelWays keys.
  KeptLabel* set = &keptLabels_[(index % kKeptLabelSets) * kKeptLabelWays];
  for (uint32_t way = 0; way < kKeptLabelWays; ++way) {
    KeptLabel& kept = set[way];
    if (kept.key != index + 1) continue;
    kept.lastUse = ++keptUses_;
    std::memcpy(text, kept.text, sizeof text);
    style = kept.style;
    return true;
  }
  return false;
}

void AttributeTable::KeepLabel(uint32_t index, const char* text, uint16_t style) {
  if (text == nullptr || index == UINT32_MAX || ResultActive || HelpOnly) return;
  if (keptLabels_ == nullptr) {
    keptLabels_.reset(new (std::nothrow) KeptLabel[kKeptLabelSets * kKeptLabelWays]);
    if (keptLabels_ == nullptr) return;  // no room: every label is read again
  }
  KeptLabel* set = &keptLabels_[(index % kKeptLabelSets) * kKeptLabelWays];
  KeptLabel* slot = &set[0];
  // A label already kept is overwritten in its own place, so a key is not held twice. Otherwise
  // the way used longest ago gives up its place.
  for (uint32_t way = 0; way < kKeptLabelWays; ++way) {
    if (set[way].key == index + 1) {
      slot = &set[way];
      break;
    }
    if (set[way].lastUse < slot->lastUse) slot = &set[way];
  }
  slot->key = index + 1;
  slot->style = style;
  slot->lastUse = ++keptUses_;
  // A longer text is cut to leave room for the terminator.
  const size_t n = strnlen(text, sizeof slot->text - 1);
  std::memcpy(slot->text, text, n);
  slot->text[n] = '\0';
}

// With cutTail the result is the name for display: ended at its tail, without house-number formats
// and with street words put in reading form. Without it the stored form is kept. For house-number
// tables the call also updates the decoder, so it is more than a read.
bool AttributeTable::GetNameText(NameId id, char* out, size_t size, bool cutTail) {
  if (size == 0) return false;
  out[0] = 0;
  if (HelpOnly) return false;
  if (Search) return Search->GetNameText(id, out, size, false, cutTail);
  if (!ReadPlainName(id, out, size, cutTail)) return false;
  if (HasHouseTexts()) {
    // The name's formats are kept whether or not the current record's
    // ranges brought their own (the decoder decides which are in force);
    // the name is cut at them in either case.
    std::string first, second;
    const size_t kept = SplitHouseNumberFormats(out, cutTail, first, second);
    if (cutTail && kept < size) out[kept] = 0;
    HouseNumbers->TakeNameFormats(first, second);
    // The record's own formats take precedence; the name's are copied to HouseFormats just when
    // the record brought none.
    if (!HouseNumbers->FormatsFromRecord()) {
      CopyText(HouseFormats[0], sizeof HouseFormats[0], first);
      CopyText(HouseFormats[1], sizeof HouseFormats[1], second);
    }
  }
  std::string display;
  if (cutTail && HasStreetWords(TableConfig) && FormatCompositeName(out, display)) CopyText(out, size, display);
  return true;
}

// Finds the first record with the name through the index, then walks on while records carry the
// same name id, comparing layer and object. Plain tables need both configuration and name index
// for this, and index is written on success alone.
bool AttributeTable::FindRecordForObject(NameId id, uint16_t layer, uint32_t objectId, uint16_t subId,
                                         uint32_t& index, uint8_t rangeNumber, uint8_t categoryNumber) {
  if (Search) return Search->FindObjectRecord(id, layer, objectId, subId, index, rangeNumber, categoryNumber);
  if (HelpOnly || TableConfig == nullptr || !Run) return false;
  char name[kIndexedNameBytes];
  if (!ReadPlainName(id, name, sizeof name, false) || !Run->FindNameFrom(name, 1)) return false;
  for (uint32_t n = Run->Current(); n != 0 && n <= RecordCount; ++n) {
    MainFields main;
    // Records of one name lie together, so the first with another id ends the walk.
    if (!ReadMainFields(n, main) || main.name != id) return false;
    if (LookupCategoryLayer(TableConfig, main.category) != layer) continue;
    if (main.reference >= 0) {
      if (uint32_t(main.reference) == objectId && uint16_t(main.sub) == subId) {
        index = n - 1;
        return true;
      }
      continue;
    }
    const uint32_t first = uint32_t(main.reference) & ~kLinkRecordBit;
    // A record whose links would run past the last one is passed over, and the walk goes on; a
    // link that cannot be read ends it.
    if (first == 0 || uint64_t(first) + main.sub - 1 > LinkCount) continue;
    for (uint32_t i = 0; i < main.sub; ++i) {
      uint32_t linkObject = 0;
      uint16_t linkSub = 0;
      if (!ReadLink(first + i, linkObject, linkSub)) return false;
      if (linkObject == objectId && linkSub == subId) {
        index = n - 1;
        return true;
      }
    }
  }
  return false;
}

// Accepts by default: a missing object or table, another object type and a table without
// categories all return true. Just a valued point in a categorised table depends on the shown flag
// of its category.
bool AttributeTable::AcceptsObjectCategory(const VectorObject* object, const AttributeTable* table) {
  if (object == nullptr || object->typeCode != kObjectValuedPoint || table == nullptr || !table->Search) return true;
  // A valued point's value byte is its range number, its semantic code the
  // category number within the range.
  return table->Search->ShownFlag(object->valueByte, object->semanticCode) != 0;
}

}  // namespace ostrel
