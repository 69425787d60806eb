// The stored records of the name search index and what the search hands
// out. Records are read from the map database (numbers little-endian, a
// record's number is its slot in its data file):
// - range records: a run of main records (a city, an area) with its letter-
//   index starts, ordered by the range kind;
// - category records: members of a range's category set, ordered by kind;
// - part descriptors: members of a range's common-part set or a category's
//   own-part set; byte 25 says whether the part is stored in the name;
// - main records: name id, map object, range and category, sorted by name
//   within each range;
// - text records: 248 bytes of name text, names running on into the next.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mapdb/attributes/record_stream.h"
#include "mapdb/vector/layer_types.h"

namespace ostrel {

inline constexpr size_t kInitialClassCount = 39;
inline constexpr uint32_t kTextRecordBytes = kStreamRecordBytes;

// Where a name starts: start byte in bits 24-31 (0..247; 248 and above are
// refused), text record number minus 1 in bits 0-23. Not a StreamPosition,
// whose slot is the record number itself: convert with TextPosition.
struct NameId {
  uint32_t value = 0;

  constexpr uint32_t Start() const { return value >> 24; }
  constexpr uint32_t RecordPart() const { return value & 0xFFFFFF; }
  // The text record number, 1-based.
  constexpr uint32_t TextRecord() const { return RecordPart() + 1; }
  // The start byte lies within a record and the record number fits a
  // stream position.
  constexpr bool IsReadable() const { return Start() < kTextRecordBytes && RecordPart() < 0xFFFFFF; }
  constexpr StreamPosition TextPosition() const { return StreamPosition::At(TextRecord(), Start()); }
  bool operator==(const NameId&) const = default;
};

inline constexpr size_t kRangeRecordBytes = 198;
inline constexpr size_t kCategoryRecordBytes = 192;
inline constexpr size_t kPartDescriptorBytes = 26;
inline constexpr size_t kMainRecordBytes = 12;

struct RangeRecord {
  uint32_t count;  // main records of the range
  uint32_t first, last;
  uint32_t starts[kInitialClassCount];
  uint32_t kept;
  uint8_t keptBytes[25];
  uint8_t kind;

  static RangeRecord Decode(const uint8_t* data);
};

// A category record as stored (the search screens read it whole).
struct CategoryRecord {
  static constexpr size_t kSecondWord = 4;
  static constexpr size_t kNameOffset = 164;
  static constexpr size_t kNameBytes = 25;
  static constexpr size_t kKindOffset = 189;

  uint8_t bytes[kCategoryRecordBytes] = {};

  uint32_t FirstWord() const;
  uint32_t SecondWord() const;
  // The name text, cut at its terminator or at 24 characters.
  void Name(char (&out)[kNameBytes]) const;
  uint8_t Kind() const { return bytes[kKindOffset]; }
};

struct PartDescriptor {
  static constexpr size_t kPresenceOffset = 25;

  uint8_t bytes[kPartDescriptorBytes] = {};

  bool IsStored() const { return bytes[kPresenceOffset] == 1; }
};

struct MainRecord {
  NameId name;
  uint32_t objectId;
  uint16_t subId;
  uint8_t range;     // from 1
  uint8_t category;  // from 1 within the range

  static MainRecord Decode(const uint8_t* data);
};

// The reference of a record to its map object: the layer's id (from the
// table configuration's layer list), the object id and sub-id. In the layer
// collection it is the ObjectRef (layer id, node = object id, slot =
// sub-id).
struct RecordObjectRef {
  uint16_t layer = 0;
  uint32_t objectId = 0;
  uint16_t subId = 0;

  ObjectRef ToObjectRef() const { return ObjectRef{layer, objectId, subId}; }
  bool operator==(const RecordObjectRef&) const = default;
};

// What the read operations fill: the name (terminated within 42 bytes),
// then two bytes: a plain table's 16-bit category code, or a categorised
// table's category number (byte 42) and range number (byte 43), both from 1.
struct SearchResult {
  static constexpr size_t kNameBytes = 42;

  char name[kNameBytes] = {};
  uint8_t tail[2] = {};

  uint8_t CategoryNumber() const { return tail[0]; }
  uint8_t RangeNumber() const { return tail[1]; }
  uint16_t CategoryCode() const { return uint16_t(tail[0] | tail[1] << 8); }
  void SetCategoryCode(uint16_t code) {
    tail[0] = uint8_t(code);
    tail[1] = uint8_t(code >> 8);
  }
};
static_assert(sizeof(SearchResult) == 44);

}  // namespace ostrel
