// The letters of an entry mask: for each, which typed characters a position
// accepts, the part of the cycle table the up and down keys step through, and
// whether leading zeros are shown as blanks once editing ends.
//
// Cycle table (indexes 0..45): A-Z (0..25), blank (26), apostrophe (27),
// hyphen (28), period (29), '0'..'9' (30..39), 'A'..'F' (40..45).
#pragma once
#include <optional>
#include <string>

namespace ostrel {

inline constexpr char kMaskCycleTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ '-.0123456789ABCDEF";
inline constexpr char kMaskFixed = 's';   // a fixed character the cursor skips
inline constexpr char kMaskMonth = 'M';   // three positions: a month name
inline constexpr char kMaskAmPm = 'u';    // two positions: AM / PM
inline constexpr char kMaskSign = 't';    // '+' / '-' (and hemisphere letters)

struct CycleRange {
  int low = 0;
  int high = 0;
};

struct MaskLetterRule {
  char letter;
  const char* accepted;  // typed characters accepted (none: "")
  CycleRange range;      // indexes into kMaskCycleTable
  bool leadingZero;      // leading zeros become blanks when editing ends
};

// The rule of a mask letter; none for letters outside the table.
const MaskLetterRule* FindMaskRule(char letter);
bool MaskAccepts(char letter, char c);
bool HasLeadingZeroRule(char letter);

// Steps a character through a letter's cycle (forward = the up key). range is
// the range in use: a letter with a rule replaces it, one without keeps it.
char CycleMaskCharacter(char letter, char c, bool forward, CycleRange& range);

// Toggles the two-valued positions: blank or '+' to '-' and back, "AM" and
// "PM", and the hemisphere letters of the UI language (N/S, W/E). at is the
// position's text (two characters for "AM"/"PM" are read when present).
void ToggleMaskCharacter(std::string& text, size_t at);

// The month name at text[at..at+3] stepped by one (JAN..DEC, in the UI
// language, wrapping); false when the text there is no month name.
bool CycleMonthName(std::string& text, size_t at, bool forward);

}  // namespace ostrel
