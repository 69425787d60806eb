// Upper-casing in the single-byte Windows-1252 set, the one way the program
// folds names: the fold by which the maps' name indexes are sorted and
// searched (storage::FoldUpperCp1252), so that a name shown in capitals is
// one the search finds by those capitals. a-z to A-Z, the small letters
// 0xE0..0xFE to their capitals 0xC0..0xDE (0xF7 is the division sign),
// 0x9A/0x8A, 0x9C/0x8C and 0xFF/0x9F; the sharp s (0xDF), the micro sign
// (0xB5) and the z caron (0x9E, which the device's table leaves) stay.
// While double-byte text is active, two-byte (Shift-JIS) characters are left
// whole; a map's names, single-byte in every language, are upper-cased
// inside a gui::SingleByteTextScope.
#pragma once

namespace ostrel {

// Upper-cases a zero-terminated text in place; null is ignored.
void UpperCaseLatin1(char* text);

}  // namespace ostrel
