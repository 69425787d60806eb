// Address records of the map database and the names they refer to. An
// address record (the first type of its RecordTypePair) holds four u32 words,
// little-endian like every number of the engine's files: a number (a postal
// code, say) or a name link, the name id of the place, and with the extended
// fields two further name ids. Names stand in the pair's second type, 248-byte
// text records read as one stream.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mapdb/attributes/record_stream.h"

namespace ostrel {

inline constexpr size_t kAddressTextChars = 42;

struct AddressEntry {
  uint32_t number = 0;  // 0 when the second text is a linked name
  char name[kAddressTextChars + 1] = {};
  char second[kAddressTextChars + 1] = {};  // the linked name, or the number in decimal
  char third[kAddressTextChars + 1] = {};
  char fourth[kAddressTextChars + 1] = {};
  uint16_t flag = 0;          // the pair's extended-fields flag
  uint16_t secondIsName = 0;  // the second text is a linked name

  void Clear() { *this = AddressEntry{}; }
};
static_assert(sizeof(AddressEntry) == 180);

inline constexpr uint32_t kNameLinkBit = 0x80000000;
inline constexpr size_t kAddressRecordWords = 4;

// A word with bit 31 set where a name or number is expected links to a name:
// slot in bits 0-22, byte offset in bits 23-30. House-number range words use
// the same link form into the value stream.
inline bool IsNameLink(uint32_t word) { return (word & kNameLinkBit) != 0; }
StreamPosition ResolveNameLink(uint32_t word);

// The four words of address record n (1 .. the pair's first count).
bool LoadAddressRecord(const RecordTypePair& pair, uint32_t n, uint32_t (&words)[kAddressRecordWords]);
// Makes name text record n (1 .. the pair's second count) the one in the
// buffer shared by all address tables.
bool LoadNameRecord(const RecordTypePair& pair, uint32_t n);
// The name at a name id (slot 0: no name, an empty text): up to a 0 byte or
// max characters, across consecutive records; out holds max + 1 bytes and is
// always terminated. An offset of 248 or more fails.
bool ReadNameText(const RecordTypePair& pair, StreamPosition id, char* out, size_t max);
// Address record n with its names; the entry is cleared first.
bool ReadAddressEntry(const RecordTypePair& pair, uint32_t n, AddressEntry& entry);

}  // namespace ostrel
