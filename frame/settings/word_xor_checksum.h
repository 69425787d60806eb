// The 16-bit checksum of every checksummed store: the XOR of the store's
// little-endian halfwords, plus 1 (truncated to 16 bits).
//
// Stores keep it up to date after each write without recounting: remove the
// 1, fold the old and the new bytes into the byte of the XOR that matches
// their address parity, add the 1 back. The result always equals a full count.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

// Checksum of `halfwords` little-endian halfwords at data; 1 for none.
uint16_t WordXorChecksum(const void* data, uint16_t halfwords);

// The checksum after n bytes at byte offset `byteOffset` of the covered area
// changed from oldBytes to newBytes.
uint16_t UpdateWordXorChecksum(uint16_t checksum, size_t byteOffset, const void* oldBytes,
                               const void* newBytes, size_t n);

}  // namespace ostrel
