// House-number ranges of street segments: the packed range words, the two
// sides of a segment with their parities, the per-side number formats
// (prefixes, suffixes, letters, numbers split by a separator), the matching
// of an entered number to a side and a fraction along the segment, and the
// address record a segment refers to.
//
// Range word, short form (bit 31 clear): difference in bits 0-11, its sign in
// bit 12, first number in bits 13-28 (last = first +- difference, modulo
// 65536), parity in bits 29-30. Long form (two words, a field of kind 11):
// difference in bits 0-28 of the first, its sign in bit 29, parity in bits
// 30-31; the first number is the second word. A word with bit 31 set links to
// a field sequence of the value stream (in the form of a name link) whose
// fields of kind 10 and 11 are ranges (first side, second side), of kind 12
// and 13 the address record to read, and of kind 14 four characters each of
// format text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mapdb/attributes/address_records.h"
#include "mapdb/attributes/record_formatter.h"
#include "mapdb/attributes/record_stream.h"

namespace ostrel {

enum HouseNumberParity : uint32_t {
  kParityEven = 0,
  kParityOdd = 1,
  kParityMixed = 2,
  kParityUndefined = 3,
};

struct HouseNumberRange {
  uint32_t parity = kParityUndefined;
  uint32_t first = 0;
  uint32_t last = 0;
};

HouseNumberRange DecodeShortRange(uint32_t word);
HouseNumberRange DecodeLongRange(uint32_t word, uint32_t first);

enum HouseNumberFormatMode : uint32_t {
  kNumberPlain = 0,
  kLetterAfterPrefix = 1,
  kLetterBeforeSuffix = 2,
  kNumberComposed = 3,
};

inline constexpr size_t kFormatPartChars = 9;

struct HouseNumberFormat {
  char prefix[kFormatPartChars + 1] = {};
  char suffix[kFormatPartChars + 1] = {};
  char separator[kFormatPartChars + 1] = {};
  // Nibbles: from number's leading and trailing widths high, to number's low.
  uint8_t widthCodes[2] = {};
  uint32_t mode = kNumberPlain;
  uint16_t hasWidthCodes = 0;
};

// "prefix%suffix%" followed by two width codes and a separator; '#' opening
// the prefix (or else the suffix) writes the number as a letter.
HouseNumberFormat ParseHouseNumberFormatText(std::string_view format);

// The two side formats hidden after the first 0x02 byte of a text (a street
// name, or a record's format text), separated by a further 0x02 that is not
// one of the first format's width codes. Without a separator both formats
// get the whole rest; without cut a 0x01 byte ends the second (or only) one.
// The result is the length of the text before the formats when cut, else the
// whole length.
size_t SplitHouseNumberFormats(std::string_view text, bool cut, std::string& first, std::string& second);

// The fraction of the way from `from` to `to` at which n stands; false when n
// is outside the range or of the other parity, or the parity is undefined.
bool InterpolateHouseNumber(uint32_t n, uint32_t from, uint32_t to, uint32_t parity, double& fraction);

struct HouseNumberSide {
  uint32_t parity = kParityUndefined;
  uint32_t from = 0;
  uint32_t to = 0;
  char fromText[kAddressTextChars + 1] = {};
  char toText[kAddressTextChars + 1] = {};
};

class HouseNumberDecoder {
 public:
  static constexpr uint32_t kNoRangeWord = 0xFFFFFFFF;
  static constexpr int kSideBoth = 2;

  // Over an address table's formatter (for linked ranges) and its address
  // records; neither is owned.
  HouseNumberDecoder(AttributeRecordFormatter* formatter, const RecordTypePair* addresses);

  void Reset();
  void SetRangeWord(uint32_t word) { rangeWord_ = word; }
  void SetRecordNumber(int32_t record) { recordNumber_ = record; }
  // One range spread over both sides: the side of the range's parity and
  // the other parity's side.
  void SetRanges(uint32_t parity, uint32_t from, uint32_t to);
  // Decodes the range word into the sides and reads the address entry.
  bool Decode();

  void ParseHouseNumberFormat(std::string_view format, int side);
  // The formats a street's name carries (its texts after 0x02, empty when
  // none): in force at once unless the current record's ranges brought
  // their own, and the start of every later decode, so that a record's own
  // formats never pass on to the next record, whichever of its name and its
  // ranges is read first.
  void TakeNameFormats(std::string_view first, std::string_view second);
  // Writes the number texts of both sides with their formats.
  void FormatAll();
  void FormatNumber(int side, bool from);
  const char* ParityText(int side) const;
  // The fraction along the side at which an entered number stands.
  bool MatchNumber(std::string_view text, int side, double& fraction) const;
  // The side (0, 1, or kSideBoth for equal mixed sides) of an entered number.
  bool FindSide(std::string_view text, int& side, double& fraction) const;

  const HouseNumberSide& Side(int side) const { return sides_[side & 1]; }
  const HouseNumberFormat& Format(int side) const { return formats_[side & 1]; }
  const AddressEntry& Entry() const { return entry_; }
  uint32_t RecordToRead() const { return recordToRead_; }
  bool IsDecoded() const { return decoded_; }
  bool FormatsFromRecord() const { return formatsFromRecord_; }

 private:
  bool DecodeLinkedRanges();

  AttributeRecordFormatter* formatter_;
  const RecordTypePair* addresses_;
  HouseNumberSide sides_[2];
  AddressEntry entry_;
  uint32_t rangeWord_ = kNoRangeWord;
  int32_t recordNumber_ = -1;
  uint32_t recordToRead_ = 0;
  HouseNumberFormat formats_[2];
  HouseNumberFormat nameFormats_[2];  // of the street name read last
  bool decoded_ = false;
  bool formatsFromRecord_ = false;
};

}  // namespace ostrel
