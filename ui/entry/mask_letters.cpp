/*
 * Holds the character rules behind entry masks: what a mask letter lets the user type and how a
 * character changes when it is stepped or toggled. The typing and stepping functions look the
 * letter up in kRules, and CycleMaskCharacter handles the exceptions for 'b' and 'c' before it
 * walks the shared cycle table. Toggled positions and month names work on the text itself and
 * compare it with messages in the UI language. Replacements keep the text's length, so its
 * positions stay aligned with the mask.
 */
#include "ui/entry/mask_letters.h"

#include <cstring>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"

namespace ostrel {

namespace {

// Less the terminating null, which leaves 46 entries.
constexpr int kCycleSize = int(sizeof kMaskCycleTable) - 1;
constexpr int kFirstDigit = 30;
constexpr int kMonthCount = text::kMonths.count;

constexpr const char* kLettersBlankApostrophe = "ABCDEFGHIJKLMNOPQRSTUVWXYZ '";
constexpr const char* kLettersBlankApostropheDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ '0123456789";

// Digits '0' up to `last`, with the leading-zero rule.
constexpr MaskLetterRule Digits(char letter, const char* accepted, int count) {
  // Digits('h', "01", 2) gives the range 30..31, which is '0' and '1' in the cycle table.
  return MaskLetterRule{letter, accepted, {kFirstDigit, kFirstDigit + count - 1}, true};
}

// Typing and stepping can differ: 'a' steps through hyphen and period but doesn't accept them
// typed, and 'o' accepts digits only while its range 30..45 also steps through 'A'..'F'.
constexpr MaskLetterRule kRules[] = {
    {'a', kLettersBlankApostrophe, {0, 29}, false},
    {'b', "0123456789", {28, 39}, false},
    {'c', kLettersBlankApostropheDigits, {0, 39}, false},
    Digits('f', "01234", 5),
    Digits('g', "0123456", 7),
    Digits('h', "01", 2),
    Digits('i', "012", 3),
    Digits('j', "0123", 4),
    Digits('k', "012345", 6),
    Digits('l', "01234567", 8),
    Digits('m', "012345678", 9),
    Digits('n', "0123456789", 10),
    {'o', "0123456789", {kFirstDigit, 45}, true},
};

bool InCycleAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '\'' || c == '-' || c == '.';
}

// 'c' maps a character outside its alphabet to the nearest one in the
// direction of the step.
char MapForeignCharacter(unsigned char c, bool forward) {
  // The results follow the table's order: '/' lies between '.' and '0', so it becomes '0' forward
  // and '.' backward. Characters outside the listed spans, such as lower-case letters, become a
  // blank or 'Z'.
  if (forward) {
    if (c >= 33 && c <= 38) return '\'';
    if (c >= 40 && c <= 44) return '-';
    if (c == 47) return '0';
    if (c >= 58 && c <= 64) return 'A';
    return ' ';
  }
  if (c >= 33 && c <= 38) return ' ';
  if (c >= 40 && c <= 44) return '\'';
  if (c == 47) return '.';
  if (c >= 58 && c <= 64) return '9';
  return 'Z';
}

// 'b' runs '-', '0'..'9' around, leaving out the period between them.
std::optional<char> SignedDigitStep(char c, bool forward) {
  if (forward && c == '9') return '-';
  if (forward && c == '-') return '0';
  if (!forward && c == '0') return '-';
  if (!forward && c == '-') return '9';
  // The other digits, and a period already in the text, take the ordinary table step.
  return std::nullopt;
}

// Searching only inside the range matters because A..F occur twice in the table: for 'o' (30..45)
// 'F' is found at 45 and wraps to '0', where a search from index 0 would find 5 and step to 'G'. A
// character outside the range is returned unchanged.
char StepInRange(char c, bool forward, const CycleRange& range) {
  if (range.low < 0 || range.high >= kCycleSize || range.low > range.high) return c;
  for (int i = range.low; i <= range.high; ++i) {
    if (kMaskCycleTable[i] != c) continue;
    if (forward) return kMaskCycleTable[i == range.high ? range.low : i + 1];
    return kMaskCycleTable[i == range.low ? range.high : i - 1];
  }
  return c;
}

char FirstLetterOf(TextId message) {
  const char* text = GetUiMessage(message);
  return text ? text[0] : '\0';
}

}  // namespace

const MaskLetterRule* FindMaskRule(char letter) {
  for (const MaskLetterRule& rule : kRules) {
    if (rule.letter == letter) return &rule;
  }
  return nullptr;
}

bool MaskAccepts(char letter, char c) {
  const MaskLetterRule* rule = FindMaskRule(letter);
  // strchr also finds the terminating null, so '\0' has to be ruled out first.
  return rule && c != '\0' && std::strchr(rule->accepted, c) != nullptr;
}

bool HasLeadingZeroRule(char letter) {
  const MaskLetterRule* rule = FindMaskRule(letter);
  return rule && rule->leadingZero;
}

char CycleMaskCharacter(char letter, char c, bool forward, CycleRange& range) {
  if (const MaskLetterRule* rule = FindMaskRule(letter)) range = rule->range;
  if (letter == 'b') {
    if (std::optional<char> step = SignedDigitStep(c, forward)) return *step;
  }
  // Only 'c' replaces a foreign character; under other letters it falls through and stays as it
  // is.
  if (letter == 'c' && !InCycleAlphabet(c)) return MapForeignCharacter(static_cast<unsigned char>(c), forward);
  return StepInRange(c, forward, range);
}

void ToggleMaskCharacter(std::string& text, size_t at) {
  if (at >= text.size()) return;
  char& c = text[at];
  // The following 'M' marks an AM/PM position; only the first letter changes, as both share the
  // 'M'. This test precedes the hemisphere ones, so a hemisphere letter 'A' or 'P' doesn't take
  // over.
  const bool beforeM = at + 1 < text.size() && text[at + 1] == 'M';
  const char north = FirstLetterOf(text::kNorthShort);
  const char south = FirstLetterOf(text::kSouthShort);
  const char west = FirstLetterOf(text::kWestShort);
  const char east = FirstLetterOf(text::kEastShort);
  if (c == ' ' || c == '+') {
    // A blank counts as plus, so the first toggle gives '-'; later ones alternate the signs and
    // never return to blank.
    c = '-';
  } else if (c == '-') {
    c = '+';
  } else if (beforeM && (c == 'A' || c == 'P')) {
    c = c == 'A' ? 'P' : 'A';
  } else if (c != '\0' && c == north) {
    c = south;
  } else if (c != '\0' && c == south) {
    c = north;
  } else if (c != '\0' && c == west) {
    c = east;
  } else if (c != '\0' && c == east) {
    c = west;
  }
}

bool CycleMonthName(std::string& text, size_t at, bool forward) {
  if (at + 3 > text.size()) return false;
  for (int m = 0; m < kMonthCount; ++m) {
    const char* name = GetUiMessage(text::kMonths.At(m).value_or(text::kJan));
    if (!name || std::strlen(name) < 3 || text.compare(at, 3, name, 3) != 0) continue;
    // Adding kMonthCount - 1 steps back without going negative: with 12 months, month 0 gives 11
    // backward, and month 11 gives 0 forward.
    const int next = (m + (forward ? 1 : kMonthCount - 1)) % kMonthCount;
    const char* replacement = GetUiMessage(text::kMonths.At(next).value_or(text::kJan));
    // A replacement shorter than three bytes would shift the text against its mask, so the text is
    // left alone.
    if (!replacement || std::strlen(replacement) < 3) return false;
    text.replace(at, 3, replacement, 3);
    return true;
  }
  return false;
}

}  // namespace ostrel
