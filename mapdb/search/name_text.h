// Reading names out of an attribute table's text records and the records
// of the search structures out of the map database.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mapdb/attributes/record_stream.h"

namespace ostrel {

// A byte 1 marks a name's hidden tail. A plain table's name read with the
// tail cut stops at the first one; a categorised table's name is cut at the
// last one, so that a byte 1 before it stays part of the name.
inline constexpr char kHiddenTailByte = 0x01;
// Bytes that end a name of a categorised table: 0 and 7 end the name, 9
// separates its parts.
inline constexpr std::string_view kCategorisedNameEnds{"\0\x07\x09", 3};
inline constexpr std::string_view kPlainNameEnds{"\0", 1};
inline constexpr std::string_view kPlainNameEndsCut{"\0\x01", 2};
inline constexpr uint8_t kNamePartSeparator = 0x09;

// Reads from position up to the first byte of `ends` (consumed, not stored,
// given back in end), keeping at most size - 1 bytes and terminating out.
// A text that runs on for a record's length beyond what is kept fails, as
// does a record that cannot be read.
bool ReadNameBytes(TextRecordStream& texts, StreamPosition& position, char* out, size_t size, std::string_view ends,
                   uint8_t& end);

// The data of the records the search structures read: longer records than
// this are refused.
inline constexpr size_t kRecordDataLimit = 1024;
using RecordData = std::array<uint8_t, kRecordDataLimit>;

// The data of the record at an address (file in the top byte) when it is of
// the given type; the buffer is zero past the record's length.
bool ReadRecordAt(int database, uint32_t address, int recordType, RecordData& data);

// Copies a text into a buffer of size bytes, cut and terminated.
void CopyText(char* out, size_t size, std::string_view text);

}  // namespace ostrel
