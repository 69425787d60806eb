// Cutting and copying texts that may hold double-byte (Shift-JIS) characters:
// a cut never splits a two-byte character.
#pragma once
#include <cstddef>
#include <string>

namespace ostrel {

// The number of leading bytes of text, at most maxBytes, that end on a
// character boundary (a two-byte character that does not fit is left out).
size_t CutLength(const char* text, size_t maxBytes);
// Copies at most maxChars bytes of text, cut on a character boundary, into
// destination and terminates it; capacity is the destination's size (at
// least 1). A null text copies as "".
void CopyCut(char* destination, size_t capacity, const char* text, size_t maxChars);
// The text cut to at most maxBytes on a character boundary.
std::string CutText(const std::string& text, size_t maxBytes);

}  // namespace ostrel
