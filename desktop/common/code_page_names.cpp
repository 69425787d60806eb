#include "desktop/common/code_page_names.h"

#include <algorithm>
#include <cerrno>
#include <string>

namespace ostrel::desktop {

namespace {

// Runs the text through the conversion; a byte it cannot take is passed
// over with "?" in its place when skipBad, else the conversion fails.
std::optional<std::string> RunIconv(iconv_t cd, std::string_view in, bool skipBad) {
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
    if (errno == E2BIG) continue;
    if (!skipBad) return std::nullopt;
    // EILSEQ or EINVAL: a byte that is no (whole) UTF-8 character.
    out.push_back('?');
    ++inPtr;
    --inLeft;
  }
  return out;
}

// The canonical compositions whose result the code page holds: the base
// letters that take each combining mark and, in the same order, the
// letters they make.
struct Composition {
  char32_t mark;
  std::u32string_view bases, composed;
};
constexpr Composition kCompositions[] = {
    {0x0300, U"AEIOUaeiou", U"\u00C0\u00C8\u00CC\u00D2\u00D9\u00E0\u00E8\u00EC\u00F2\u00F9"},
    {0x0301, U"AEIOUYaeiouy", U"\u00C1\u00C9\u00CD\u00D3\u00DA\u00DD\u00E1\u00E9\u00ED\u00F3\u00FA\u00FD"},
    {0x0302, U"AEIOUaeiou", U"\u00C2\u00CA\u00CE\u00D4\u00DB\u00E2\u00EA\u00EE\u00F4\u00FB"},
    {0x0303, U"ANOano", U"\u00C3\u00D1\u00D5\u00E3\u00F1\u00F5"},
    {0x0308, U"AEIOUYaeiouy", U"\u00C4\u00CB\u00CF\u00D6\u00DC\u0178\u00E4\u00EB\u00EF\u00F6\u00FC\u00FF"},
    {0x030A, U"Aa", U"\u00C5\u00E5"},
    {0x030C, U"SZsz", U"\u0160\u017D\u0161\u017E"},
    {0x0327, U"Cc", U"\u00C7\u00E7"},
};

// The UTF-8 text's characters; false when it is not UTF-8 (a stray or
// missing continuation byte, an overlong form, a surrogate or a value past
// U+10FFFF).
bool DecodeUtf8(std::string_view in, std::u32string& out) {
  for (size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    const size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > in.size()) return false;
    char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(in[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = c << 6 | (next & 0x3F);
    }
    constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out.push_back(c);
    i += length;
  }
  return true;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | c >> 6));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | c >> 12));
    out.push_back(char(0x80 | (c >> 6 & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | c >> 18));
    out.push_back(char(0x80 | (c >> 12 & 0x3F)));
    out.push_back(char(0x80 | (c >> 6 & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

// The letter a base and a mark make, or 0.
char32_t Composed(char32_t base, char32_t mark) {
  for (const Composition& c : kCompositions) {
    if (c.mark != mark) continue;
    const size_t at = c.bases.find(base);
    return at == std::u32string_view::npos ? 0 : c.composed[at];
  }
  return 0;
}

// Windows-1252's characters of the bytes 0x80 .. 0x9F (0xFFFD where the
// code page has none); from 0xA0 they are Latin-1's, the byte's value.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

bool IsWordSeparator(char c) { return c == ' ' || c == '-' || c == '/'; }

}  // namespace

std::string Utf8OfCodePage(std::string_view codePage) {
  std::string out;
  out.reserve(codePage.size() + codePage.size() / 4);
  for (char c : codePage) {
    const auto b = static_cast<unsigned char>(c);
    AppendUtf8(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char32_t(b), out);
  }
  return out;
}

std::string ShortenedAtWord(std::string_view name, size_t most) {
  if (name.size() <= most) return std::string(name);
  size_t cut = most;
  while (cut > 0 && !IsWordSeparator(name[cut])) --cut;
  while (cut > 0 && IsWordSeparator(name[cut - 1])) --cut;
  if (cut == 0) cut = most;
  return std::string(name.substr(0, cut));
}

std::string ComposeForCodePage(std::string_view utf8) {
  std::u32string characters;
  if (!DecodeUtf8(utf8, characters)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < characters.size(); ++i) {
    char32_t c = characters[i];
    if (i + 1 < characters.size()) {
      if (const char32_t composed = Composed(c, characters[i + 1])) {
        c = composed;
        ++i;
      }
    }
    AppendUtf8(c, out);
  }
  return out;
}

CodePageConverter::CodePageConverter()
    : exact_(iconv_open("WINDOWS-1252", "UTF-8")),
      translit_(iconv_open("WINDOWS-1252//TRANSLIT", "UTF-8")),
      plainLocale_(newlocale(LC_CTYPE_MASK, "C", nullptr)),
      utf8Locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {}

CodePageConverter::~CodePageConverter() {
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
  std::string out(utf8.size(), '?');
  if (translit_ != reinterpret_cast<iconv_t>(-1)) {
    for (locale_t locale : {plainLocale_, utf8Locale_}) {
      if (!locale) continue;
      const locale_t before = uselocale(locale);
      std::string candidate = *RunIconv(translit_, utf8, true);
      uselocale(before);
      if (marks(candidate) < marks(out)) out = std::move(candidate);
    }
  }
  if (lossy) *lossy = marks(out) > marks(utf8);
  return out;
}

CodePageName CodePageConverter::Convert(std::string_view name, std::string_view nameEn,
                                        std::string_view nameLatn) {
  const std::string composed = ComposeForCodePage(name);
  if (auto exact = Exact(composed)) return {std::move(*exact), false, false};
  for (std::string_view alternative : {nameEn, nameLatn}) {
    if (alternative.empty()) continue;
    if (auto exact = Exact(ComposeForCodePage(alternative))) return {std::move(*exact), true, false};
  }
  CodePageName result;
  result.text = Transliterated(composed, &result.lossy);
  result.changed = true;
  return result;
}

}  // namespace ostrel::desktop
