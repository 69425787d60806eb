/*
 * Turns one stored field value into display text or, for the raw kinds, into a copy of its bytes.
 * CreateRecordFieldInterpreter picks the class from a field type code, and Prepare must succeed
 * before Format is used, because it loads the name and an enumeration's item texts. Format runs
 * the same steps for every kind: GetRawBuffer resets the interpreter's own buffer and tells where
 * to read, the value stream fills it, and FormatValue converts it. That buffer is reused by every
 * call, so an interpreter handles one value at a time. The two streams are borrowed and must
 * outlive the interpreters.
 */
#include "mapdb/attributes/record_field_interpreters.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "frame/base/byte_order.h"

namespace ostrel {
namespace {

constexpr char kNotAvailableText[] = "Data not available";
constexpr char kUnknownText[] = "Unknown";
constexpr char kNoValueText[] = "No value";

constexpr uint8_t kEnumNotAvailable = 255;
constexpr uint8_t kEnumUnknown = 254;
constexpr size_t kBitSetBytes = 5;
// The raw buffer's size: the widest value a field type code can read.
constexpr uint32_t kMaxValueWidth = 8;
constexpr int kNumberExtraDigits = 1;

// Indexed by the unit entry of a number's type code, so the order belongs to the stored format;
// entries 0, 4 and 6 have no unit.
constexpr AttributeUnitPair kUnitTable[10] = {
    {kQuantityNone, kUnitNone},        {kQuantityTime, kUnitSecond},      {kQuantityLength, kUnitMetre},
    {kQuantityAngle, kUnitArcMinute},  {kQuantityNone, kUnitNone},        {kQuantityAngle, kUnitDegree},
    {kQuantityNone, kUnitNone},        {kQuantityLength, kUnitNauticalMile}, {kQuantitySpeed, kUnitKnot},
    {kQuantityWeight, kUnitTonne},
};

// Indexed by the divisor entry: 0 and 1 both leave the value as it is, and entry 3 turns a stored
// 1250 into 12.5.
constexpr double kDivisors[5] = {1, 1, 10, 100, 1000};

// The size bound cuts a longer text at 51 characters and keeps the closing zero.
void SetText(FormattedField& out, const char* text) {
  std::snprintf(out.text, sizeof out.text, "%s", text);
}

// The count must fit the 8 bytes of the raw value; the callers pass 2, 4 or 8.
void SetRaw(FormattedField& out, const uint8_t* bytes, size_t count) {
  std::memcpy(out.raw.bytes, bytes, count);
  out.raw.count = uint8_t(count);
}

}  // namespace

// Testing the word's end against count makes a missing word 0: for a 4-byte field, Word(1) asks
// whether 8 <= 4 and reads nothing.
uint32_t RawFieldValue::Word(size_t i) const { return 4 * i + 4 <= count ? LoadU32Be(bytes + 4 * i) : 0; }

uint32_t RawFieldValue::Code() const {
  if (count == 2) return LoadU16Be(bytes);
  return count == 4 ? LoadU32Be(bytes) : 0;
}

AttributeUnitPair AttributeUnitTableEntry(uint32_t entry) { return kUnitTable[entry < 10 ? entry : 0]; }

// The position is a copy that the name read moves on, so LoadDefinition starts right behind the
// name. The caller's position stays put, which lets a failed Prepare be repeated.
bool RecordFieldInterpreter::Prepare(StreamPosition definition) {
  std::memset(name_, 0, sizeof name_);
  if (texts_ == nullptr) return false;
  if (!texts_->Read(definition, {reinterpret_cast<uint8_t*>(name_), kFieldNameChars}, 0)) {
    std::memset(name_, 0, sizeof name_);
    return false;
  }
  return LoadDefinition(definition);
}

// Text and bytes are emptied before anything can fail, so a failed read cannot show the previous
// record's value. The code and writer in out belong to the caller and are left alone.
bool RecordFieldInterpreter::Format(StreamPosition& position, FormattedField& out) {
  out.text[0] = 0;
  out.raw = RawFieldValue{};
  RawBuffer raw = GetRawBuffer();
  if (values_ == nullptr) return false;
  if (!values_->Read(position, {raw.data, raw.count}, raw.terminator)) return false;
  return FormatValue(out);
}

EnumRecordFieldInterpreter::EnumRecordFieldInterpreter(TextRecordStream* values, TextRecordStream* texts,
                                                       uint32_t itemCount)
    : RecordFieldInterpreter(values, texts, 1), itemCount_(itemCount) {}

// The item texts follow one another, each read moving the position to the next. Prepare has
// already ruled out a null text stream, and one unreadable item fails the whole definition.
bool EnumRecordFieldInterpreter::LoadDefinition(StreamPosition afterName) {
  items_.assign(itemCount_, ItemText{});
  for (ItemText& item : items_) {
    if (!texts_->Read(afterName, {reinterpret_cast<uint8_t*>(item.text), kFormattedTextChars}, 0)) return false;
  }
  return true;
}

bool EnumRecordFieldInterpreter::FormatValue(FormattedField& out) {
  // Real items win over the reserved indexes. With 255 items, index 254 is an item; with 10 items,
  // 254 shows "Unknown" and 12 shows "No value".
  if (index_ < items_.size()) {
    SetText(out, items_[index_].text);
  } else if (index_ == kEnumNotAvailable) {
    SetText(out, kNotAvailableText);
  } else if (index_ == kEnumUnknown) {
    SetText(out, kUnknownText);
  } else {
    SetText(out, kNoValueText);
  }
  return true;
}

RecordFieldInterpreter::RawBuffer EnumRecordFieldInterpreter::GetRawBuffer() {
  index_ = kEnumNotAvailable;
  return {&index_, 1, kNoTerminator};
}

// The value read is only a reference, so a second read in the text stream follows. The spare zero
// byte ends a text that fills all 51 characters.
bool TextRefRecordFieldInterpreter::FormatValue(FormattedField& out) {
  StreamPosition at{LoadU32Be(raw_)};
  uint8_t text[kFormattedTextChars + 1] = {};
  if (texts_ == nullptr || !texts_->Read(at, {text, kFormattedTextChars}, 0)) {
    out.text[0] = 0;
    return false;
  }
  SetText(out, reinterpret_cast<const char*>(text));
  return true;
}

RecordFieldInterpreter::RawBuffer TextRefRecordFieldInterpreter::GetRawBuffer() {
  std::memset(raw_, 0xFF, sizeof raw_);
  return {raw_, sizeof raw_, kNoTerminator};
}

// The real kind is tested first, so its widths 0 to 3 become 4 and never count as unreadable. A
// plain width of 8 gives 4, a real one stays 8, and 12 gives 0 for both.
uint32_t NumberRecordFieldInterpreter::ReadableWidth(uint32_t width, bool real) {
  if (real && width < 4) return 4;
  if (width == 0 || width > kMaxValueWidth) return 0;
  return width == 8 && !real ? 4 : width;
}

// The width is worked out twice because the base class is built before width_. Both must agree:
// RawSize() reports the one, and GetRawBuffer reads with the other.
NumberRecordFieldInterpreter::NumberRecordFieldInterpreter(TextRecordStream* values, TextRecordStream* texts,
                                                           const Options& options)
    : RecordFieldInterpreter(values, texts, ReadableWidth(options.width, options.real)),
      width_(ReadableWidth(options.width, options.real)),
      options_(options) {
  // Both entries come from 4 bits and can reach 15; falling back to 0 keeps the divisor lookup
  // inside its five elements.
  if (options_.unitEntry > 9) options_.unitEntry = 0;
  if (options_.divisorEntry > 4) options_.divisorEntry = 0;
  if (options_.real) {
    options_.isUnsigned = false;
    options_.hasNotAvailable = false;
    options_.hasUnknown = false;
  }
  divisor_ = kDivisors[options_.divisorEntry];
}

RecordFieldInterpreter::RawBuffer NumberRecordFieldInterpreter::GetRawBuffer() {
  std::memset(raw_, 0, sizeof raw_);
  return {raw_, width_, kNoTerminator};
}

// The first byte stored is the highest: 01 2C gives 1 * 256 + 44 = 300.
uint64_t NumberRecordFieldInterpreter::RawValue() const {
  uint64_t value = 0;
  for (uint32_t i = 0; i < width_; ++i) value = value << 8 | raw_[i];
  return value;
}

bool NumberRecordFieldInterpreter::FormatValue(FormattedField& out) {
  const uint64_t raw = RawValue();
  // Reserved values are compared with the undivided, unsigned bytes, so this must come before the
  // sign and the divisor are applied.
  if (options_.hasNotAvailable && raw == options_.notAvailable) {
    SetText(out, kNotAvailableText);
    return true;
  }
  if (options_.hasUnknown && raw == options_.unknown) {
    SetText(out, kUnknownText);
    return true;
  }
  // Values narrower than 4 bytes are never sign-extended; a signed value of
  // 4 to 7 bytes is two's complement over its own width.
  const uint32_t unused = 64 - 8 * width_;
  // At width 4, FF FF FF 9C moves up 32 bits to bring its sign to bit 63 and comes back down as
  // -100. At width 2, FF 9C stays 65436.
  const double value =
      options_.isUnsigned || width_ < 4 ? double(raw) : double(int64_t(raw << unused) >> unused);
  FormatAttributeNumber(value / divisor_, AttributeUnitTableEntry(options_.unitEntry), out.text, sizeof out.text,
                        kNumberExtraDigits);
  return true;
}

// A raw value of another width than its kind's forms is skipped whole and
// hands out no bytes: a partial word would be a different number.
bool RawWordsRecordFieldInterpreter::FormatValue(FormattedField& out) {
  if (width_ == 4 || width_ == 8) SetRaw(out, raw_, width_);
  return true;
}

// For any other width raw.count stays at the 0 that Format set, which makes Code() return 0.
bool RawCodeRecordFieldInterpreter::FormatValue(FormattedField& out) {
  if (width_ == 2 || width_ == 4) SetRaw(out, raw_, width_);
  return true;
}

bool RawBytesRecordFieldInterpreter::FormatValue(FormattedField& out) {
  if (width_ == 4) SetRaw(out, raw_, 4);
  return true;
}

// Five bytes give 40 characters, below the limit of 51. A first byte of 05 starts the text with
// "10100000".
bool BitSetRecordFieldInterpreter::FormatValue(FormattedField& out) {
  size_t written = 0;
  for (size_t byte = 0; byte < kBitSetBytes; ++byte) {
    for (int bit = 0; bit < 8 && written < kFormattedTextChars; ++bit) {
      out.text[written++] = (raw_[byte] >> bit & 1) ? '1' : '0';
    }
  }
  out.text[written] = 0;
  return true;
}

RecordFieldInterpreter::RawBuffer BitSetRecordFieldInterpreter::GetRawBuffer() {
  std::memset(raw_, 0, sizeof raw_);
  return {raw_, sizeof raw_, kNoTerminator};
}

bool EmptyRecordFieldInterpreter::FormatValue(FormattedField& out) {
  out.text[0] = 0;
  return true;
}

// No buffer and a count of 0: the read takes exactly one byte.
RecordFieldInterpreter::RawBuffer EmptyRecordFieldInterpreter::GetRawBuffer() { return {nullptr, 0, kNoTerminator}; }

namespace {

using NumberOptions = NumberRecordFieldInterpreter::Options;

// Where reserved is false, the number beside it is a filler that is never compared.
struct ReservedValues {
  bool isUnsigned;
  bool reserved;
  uint32_t notAvailable;
};

// Kinds 2 to 8: signedness and the raw value meaning "not available" (the
// one below it means "unknown").
constexpr ReservedValues kNumberKinds[7] = {
    {true, true, 255},         {false, false, 0},        {true, true, 65535},
    {false, true, 32767},      {true, true, 4294967295u}, {false, true, 2147483647},
    {true, false, 0},
};

// The width is checked before construction, so no number interpreter from here has a width of 0.
template <typename Interpreter>
std::unique_ptr<RecordFieldInterpreter> MakeNumber(const NumberOptions& options, TextRecordStream* values,
                                                   TextRecordStream* texts) {
  if (NumberRecordFieldInterpreter::ReadableWidth(options.width, options.real) == 0) return nullptr;
  return std::unique_ptr<RecordFieldInterpreter>(new (std::nothrow) Interpreter(values, texts, options));
}

}  // namespace

// Example: code 0x4212 is kind 4, 2 bytes wide, unit entry 1 (seconds), divisor entry 2 (10). A
// stored 125 becomes 12.5 seconds, 65535 is not available and 65534 unknown.
std::unique_ptr<RecordFieldInterpreter> CreateRecordFieldInterpreter(uint16_t code, TextRecordStream* values,
                                                                     TextRecordStream* texts) {
  uint8_t kind = FieldKindOfCode(code);
  NumberOptions options;
  options.width = code >> 8 & 15;
  switch (kind) {
    case kFieldEnum:
      return std::unique_ptr<RecordFieldInterpreter>(
          new (std::nothrow) EnumRecordFieldInterpreter(values, texts, code & 255));
    case kFieldTextRef:
      return std::unique_ptr<RecordFieldInterpreter>(new (std::nothrow) TextRefRecordFieldInterpreter(values, texts));
    case kFieldBitSet:
      return std::unique_ptr<RecordFieldInterpreter>(new (std::nothrow) BitSetRecordFieldInterpreter(values, texts));
    case kFieldEmpty:
      return std::unique_ptr<RecordFieldInterpreter>(
          new (std::nothrow) EmptyRecordFieldInterpreter(values, texts, options.width));
    case kFieldRawWords:
      return MakeNumber<RawWordsRecordFieldInterpreter>(options, values, texts);
    case kFieldRawReal:
      // Must be set before MakeNumber checks the width, or a range of two words would be read as
      // one.
      options.real = true;
      return MakeNumber<RawWordsRecordFieldInterpreter>(options, values, texts);
    case kFieldRawCode16:
    case kFieldRawCode32:
      return MakeNumber<RawCodeRecordFieldInterpreter>(options, values, texts);
    case kFieldRawBytes:
      return MakeNumber<RawBytesRecordFieldInterpreter>(options, values, texts);
    default: {
      // Only kinds 2 to 8 get here, since the other nine values of the 4-bit kind have their own
      // cases; the index therefore stays within 0 to 6.
      const ReservedValues& r = kNumberKinds[kind - kFieldUnsigned8Reserved];
      options.unitEntry = code >> 4 & 15;
      options.divisorEntry = code & 15;
      options.isUnsigned = r.isUnsigned;
      options.hasNotAvailable = options.hasUnknown = r.reserved;
      options.notAvailable = r.notAvailable;
      // For kinds without reserved values this wraps around to 4294967295, which does no harm
      // because hasUnknown is false.
      options.unknown = r.notAvailable - 1;
      return MakeNumber<NumberRecordFieldInterpreter>(options, values, texts);
    }
  }
}

}  // namespace ostrel
