// Name comparisons without letter case, by the upper-case folding of the
// device's code page (Windows-1252): a-z to A-Z, 0x9A to 0x8A, 0x9C to 0x8C,
// 0xE0..0xFE except 0xF7 to 0xC0..0xDE, 0xFF to 0x9F. A text ends at its
// first zero byte or at the end of the view, whichever comes first.
#pragma once
#include <cstddef>
#include <string_view>

namespace ostrel {

// 0 when equal; otherwise the difference of the first differing folded bytes,
// each taken as a signed 8-bit value.
int CompareNoCase(std::string_view a, std::string_view b);

// Compares at most n characters; a blank in one text equals the end of the
// other (the comparison ends there, equal). 0 when equal, -1 when the first
// differing folded byte of a is smaller (unsigned), else 1.
int CompareNoCaseN(std::string_view a, std::string_view b, size_t n);

}  // namespace ostrel
