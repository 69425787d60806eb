// Upper-casing of typed names in the single-byte Windows-1252 set: every
// small letter that has its capital in the set. a-z to A-Z, the small
// letters 0xE0..0xFE to their capitals 0xC0..0xDE (0xF7 is the division
// sign), and the four Windows-1252 pairs 0x9A/0x8A, 0x9C/0x8C, 0x9E/0x8E,
// 0xFF/0x9F; the sharp s (0xDF) and the micro sign (0xB5) have no capital
// in the set and stay. Two-byte (Shift-JIS) characters are left whole:
// their trail bytes are no letters.
#pragma once

namespace ostrel {

// Upper-cases a zero-terminated text in place; null is ignored.
void UpperCaseLatin1(char* text);

}  // namespace ostrel
