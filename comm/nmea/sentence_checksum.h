// The checksum tail of a sentence of the NMEA form, "*hh" CR LF, where hh is
// the XOR of the characters after the '$' in upper-case hexadecimal. The
// NMEA output and the PC link end their sentences with it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

// "*hh\r\n" behind a sentence's text.
inline constexpr size_t kSentenceChecksumTail = 5;

// XOR of the n bytes.
uint8_t SentenceXor(const char* bytes, size_t n);
// Writes value as two upper-case hexadecimal digits at out.
void PutHexPair(uint8_t value, char* out);
// Appends "*hh\r\n" to the text in buffer[0 .. end): hh is the XOR of
// buffer[start .. end) in upper-case hexadecimal. end moves past the five
// characters and a NUL follows them. False, nothing written, when the
// capacity (bytes at buffer) cannot take the five characters and the NUL.
bool AppendSentenceChecksum(char* buffer, size_t start, size_t& end, size_t capacity);

}  // namespace ostrel
