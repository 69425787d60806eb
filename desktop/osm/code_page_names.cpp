/*
 * Turns UTF-8 names into Windows-1252 text with two iconv converters, one strict and one that
 * transliterates. Convert prefers an exact result, first of the name and then of its alternatives,
 * and falls back to transliterating the name. The converters keep state between calls, so one
 * object must not be used by two threads at once.
 */
#include "desktop/osm/code_page_names.h"

#include <algorithm>
#include <cerrno>

namespace ostrel::desktop {

namespace {

// Runs the text through the conversion; a byte it cannot take is passed
// over with "?" in its place when skipBad, else the conversion fails.
std::optional<std::string> RunIconv(iconv_t cd, std::string_view in, bool skipBad) {
  // Puts the converter back into its initial state, as an earlier text may have ended in the
  // middle of a character.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  char buffer[256];
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (rc != static_cast<size_t>(-1)) {
      // Irreversible conversions (transliterations) are counted in rc.
      if (rc > 0 && !skipBad) return std::nullopt;
      continue;
    }
    // The buffer was full: its content is already in `out` and inPtr has moved on, so the loop
    // carries on from there.
    if (errno == E2BIG) continue;
    if (!skipBad) return std::nullopt;
    // EILSEQ or EINVAL: a byte that is no (whole) UTF-8 character.
    out.push_back('?');
    // Only one byte is passed over, so a single bad character of several bytes can leave several
    // "?".
    ++inPtr;
    --inLeft;
  }
  return out;
}

}  // namespace

CodePageConverter::CodePageConverter()
    : exact_(iconv_open("WINDOWS-1252", "UTF-8")),
      translit_(iconv_open("WINDOWS-1252//TRANSLIT", "UTF-8")),
      plainLocale_(newlocale(LC_CTYPE_MASK, "C", nullptr)),
      utf8Locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {}

CodePageConverter::~CodePageConverter() {
  // iconv_open reports failure as -1, not null, so that is the value tested before each use.
  if (exact_ != reinterpret_cast<iconv_t>(-1)) iconv_close(exact_);
  if (translit_ != reinterpret_cast<iconv_t>(-1)) iconv_close(translit_);
  if (plainLocale_) freelocale(plainLocale_);
  if (utf8Locale_) freelocale(utf8Locale_);
}

std::optional<std::string> CodePageConverter::Exact(std::string_view utf8) {
  if (exact_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  return RunIconv(exact_, utf8, false);
}

std::string CodePageConverter::Transliterated(std::string_view utf8, bool* lossy) {
  const auto marks = [](std::string_view s) { return std::count(s.begin(), s.end(), '?'); };
  // The starting point is the worst result, one "?" per byte, and it stands when no converter or
  // locale is available.
  std::string out(utf8.size(), '?');
  if (translit_ != reinterpret_cast<iconv_t>(-1)) {
    // glibc takes its transliterations from the thread's LC_CTYPE locale, so both are tried. The
    // result with fewer "?" wins, and the earlier one on a tie.
    for (locale_t locale : {plainLocale_, utf8Locale_}) {
      if (!locale) continue;
      const locale_t before = uselocale(locale);
      // With skipBad set RunIconv has no path that returns nullopt, so the result can be
      // dereferenced directly.
      std::string candidate = *RunIconv(translit_, utf8, true);
      uselocale(before);
      if (marks(candidate) < marks(out)) out = std::move(candidate);
    }
  }
  // Question marks the name already had are not counted as loss: "Who?" stays one mark against
  // one. A letter replaced by a plainer one is not counted either.
  if (lossy) *lossy = marks(out) > marks(utf8);
  return out;
}

CodePageName CodePageConverter::Convert(std::string_view name, std::string_view nameEn,
                                        std::string_view nameLatn) {
  if (auto exact = Exact(name)) return {std::move(*exact), false, false};
  for (std::string_view alternative : {nameEn, nameLatn}) {
    // An empty alternative would convert exactly, to an empty text, and wrongly win over
    // transliterating the name.
    if (alternative.empty()) continue;
    if (auto exact = Exact(alternative)) return {std::move(*exact), true, false};
  }
  CodePageName result;
  result.text = Transliterated(name, &result.lossy);
  result.changed = true;
  return result;
}

}  // namespace ostrel::desktop
