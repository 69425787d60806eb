// The three checksums of receiver frames. Each takes the whole frame, from
// its '$' (byte 0) to its LF, and its length; a frame too short to hold what
// the check looks at is refused.
//
//  - CheckTextChecksum: the NMEA checksum. A frame without '*' five bytes
//    from its end carries none and is accepted; otherwise the two digits
//    after the '*' (upper-case hexadecimal only) must equal the XOR of every
//    byte between the '$' and the '*'.
//  - CheckBinaryXor: ends in CR LF, and the byte before the CR equals the
//    XOR of the bytes from 11 (the first data byte) to the one before it.
//  - CheckBinarySum: the 16-bit sum (carries dropped) of the big-endian
//    words from byte 11 while the word starts before the checksum, equals
//    the two bytes before the CR LF, high byte first.
#pragma once
#include <cstddef>

namespace ostrel {

bool CheckTextChecksum(const char* frame, size_t length);
bool CheckBinaryXor(const char* frame, size_t length);
bool CheckBinarySum(const char* frame, size_t length);

}  // namespace ostrel
