// Upper-casing of typed names in the single-byte Windows-1252 set: a-z to
// A-Z, the accented small letters 0xE0..0xFE to their capitals (0xF0 and 0xF7
// have none), and the three Windows-1252 pairs 0x9A/0x8A, 0x9C/0x8C,
// 0xFF/0x9F. Two-byte (Shift-JIS) characters are left whole: their trail
// bytes are no letters.
#pragma once

namespace ostrel {

// Upper-cases a zero-terminated text in place; null is ignored.
void UpperCaseLatin1(char* text);

}  // namespace ostrel
