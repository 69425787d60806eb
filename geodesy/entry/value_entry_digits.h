// The digit groups of the entry texts. An entry text has a fixed layout (the
// edit mask's), and each number sits in a group of known place and width.
// The masked edit field may show leading zeros as blanks, so a group is
// leading blanks followed by digits; anything else (a letter, a sign, a blank
// between digits, the end of the text) makes the text malformed.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

// The longest entry text, terminator included.
constexpr size_t kEntryTextBytes = 20;

// True when the text holds at least n characters before its terminator;
// reads no more than n characters. Always false for n of kEntryTextBytes or
// more, which no entry text holds.
bool EntryTextHasLength(const char* text, size_t n);

// The value of the n-character group at text[at]: false (value unchanged)
// when the group is malformed, else the group's digits read as a decimal
// number (all blanks read as 0).
bool ReadDigitGroup(const char* text, int32_t at, int32_t n, uint32_t& value);

}  // namespace ostrel
