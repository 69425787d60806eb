// The strings file "\DaVadero\CustomStrings": the texts of UI language 10,
// which the user copies onto the device.
//
// Form (lines end with CR LF): line 1 the program version "MAJOR.MINOR";
// line 2 the language's display name; then, for each of the 1154 messages,
// two lines that are skipped and the message text on one line. In a text a
// backslash is not stored and marks the next character: "\n" is a line feed,
// any other character is stored as itself (so "\\" stores one backslash).
//
// The texts are kept in one zeroed buffer of half the file's size, with the
// start of every text recorded while loading; a text that does not fit is
// cut, and a message the file does not reach is the empty text.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/language/ui_messages.h"

namespace ostrel {

// The version a strings file must name on its first line.
struct ProgramVersion {
  int major;
  int minor;
};
inline constexpr ProgramVersion kProgramVersion{1, 44};

constexpr size_t kCustomLanguageNameSize = 256;
// Larger files are refused like a file that cannot be held in memory.
constexpr size_t kMaxCustomStringsFileSize = 16u << 20;

struct CustomStrings {
  std::string name;                           // line 2, at most 255 characters
  std::vector<char> buffer;                   // half the file's size, zeroed
  std::array<int32_t, kUiMessageCount> start; // offset into buffer, -1: missing

  // The text of a message; "" for a missing one or a number outside 0..1153.
  const char* Text(int number) const;
};

// Whether line 1 names kProgramVersion: its integer value is the major
// number, the integer after its first "." the minor one; only the first nine
// characters count.
bool IsCustomStringsVersion(std::string_view line);

// The texts of a strings file's bytes; null when its version does not match
// or it has no second line.
std::unique_ptr<CustomStrings> ParseCustomStrings(std::string_view file);

// The whole of a file of the internal root, at most
// kMaxCustomStringsFileSize bytes; false when it cannot be opened or read or
// is larger.
bool ReadCustomFile(std::string_view name, std::string& out);

// Loads "\DaVadero\CustomStrings" (start-up). Without the file, or with a
// file refused by ParseCustomStrings or too large, there are no custom strings.
void LoadCustomStringsFile();
bool HasCustomStrings();
// The loaded strings, or null.
const CustomStrings* GetCustomStrings();
// CustomLanguageName: the name shown for language 10 ("" without strings).
const char* GetCustomLanguageName();

// Forgets the loaded strings (tests). Texts already handed out stay valid.
void ResetCustomStrings();

}  // namespace ostrel
