// Text between UTF-8 and the device's code page (Windows-1252), the one
// home of it for every tool: the maps' names, the GPX waypoints, the jobs'
// types, values and names.
//
// Names into the map's code page (Windows-1252). A name whose every
// character has a place there is kept as it is; otherwise the object's
// name:en or name:latn when that one fits, else the transliteration iconv
// gives (accents dropped, "?" for characters it cannot write). glibc's
// iconv transliterates by the locale: the "C" locale's tables write Greek
// and Cyrillic in Latin letters but not Latin letters with accents outside
// the code page, "C.UTF-8"'s the other way round; the name takes the one
// that loses fewer characters.
#pragma once
#include <iconv.h>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::desktop {

struct CodePageName {
  std::string text;     // Windows-1252
  bool changed = false;  // not the name itself: an alternative or a transliteration
  bool lossy = false;    // characters became "?"
};

// The UTF-8 text with every letter followed by a combining accent
// (U+0300..U+030C, U+0327) that the code page holds as one accented letter
// written as that letter ("E" U+0301 as U+00C9), as Unicode's canonical
// composition writes it; everything else as it stands. A text that is not
// UTF-8 is returned unchanged.
std::string ComposeForCodePage(std::string_view utf8);

// The code page's text in UTF-8, for what the tools print: the map's names
// read as the user wrote them ("Nebengeb\u00e4ude", not a byte of another
// code page). Windows-1252's five unused bytes become U+FFFD.
std::string Utf8OfCodePage(std::string_view codePage);

// A name of the code page cut to at most `most` characters at a word: at
// the last blank, '-' or '/' that leaves a word before it (the separators
// at the cut go too), else at `most` when its first word is longer.
std::string ShortenedAtWord(std::string_view name, size_t most);

class CodePageConverter {
 public:
  CodePageConverter();
  ~CodePageConverter();
  CodePageConverter(const CodePageConverter&) = delete;
  CodePageConverter& operator=(const CodePageConverter&) = delete;

  // The UTF-8 text in the code page, or nothing when a character has no
  // place there (or the text is not UTF-8).
  std::optional<std::string> Exact(std::string_view utf8);
  // The text as iconv transliterates it; a byte that is not UTF-8 becomes
  // "?". lossy tells whether any "?" was made.
  std::string Transliterated(std::string_view utf8, bool* lossy);

  // The name for the map: name when it fits, else nameEn, else nameLatn
  // (each only when it fits), else name transliterated. Each is first
  // composed (ComposeForCodePage): a letter written with a combining accent
  // keeps its accent where the code page has the accented letter.
  CodePageName Convert(std::string_view name, std::string_view nameEn, std::string_view nameLatn);

 private:
  iconv_t exact_;
  iconv_t translit_;
  locale_t plainLocale_;
  locale_t utf8Locale_;
};

}  // namespace ostrel::desktop
