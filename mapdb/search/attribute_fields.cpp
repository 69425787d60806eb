// An attribute table's field texts: reading and formatting the attribute
// values, the zip and house-number texts of address tables with their
// labels, the marine extras, and house numbers along a street segment.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/base/byte_order.h"
#include "mapdb/config/mapset/field_interpreter_set.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/db/db_engine.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/search/name_text.h"
#include "mapdb/search/map_object.h"
#include "mapdb/search/name_compare.h"

namespace ostrel {
namespace {

// Turns the raw bytes of the engine's current record into fixed-size text slots and answers the
// callers from those slots. ReadRecordFields fills Values, then FormatFields writes the slots and
// prepares the house-number decoder. FormatAddressRanges and InterpretFields follow once the
// record's name has been read, because reading the name hands its own formats to the decoder. The
// getters return pointers into the slots, so a text lasts until the next full read or change of
// layout. Slot numbers run ahead of field numbers after a zip or house field, which takes several
// slots.
constexpr const char* kFromAddressLabel = "From Address";
constexpr const char* kToAddressLabel = "To Address";
constexpr const char* kZipCodeLabel = "ZipCode";
constexpr const char* kCityLabel = "City";
constexpr const char* kSettlementLabel = "Settlement";
constexpr const char* kStateLabel = "State";
// More digits than this could overflow a house number.
constexpr size_t kMaxNumberDigits = 9;

// Nine digits give at most 999999999, which fits 32 bits, so n cannot wrap. An empty text, a sign
// or a blank fails, and n may then hold a partial value.
bool ParseDigits(std::string_view text, uint32_t& n) {
  if (text.empty() || text.size() > kMaxNumberDigits) return false;
  n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + uint32_t(c - '0');
  }
  return true;
}

}  // namespace

char* AttributeTable::MutableText(uint32_t t) {
  return t < FieldCount ? texts_.data() + size_t(t) * textSize_ : nullptr;
}

const char* AttributeTable::FieldText(uint32_t t) const {
  return t < FieldCount ? texts_.data() + size_t(t) * textSize_ : nullptr;
}

void AttributeTable::ClearText(uint32_t t) {
  if (char* text = MutableText(t)) text[0] = 0;
}

// Takes two bytes for 's' and four for any other type, without sign. Use it for the zip, marine
// and house fields, whose types SetFieldLayout has checked, not for texts.
uint32_t AttributeTable::FieldValue(uint16_t field) const {
  const AttributeFieldDescriptor& f = Fields[field];
  return f.type == 's' ? LoadU16Le(Values.data() + f.offset) : LoadU32Le(Values.data() + f.offset);
}

// Works on whichever record the engine has current, so MakeMainCurrent must have succeeded first.
// After a failed read Values is partly new while the slots still show the record before, so the
// caller must drop the entry.
bool AttributeTable::ReadRecordFields() {
  for (const AttributeFieldDescriptor& f : Fields) {
    if (f.size == 0) continue;
    if (DbReadCurrentField(f.fieldId, std::span<uint8_t>(Values.data() + f.offset, f.size), Database) != kDbOk)
      return false;
  }
  return FormatFields();
}

bool AttributeTable::FormatField(uint16_t k) {
  const AttributeFieldDescriptor& f = Fields[k];
  const uint32_t t = textIndex_[k];
  char* text = MutableText(t);
  text[0] = 0;
  // The zip value is a key: its slot receives the entry's second text, and the slots after it the
  // name, third and fourth. An unknown zip empties them all but does not fail the record.
  if (k == ZipField && HasZipTexts()) {
    AddressEntry entry;
    const bool found = Zip->Lookup(FieldValue(k), entry);
    const char* texts[kZipRegionTexts + 1] = {entry.second, entry.name, entry.third, entry.fourth};
    const uint32_t count = 1 + (Region() ? kZipRegionTexts : kZipTexts);
    for (uint32_t i = 0; i < count; ++i) CopyText(MutableText(t + i), textSize_, found ? texts[i] : "");
    return true;
  }
  // The field's own slot stays empty; the marine object keeps the texts, and their number is taken
  // per record because it can change from one to the next.
  if (k == MarineField && HasMarineExtras()) {
    Marine->FormatRecord(StreamPosition{FieldValue(k)});
    marineExtras_ = Marine->FieldCount();
    return true;
  }
  // Emptied here so that a record whose ranges do not decode shows none of the texts of the record
  // before.
  if (k == HouseField && HasHouseTexts()) {
    // Filled by FormatAddressRanges.
    for (uint32_t i = 1; i <= uint32_t(Region() ? kHouseRegionTexts : kHouseTexts); ++i) ClearText(t + i);
    return true;
  }
  const uint8_t* value = Values.data() + f.offset;
  switch (f.type) {
    case 's':
      if (f.flags & kFieldUnsignedFlag)
        std::snprintf(text, textSize_, "%u", unsigned(LoadU16Le(value)));
      else
        std::snprintf(text, textSize_, "%d", int(LoadI16Le(value)));
      return true;
    case 'i':
    case 'l': std::snprintf(text, textSize_, "%d", int(LoadI32Le(value))); return true;
    // Reals are written with their capacity: a value near 1e300 takes over
    // 300 characters.
    case 'f': std::snprintf(text, textSize_, "%f", double(LoadF32Le(value))); return true;
    case 'F': std::snprintf(text, textSize_, "%f", LoadF64Le(value)); return true;
    // A text that fills its field has no terminator, so the length is bounded by the field size.
    // Slots are sized from the longest field, so the bytes fit.
    case 'c': {
      const size_t n = strnlen(reinterpret_cast<const char*>(value), f.size);
      std::memcpy(text, value, n);
      text[n] = 0;
      return true;
    }
    // An unknown type fails the whole record, not just this field.
    default: return false;
  }
}

bool AttributeTable::FormatFields() {
  // Decoding comes first because it needs both raw values, the zip value as record number and the
  // house value as range word. The number is capped since the decoder takes it signed. The range
  // texts are written later, by FormatAddressRanges.
  if (HasHouseTexts()) {
    HouseNumbers->Reset();
    HouseNumbers->SetRecordNumber(int32_t(std::min<uint32_t>(FieldValue(ZipField), INT32_MAX)));
    HouseNumbers->SetRangeWord(FieldValue(HouseField));
    HouseNumbers->Decode();
  }
  marineExtras_ = 0;
  for (uint16_t k = 0; k < Fields.size(); ++k) {
    if (!FormatField(k)) return false;
  }
  return true;
}

// Call after GetNameText, which passes the name's formats to the decoder. From h on, the slots
// hold parity, from and to of side 0 (h to h+2), the same for side 1 (h+3 to h+5), then the right
// side's zip, city, settlement and state (h+6 to h+9).
void AttributeTable::FormatAddressRanges() {
  if (!HasHouseTexts() || !HouseNumbers->IsDecoded()) return;
  HouseNumbers->FormatAll();
  const uint32_t h = houseText_;
  const AddressEntry& right = HouseNumbers->Entry();
  const char* texts[kHouseRegionTexts + 1] = {
      HouseNumbers->ParityText(0),     HouseNumbers->Side(0).fromText, HouseNumbers->Side(0).toText,
      HouseNumbers->ParityText(1),     HouseNumbers->Side(1).fromText, HouseNumbers->Side(1).toText,
      right.second,                    right.name,                     right.third,
      right.fourth};
  const uint32_t count = 1 + (Region() ? kHouseRegionTexts : kHouseTexts);
  for (uint32_t i = 0; i < count; ++i) CopyText(MutableText(h + i), textSize_, texts[i]);
}

void AttributeTable::InterpretFields() {
  const FieldInterpreterSet* interpreters = CurrentFieldInterpreterSet();
  if (interpreters == nullptr || TableConfig == nullptr) return;
  // Interpreters go by field number k, but the text they rewrite in place is the field's first
  // slot, textIndex_[k].
  for (uint16_t k = 0; k < Fields.size(); ++k)
    interpreters->Interpret(TableConfig->TableIndex, k, MutableText(textIndex_[k]), textSize_);
}

// ---- Shown texts and labels -----------------------------------------------------

bool AttributeTable::ShownSlot(uint32_t n, uint32_t& text, int32_t& extra) const {
  extra = -1;
  text = n;
  if (n >= MapObject::GetAttributeCount(this)) return false;
  // The index goes in as n and, when the call returns true, comes back as a position among the
  // marine texts; extra then tells the callers to leave the slots alone.
  if (HasRangeDecoder() && MapObject::ResolveExtraAttributeIndex(this, text)) {
    extra = int32_t(text);
    return text < RangeTextCount();
  }
  return text < FieldCount;
}

const char* AttributeTable::RangeText(uint32_t i) const {
  return i < RangeTextCount() ? Marine->Field(i).text : nullptr;
}

// Compares from with from and to with to, so 2-20 and 20-2 count as different sides. Two sides
// without numbers count as the same.
bool AttributeTable::SameSides() const {
  const uint32_t h = houseText_;
  return CompareUpperCase(FieldText(h + 1), FieldText(h + 4)) == 0 &&
         CompareUpperCase(FieldText(h + 2), FieldText(h + 5)) == 0;
}

// Compares the right side's city with the one from the zip field, and in a region also settlement
// and state; the zip itself takes no part.
bool AttributeTable::SameCity() const {
  const uint32_t h = houseText_, z = zipText_;
  if (CompareUpperCase(FieldText(h + 7), FieldText(z + 1)) != 0) return false;
  return !Region() || (CompareUpperCase(FieldText(h + 8), FieldText(z + 2)) == 0 &&
                       CompareUpperCase(FieldText(h + 9), FieldText(z + 3)) == 0);
}

// The two parity slots are hidden in every case. The right side's range goes when it repeats the
// left one, and its place texts go when the city is the same.
bool AttributeTable::IsHiddenAddressText(uint32_t t) const {
  const uint32_t h = houseText_;
  if (t == h || t == h + 3) return true;
  if ((t == h + 4 || t == h + 5) && SameSides()) return true;
  const uint32_t lastRight = h + (Region() ? kHouseRegionTexts : kHouseTexts);
  return t >= h + 6 && t <= lastRight && SameCity();
}

// Null stands for a hidden text as well as for an n out of range, so it does not mark the end of
// the attributes.
const char* AttributeTable::GetFieldValueText(uint32_t n) const {
  uint32_t t = 0;
  int32_t extra = -1;
  if (!IsPlain() || !ShownSlot(n, t, extra)) return nullptr;
  if (extra >= 0) return Marine->Field(size_t(extra)).text;
  if (HasHouseTexts() && IsHiddenAddressText(t)) return nullptr;
  return FieldText(t);
}

const char* AttributeTable::GetFieldLabel(uint32_t n) const {
  uint32_t t = 0;
  int32_t extra = -1;
  if (!IsPlain() || !ShownSlot(n, t, extra)) return nullptr;
  if (extra >= 0) {
    const RecordFieldInterpreter* writer = Marine->Field(size_t(extra)).writer;
    return writer != nullptr ? writer->Name() : "";
  }
  if (HasHouseTexts()) {
    if (IsHiddenAddressText(t)) return nullptr;
    const uint32_t h = houseText_, z = zipText_;
    // One range now stands for both sides, so fixed labels replace the configured ones of the
    // slots that remain.
    if (SameSides()) {
      if (t == h + 1) return kFromAddressLabel;
      if (t == h + 2) return kToAddressLabel;
    }
    if (SameCity()) {
      if (t == z) return kZipCodeLabel;
      if (t == z + 1) return kCityLabel;
      if (Region() && t == z + 2) return kSettlementLabel;
      if (Region() && t == z + 3) return kStateLabel;
    }
  }
  // AddedFields is indexed by text slot, not by field, and gives a position in the shared list of
  // names; a gap in either yields an empty label rather than null.
  if (TableConfig == nullptr || t >= TableConfig->AddedFields.size()) return "";
  const uint16_t name = TableConfig->AddedFields[t];
  return name < AddedFieldNames().Count() ? AddedFieldNames().Items[name].c_str() : "";
}

// Counts the slots that zip and house fields add beyond their own. With marine extras, just the
// fields before the marine field count; without them the limit lets both through.
uint16_t AttributeTable::CountAddressFields() const {
  const uint32_t limit = HasMarineExtras() ? MarineField : UINT32_MAX;
  uint16_t n = 0;
  if (HasZipTexts() && ZipField < limit) n += Region() ? kZipRegionTexts : kZipTexts;
  if (HasHouseTexts() && HouseField < limit) n += Region() ? kHouseRegionTexts : kHouseTexts;
  return n;
}

// ---- Addresses ---------------------------------------------------------------------

bool AttributeTable::GetAddressRangeTexts(AddressRangeTexts& left, AddressRangeTexts& right, uint16_t& hasRanges,
                                          bool allowPlain) const {
  left = right = AddressRangeTexts{};
  hasRanges = 0;
  if (!IsPlain() || !HasZipTexts()) return false;
  const uint32_t z = zipText_;
  const auto zipPart = [&] {
    left.city = FieldText(z + 1);
    left.zip = FieldText(z);
    if (Region()) {
      left.state = FieldText(z + 3);
      left.settlement = FieldText(z + 2);
    }
  };
  // Without address information the table has no ranges; the place texts alone are returned if the
  // caller allows it.
  if (TableConfig == nullptr || TableConfig->AddressInfo == 0) {
    if (!allowPlain) return false;
    zipPart();
    return true;
  }
  if (HasHouseTexts()) {
    const uint32_t h = houseText_;
    hasRanges = 1;
    left.from = FieldText(h + 1);
    left.to = FieldText(h + 2);
    right.from = FieldText(h + 4);
    right.to = FieldText(h + 5);
    zipPart();
    right.zip = FieldText(h + 6);
    right.city = FieldText(h + 7);
    if (Region()) {
      right.settlement = FieldText(h + 8);
      right.state = FieldText(h + 9);
    }
    return true;
  }
  // FromField and ToField are slot numbers. Such a table has one range, so the right side stays
  // empty and hasRanges stays 0.
  if (FromField >= FieldCount || ToField >= FieldCount) return false;
  left.from = FieldText(FromField);
  left.to = FieldText(ToField);
  zipPart();
  return true;
}

bool AttributeTable::HouseNumberToFraction(std::string_view entered, int& status, double& fraction) const {
  if (HasHouseTexts()) {
    int side = 0;
    if (!HouseNumbers->FindSide(entered, side, fraction)) return false;
    status = side;
    return true;
  }
  if (!IsPlain() || TableConfig == nullptr || TableConfig->AddressInfo == 0) return false;
  if (FromField >= FieldCount || ToField >= FieldCount) return false;
  uint32_t n = 0, from = 0, to = 0;
  if (!ParseDigits(entered, n) || !ParseDigits(FieldText(FromField), from) || !ParseDigits(FieldText(ToField), to))
    return false;
  if (n < std::min(from, to) || n > std::max(from, to)) return false;
  status = HouseNumberDecoder::kSideBoth;
  // The larger value is on the left of each unsigned subtraction. Range 10 to 20 with 14 entered
  // gives 4/10 = 0.4; the falling range 20 to 10 gives 6/10 = 0.6. A range of a single number
  // gives 0 instead of dividing by zero.
  fraction = from == to ? 0.0 : double(n > from ? n - from : from - n) / double(to > from ? to - from : from - to);
  return true;
}

}  // namespace ostrel
