// The digit readers of the entry parsers: the value of the first run of
// decimal or hexadecimal digits within the first n characters of a text.
// Characters before the first digit are skipped, the first non-digit after
// it ends the run; no sign is read. A NUL ends the text early.
#pragma once
#include <cstdint>

namespace ostrel {

// Whether c is one of the decimal digits '0' to '9' (no locale).
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

uint32_t ParseDecimalDigits(const char* text, int32_t n);
uint32_t ParseHexDigits(const char* text, int32_t n);

}  // namespace ostrel
