// Double-byte (Shift-JIS, code page 932) text rules of the kit's text drawing,
// text width, text box and string edit. They apply only while the program's
// language is Japanese; the program tells the kit through a provider function
// that is asked afresh at every call, so a language change takes effect at
// once. The language switch sets it with the fonts whose double-byte rules it
// turns on (SelectLanguageFonts, frame/language/font_roles.cpp). Without a
// provider every text is single-byte.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::gui {

void SetDoubleByteTextProvider(bool (*isJapanese)());
// The provider's answer, false while a SingleByteTextScope lives.
bool DoubleByteTextActive();

// Texts that come from a map (its names, written in the map's single-byte
// code page, Windows-1252) are single-byte in every language: while a scope
// lives on this thread, the drawing, measuring and editing treat every text
// as single-byte, so a name's accented letters keep their Latin-1 glyphs
// under the Japanese screens and a typed key is its single byte. Scopes nest;
// `on` false makes a scope that changes nothing.
class SingleByteTextScope {
 public:
  explicit SingleByteTextScope(bool on = true);
  ~SingleByteTextScope();
  SingleByteTextScope(const SingleByteTextScope&) = delete;
  SingleByteTextScope& operator=(const SingleByteTextScope&) = delete;

 private:
  bool on_;
};

// A text of a map (single-byte, Windows-1252) set into a text of the
// language: a line that shows a map's name beside the language's words (a
// message, the cursor strip, a details line, a question) or that a waypoint
// keeps as its name. In every language but Japanese the bytes stay as they
// are. In Japanese text a byte from 0x80 would be read as half of a two-byte
// character ("St\xE4dtle": 0xE4 and 'd' make a kanji) or as a half-width
// katakana, so each such byte is carried as the pair kSingleByteLead, byte,
// a row that code page 932 leaves unassigned: the drawing and measuring show
// it as the byte's own letter, a cut never splits it, and the name reads as
// the map wrote it. Asked of the language (the scopes of single-byte text
// do not change it): the text is for the language's lines.
inline constexpr uint8_t kSingleByteLead = 0xEB;
std::string SingleByteTextIn(std::string_view mapText);

// Lead-and-trail rule: a byte 0x81..0xA0 or 0xE0..0xEB followed by a byte
// 0x3F or above forms one two-byte character (whatever the language).
bool IsLeadTrailPair(uint8_t lead, uint8_t trail);
// Lead-only rule of line breaking: 0x80..0xA0 or 0xE0..0xEB starts a
// two-byte character, whatever follows.
bool IsLeadOnlyByte(uint8_t b);
// Half-width katakana bytes 0xA1..0xDF.
bool IsHalfWidthKatakana(uint8_t b);

// 1 when double-byte text is active and the two bytes at p form a character
// by the lead-and-trail rule, else 0. p must point at two readable bytes (the
// second may be the terminating zero).
int IsDoubleByteAt(const char* p);
// A key code of 256 or more whose code-page-932 form has more than one byte
// (only while double-byte text is active).
bool IsDoubleByteKey(int key);
// The bytes a key types: its code-page-932 form (one UTF-16 unit) while
// double-byte text is active, else its low byte. Returns the number of bytes
// written, 0 when size is below 1 or the form does not fit.
int KeyToBytes(int key, char* buf, int size);

// The code of a byte that is no character (no font covers it).
inline constexpr int kNoCharacter = -1;

// One character of a text as the drawing and measuring see it.
struct DecodedChar {
  int code = 0;          // byte value, or lead x 256 + trail, or kNoCharacter; a single
                         // byte carried in Japanese text (kSingleByteLead) is its byte
  int bytes = 1;         // 1 or 2
  bool katakana = false; // a half-width katakana byte in double-byte mode
};
// Decodes the character at p; remaining is the number of bytes that may be
// read (at least 1). doubleByte is DoubleByteTextActive() of the caller.
DecodedChar DecodeCharAt(const char* p, int remaining, bool doubleByte);

}  // namespace ostrel::gui
