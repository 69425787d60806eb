/*
 * Checks conversion between code page bytes and UTF-16 at two levels. DecodeCodePage and
 * EncodeCodePage work on whole strings and give an empty result on failure; MultiByteToWideChar
 * and WideCharToMultiByte follow the Windows calling style, with caller's buffers, a count as
 * result, 0 for failure and an error code through an optional last argument.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/code_page.h"
#include "platform/win/win_constants.h"

namespace ostrel::win {
namespace {

struct RoundTrip {
  uint32_t codePage;
  std::string bytes;
  std::u16string text;
};

// Expected forms from the code page tables: JIS X 0208 in Shift-JIS for the
// kanji, the single-byte half-width katakana, and Windows-1252's own row 0x80.
const RoundTrip kRoundTrips[] = {
    {kCodePageJapanese, "\x93\xFA\x96\x7B", u"日本"},
    {kCodePageJapanese, "\xB1\xB2\xB3", u"ｱｲｳ"},
    {kCodePageJapanese, "GPS\x82\xA0 1", u"GPSあ 1"},
    {kCodePageJapanese, "\x5C", u"\\"},
    {kCodePageWestern, "\xE9\x80\xC4", u"é€Ä"},
    {kCodePageWestern, "ASCII 123", u"ASCII 123"},
};

TEST(CodePage, ConvertsBothWays) {
  for (const RoundTrip& r : kRoundTrips) {
    EXPECT_EQ(DecodeCodePage(r.codePage, r.bytes), r.text) << r.bytes;
    EXPECT_EQ(EncodeCodePage(r.codePage, r.text), r.bytes) << r.bytes;
  }
}

TEST(CodePage, EveryHalfWidthKatakanaIsOneByte) {
  // Bytes and characters run in step from A1 to DF, 63 of them. Byte B1, for example, gives FF61 +
  // 10 = FF71 in hex, the half-width ｱ.
  for (int b = 0xA1; b <= 0xDF; ++b) {
    std::string byte(1, char(b));
    std::u16string expected(1, char16_t(0xFF61 + (b - 0xA1)));
    ASSERT_EQ(DecodeCodePage(kCodePageJapanese, byte), expected) << b;
    ASSERT_EQ(EncodeCodePage(kCodePageJapanese, expected), byte) << b;
  }
}

TEST(CodePage, InvalidInputAndMissingCharactersFail) {
  EXPECT_FALSE(DecodeCodePage(kCodePageJapanese, "\x93"));      // lead byte without its trail
  EXPECT_FALSE(DecodeCodePage(kCodePageJapanese, "\x93\x0A"));  // trail byte out of range
  EXPECT_FALSE(EncodeCodePage(kCodePageWestern, u"日本"));      // not in Windows-1252
  EXPECT_FALSE(EncodeCodePage(kCodePageJapanese, std::u16string(1, char16_t(0xD800))));  // lone surrogate
  // The text is plain ASCII, so it is the code page itself that is refused.
  EXPECT_FALSE(DecodeCodePage(65001, "abc"));
  // Empty input is a success with empty text, not a failure like the cases above.
  EXPECT_EQ(DecodeCodePage(kCodePageJapanese, ""), u"");
}

TEST(CodePage, MultiByteToWideCharQueriesFitsAndNeverOverruns) {
  const char* text = "\x93\xFA\x96\x7B";  // 日本, NUL-terminated
  // Length -1 means up to and including the NUL, so two kanji count as 3. An output size of 0 asks
  // for the needed size and writes nothing.
  EXPECT_EQ(MultiByteToWideChar(kCodePageJapanese, text, -1, nullptr, 0), 3);  // with the NUL
  char16_t out[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(MultiByteToWideChar(kCodePageJapanese, text, -1, out, 4), 3);
  // The explicit length keeps the NUL in the comparison; without it the expected string would end
  // before it.
  EXPECT_EQ(std::u16string(out, 3), std::u16string(u"日本\0", 3));
  EXPECT_EQ(out[3], u'x');

  char16_t small[2] = {u'x', u'x'};
  uint32_t error = 0;
  // Two units are needed and one is offered. The array has a second one, so small[1] would show a
  // write past the stated size.
  EXPECT_EQ(MultiByteToWideChar(kCodePageJapanese, text, 4, small, 1, &error), 0);
  EXPECT_EQ(error, kErrorInsufficientBuffer);
  EXPECT_EQ(small[1], u'x');
  EXPECT_EQ(MultiByteToWideChar(kCodePageJapanese, text, 2, small, 2), 1);  // exactly the first character
  EXPECT_EQ(small[0], u'日');
}

TEST(CodePage, CallsReportWhyTheyFailed) {
  struct Case {
    const char* name;
    int result;
    uint32_t error;
  };
  // One slot for each call, because the calls all run while the table is built, before the loop
  // looks at any result. The zeros make an error that was never set stand out.
  uint32_t e[6] = {};
  char16_t wide[8];
  char narrow[8];
  const Case cases[] = {
      {"unknown code page", MultiByteToWideChar(437, "a", 1, wide, 8, &e[0]), kErrorInvalidParameter},
      {"length 0", MultiByteToWideChar(kCodePageWestern, "a", 0, wide, 8, &e[1]), kErrorInvalidParameter},
      {"null text", WideCharToMultiByte(kCodePageWestern, nullptr, 1, narrow, 8, &e[2]), kErrorInvalidParameter},
      {"invalid bytes", MultiByteToWideChar(kCodePageJapanese, "\x81", 1, wide, 8, &e[3]), kErrorNoUnicodeTranslation},
      {"no such character", WideCharToMultiByte(kCodePageWestern, u"日", 1, narrow, 8, &e[4]),
       kErrorNoUnicodeTranslation},
      {"output too small", WideCharToMultiByte(kCodePageJapanese, u"日本", 2, narrow, 3, &e[5]),
       kErrorInsufficientBuffer},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].result, 0) << cases[i].name;
    EXPECT_EQ(e[i], cases[i].error) << cases[i].name;
  }
}

TEST(CodePage, WideCharToMultiByteTakesOneKeyAtATime) {
  char out[4] = {};
  // With an explicit length no NUL is added or counted: two bytes for a kanji, one for a
  // half-width kana.
  EXPECT_EQ(WideCharToMultiByte(kCodePageJapanese, u"日", 1, out, 4), 2);
  EXPECT_EQ(std::string(out, 2), "\x93\xFA");
  EXPECT_EQ(WideCharToMultiByte(kCodePageJapanese, u"ｱ", 1, out, 4), 1);
  EXPECT_EQ(out[0], '\xB1');
  // With -1 the NUL is converted too, so é gives two bytes, E9 and 0.
  EXPECT_EQ(WideCharToMultiByte(kCodePageWestern, u"é", -1, out, 4), 2);
  EXPECT_EQ(std::string(out, 2), std::string("\xE9\0", 2));
}

}  // namespace
}  // namespace ostrel::win
