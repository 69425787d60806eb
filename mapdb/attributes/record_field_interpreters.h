// Record field interpreters: how one field of an attribute table's records is
// stored in the value stream and shown. Every field definition carries a
// 16-bit field type code; the interpreter built from it reads the field's
// name (and an enumeration's item texts) from the text stream once, then for
// any record reads the field's value bytes at a stream position and writes
// its display text, or for the raw kinds its bytes, into a FormattedField.
//
// Not to be confused with the configuration's FieldValueInterpreter
// (mapdb/config/mapset/field_interpreter_set.h), which rewrites an already formatted
// value text for display (docs/attributes.md says which is which).
//
// Field type code: kind in bits 12-15; value width in bytes in bits 8-11;
// for numbers the unit entry in bits 4-7 and the divisor entry in bits 0-3;
// for enumerations (kind 0, always 1 byte) the item count in bits 0-7.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "mapdb/attributes/attribute_units.h"
#include "mapdb/attributes/record_stream.h"

namespace ostrel {

enum RecordFieldKind : uint8_t {
  kFieldEnum = 0,
  kFieldTextRef = 1,
  kFieldUnsigned8Reserved = 2,   // 255 not available, 254 unknown
  kFieldSigned = 3,
  kFieldUnsigned16Reserved = 4,  // 65535, 65534
  kFieldSigned16Reserved = 5,    // 32767, 32766
  kFieldUnsigned32Reserved = 6,  // 4294967295, 4294967294
  kFieldSigned32Reserved = 7,    // 2147483647, 2147483646
  kFieldUnsigned = 8,
  kFieldBitSet = 9,
  kFieldRawWords = 10,  // one big-endian word (a short house-number range)
  kFieldRawReal = 11,   // one or two words (a long range)
  kFieldRawCode16 = 12,
  kFieldRawCode32 = 13,
  kFieldRawBytes = 14,  // four bytes as stored (house-number format text)
  kFieldEmpty = 15,
};

inline constexpr size_t kFormattedTextChars = 51;
inline constexpr size_t kFieldNameChars = 61;

inline constexpr uint8_t FieldKindOfCode(uint16_t code) { return uint8_t(code >> 12); }

// The bytes of a raw field (kinds 10 to 14) as stored: big-endian words and
// codes, read through the accessors in the host's order.
struct RawFieldValue {
  uint8_t bytes[8] = {};
  uint8_t count = 0;

  std::span<const uint8_t> Bytes() const { return {bytes, count}; }
  // Word i (0 or 1) of a word field; 0 when the field has fewer bytes.
  uint32_t Word(size_t i) const;
  // The 16-bit (2 bytes) or 32-bit (4 bytes) code; 0 otherwise.
  uint32_t Code() const;
};

class RecordFieldInterpreter;

// One field of a formatted record: its type code (0xFFFF unset), its display
// text and, for the raw kinds, its bytes.
struct FormattedField {
  uint16_t code = 0xFFFF;
  char text[kFormattedTextChars + 1] = {};
  RawFieldValue raw;
  const RecordFieldInterpreter* writer = nullptr;

  void Clear() { *this = FormattedField{}; }
  uint8_t Kind() const { return FieldKindOfCode(code); }
};

// The (group, unit) pair of a number field's unit entry; entries above 9 act
// as entry 0.
AttributeUnitPair AttributeUnitTableEntry(uint32_t entry);

class RecordFieldInterpreter {
 public:
  RecordFieldInterpreter(TextRecordStream* values, TextRecordStream* texts, uint32_t rawSize)
      : values_(values), texts_(texts), rawSize_(rawSize) {}
  virtual ~RecordFieldInterpreter() = default;
  RecordFieldInterpreter(const RecordFieldInterpreter&) = delete;
  RecordFieldInterpreter& operator=(const RecordFieldInterpreter&) = delete;

  // Reads the field's name at its definition position, then the class's own
  // definition data after it.
  bool Prepare(StreamPosition definition);
  // Reads the value at position (which moves past it) and writes out.
  bool Format(StreamPosition& position, FormattedField& out);

  const char* Name() const { return name_; }
  uint32_t RawSize() const { return rawSize_; }

 protected:
  struct RawBuffer {
    uint8_t* data;
    size_t count;
    uint8_t terminator;
  };
  virtual bool LoadDefinition(StreamPosition /*afterName*/) { return true; }
  virtual bool FormatValue(FormattedField& out) = 0;
  // Where the raw value is read to; resets the value to its empty state.
  virtual RawBuffer GetRawBuffer() = 0;

  TextRecordStream* values_;
  TextRecordStream* texts_;

 private:
  char name_[kFieldNameChars + 1] = {};
  uint32_t rawSize_;
};

// Kind 0: a 1-byte item index shown as the item's text.
class EnumRecordFieldInterpreter : public RecordFieldInterpreter {
 public:
  EnumRecordFieldInterpreter(TextRecordStream* values, TextRecordStream* texts, uint32_t itemCount);
  uint32_t ItemCount() const { return itemCount_; }

 protected:
  bool LoadDefinition(StreamPosition afterName) override;
  bool FormatValue(FormattedField& out) override;
  RawBuffer GetRawBuffer() override;

 private:
  struct ItemText {
    char text[kFormattedTextChars + 1];
  };
  uint32_t itemCount_;
  std::vector<ItemText> items_;
  uint8_t index_ = 255;
};

// Kind 1: a big-endian position of a text in the text stream.
class TextRefRecordFieldInterpreter : public RecordFieldInterpreter {
 public:
  TextRefRecordFieldInterpreter(TextRecordStream* values, TextRecordStream* texts)
      : RecordFieldInterpreter(values, texts, 4) {}

 protected:
  bool FormatValue(FormattedField& out) override;
  RawBuffer GetRawBuffer() override;

 private:
  uint8_t raw_[4] = {0xFF, 0xFF, 0xFF, 0xFF};
};

// Kinds 2 to 8: a big-endian number of 1 to 8 bytes, divided and shown with
// its unit; also the base of the raw kinds 10 to 14.
class NumberRecordFieldInterpreter : public RecordFieldInterpreter {
 public:
  struct Options {
    uint32_t width = 0;
    uint32_t unitEntry = 0;
    uint32_t divisorEntry = 0;
    bool isUnsigned = true;
    bool real = false;  // kind 11: one or two words
    bool hasNotAvailable = false;
    uint32_t notAvailable = 0;
    bool hasUnknown = false;
    uint32_t unknown = 0;
  };
  // The width the value is read with: 1 to 7 bytes as they are, 8 as 4
  // (the real kind keeps 8, and reads a width below 4 as 4); 0 for a width
  // no value can have (0, or beyond the 8-byte raw buffer): such a field
  // gets no interpreter, and its record is read no further.
  static uint32_t ReadableWidth(uint32_t width, bool real);

  NumberRecordFieldInterpreter(TextRecordStream* values, TextRecordStream* texts, const Options& options);
  uint32_t Width() const { return width_; }

 protected:
  bool FormatValue(FormattedField& out) override;
  RawBuffer GetRawBuffer() override;
  // The value's bytes as one big-endian number.
  uint64_t RawValue() const;

  uint8_t raw_[8] = {};
  uint32_t width_;

 private:
  Options options_;
  double divisor_;
};

// Kinds 10 and 11: the big-endian word (width 4) or two words (width 8);
// other widths are skipped.
class RawWordsRecordFieldInterpreter : public NumberRecordFieldInterpreter {
 public:
  using NumberRecordFieldInterpreter::NumberRecordFieldInterpreter;

 protected:
  bool FormatValue(FormattedField& out) override;
};

// Kinds 12 and 13: a big-endian 16-bit (width 2) or 32-bit (width 4) code;
// other widths are skipped.
class RawCodeRecordFieldInterpreter : public NumberRecordFieldInterpreter {
 public:
  using NumberRecordFieldInterpreter::NumberRecordFieldInterpreter;

 protected:
  bool FormatValue(FormattedField& out) override;
};

// Kind 14: four bytes unchanged (width 4), else nothing.
class RawBytesRecordFieldInterpreter : public NumberRecordFieldInterpreter {
 public:
  using NumberRecordFieldInterpreter::NumberRecordFieldInterpreter;

 protected:
  bool FormatValue(FormattedField& out) override;
};

// Kind 9: 40 bits shown as '0' and '1', byte 0 first, low bit first.
class BitSetRecordFieldInterpreter : public RecordFieldInterpreter {
 public:
  BitSetRecordFieldInterpreter(TextRecordStream* values, TextRecordStream* texts)
      : RecordFieldInterpreter(values, texts, 5) {}

 protected:
  bool FormatValue(FormattedField& out) override;
  RawBuffer GetRawBuffer() override;

 private:
  uint8_t raw_[5] = {};
};

// Kind 15: one value byte skipped, nothing shown.
class EmptyRecordFieldInterpreter : public RecordFieldInterpreter {
 public:
  EmptyRecordFieldInterpreter(TextRecordStream* values, TextRecordStream* texts, uint32_t width)
      : RecordFieldInterpreter(values, texts, width) {}

 protected:
  bool FormatValue(FormattedField& out) override;
  RawBuffer GetRawBuffer() override;
};

// The interpreter of a field type code; null when the code's width cannot be
// read (or no memory).
std::unique_ptr<RecordFieldInterpreter> CreateRecordFieldInterpreter(uint16_t code, TextRecordStream* values,
                                                                     TextRecordStream* texts);

}  // namespace ostrel
