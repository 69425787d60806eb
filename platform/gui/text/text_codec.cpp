// Double-byte text rules and the key-to-bytes conversion (code page 932).
#include "platform/gui/text/text_codec.h"

#include <atomic>

#include "platform/win/code_page.h"
#include "platform/win/win_constants.h"

namespace ostrel::gui {

namespace {

std::atomic<bool (*)()> g_provider{nullptr};
// Open SingleByteTextScopes of this thread.
thread_local int t_singleByteDepth = 0;

// Converts one UTF-16 unit to code page 932; returns the byte count, 0 when
// it has no form there.
int ToCodePage932(uint16_t unit, char* out, int size) {
  const char16_t text[1] = {char16_t(unit)};
  return win::WideCharToMultiByte(win::kCodePageJapanese, text, 1, out, size);
}

// The language's text is double-byte, whatever the scopes of this thread.
bool DoubleByteLanguage() {
  bool (*provider)() = g_provider.load();
  return provider && provider();
}

}  // namespace

void SetDoubleByteTextProvider(bool (*isJapanese)()) { g_provider.store(isJapanese); }

SingleByteTextScope::SingleByteTextScope(bool on) : on_(on) {
  if (on_) ++t_singleByteDepth;
}

SingleByteTextScope::~SingleByteTextScope() {
  if (on_) --t_singleByteDepth;
}

bool DoubleByteTextActive() { return t_singleByteDepth == 0 && DoubleByteLanguage(); }

std::string SingleByteTextIn(std::string_view mapText) {
  if (!DoubleByteLanguage()) return std::string(mapText);
  std::string out;
  out.reserve(mapText.size() * 2);
  for (const char c : mapText) {
    if (uint8_t(c) >= 0x80) out += char(kSingleByteLead);
    out += c;
  }
  return out;
}

bool IsLeadTrailPair(uint8_t lead, uint8_t trail) {
  return ((lead >= 0x81 && lead <= 0xA0) || (lead >= 0xE0 && lead <= 0xEB)) && trail >= 0x3F;
}

bool IsLeadOnlyByte(uint8_t b) { return (b >= 0x80 && b <= 0xA0) || (b >= 0xE0 && b <= 0xEB); }

bool IsHalfWidthKatakana(uint8_t b) { return b >= 0xA1 && b <= 0xDF; }

int IsDoubleByteAt(const char* p) {
  if (!p || !DoubleByteTextActive()) return 0;
  const uint8_t lead = uint8_t(p[0]);
  if (lead == 0) return 0;
  return IsLeadTrailPair(lead, uint8_t(p[1])) ? 1 : 0;
}

bool IsDoubleByteKey(int key) {
  if (key < 256 || key > 0xFFFF || !DoubleByteTextActive()) return false;
  char buf[4];
  return ToCodePage932(uint16_t(key), buf, int(sizeof buf)) > 1;
}

int KeyToBytes(int key, char* buf, int size) {
  if (!buf || size < 1) return 0;
  if (!DoubleByteTextActive()) {
    buf[0] = char(key & 0xFF);
    return 1;
  }
  char tmp[4];
  const int n = ToCodePage932(uint16_t(key & 0xFFFF), tmp, int(sizeof tmp));
  if (n == 0) {
    buf[0] = '?';  // no code-page form: the system's default character
    return 1;
  }
  if (n > size) return 0;
  for (int i = 0; i < n; ++i) buf[i] = tmp[i];
  return n;
}

DecodedChar DecodeCharAt(const char* p, int remaining, bool doubleByte) {
  DecodedChar c;
  const uint8_t b = uint8_t(p[0]);
  c.code = b;
  if (!doubleByte) return c;
  if (remaining >= 2 && b == kSingleByteLead && uint8_t(p[1]) >= 0x80) {
    c.code = uint8_t(p[1]);  // a map's letter carried in Japanese text
    c.bytes = 2;
  } else if (remaining >= 2 && IsLeadTrailPair(b, uint8_t(p[1]))) {
    c.code = b * 256 + uint8_t(p[1]);
    c.bytes = 2;
  } else if (IsHalfWidthKatakana(b)) {
    c.katakana = true;
  } else if (b >= 0x80 && b < 0xA0) {
    // Half of a two-byte character (a lead byte without its trail): no
    // character, though the fonts draw these bytes' letters of the map's
    // code page for single-byte text.
    c.code = kNoCharacter;
  }
  return c;
}

}  // namespace ostrel::gui
