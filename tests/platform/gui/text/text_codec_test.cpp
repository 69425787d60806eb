// The double-byte rules and the key-to-bytes conversion, checked against
// iconv's code page 932.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/gui/text/text_codec.h"
#include "tests/platform/japanese_text_switch.h"

namespace {

using namespace ostrel::gui;
using ostrel::testing::g_japanese;
using ostrel::testing::Japanese;

// The CP932 bytes of one UTF-16 unit as iconv makes them ("" when none).
std::string Iconv932(char16_t unit) {
  iconv_t cd = iconv_open("CP932", "UTF-16LE");
  char in[2] = {char(unit & 0xFF), char(unit >> 8)};
  char out[8];
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = 2, outLeft = sizeof out;
  const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  return rc == size_t(-1) ? std::string() : std::string(out, sizeof out - outLeft);
}

// The UTF-16 text of CP932 bytes as iconv reads them ("" when it refuses).
std::u16string Iconv932ToUtf16(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  std::string in = bytes;
  char out[16];
  char* inPtr = in.data();
  char* outPtr = out;
  size_t inLeft = in.size(), outLeft = sizeof out;
  const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == size_t(-1)) return u"";
  std::u16string text;
  for (size_t i = 0; i + 1 < sizeof out - outLeft; i += 2) text += char16_t(uint8_t(out[i]) | uint8_t(out[i + 1]) << 8);
  return text;
}

class TextCodecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDoubleByteTextProvider(&Japanese);
    g_japanese = true;
  }
  void TearDown() override { SetDoubleByteTextProvider(nullptr); }
};

TEST_F(TextCodecTest, LanguageIsAskedAtEveryCall) {
  EXPECT_TRUE(DoubleByteTextActive());
  g_japanese = false;
  EXPECT_FALSE(DoubleByteTextActive());
  SetDoubleByteTextProvider(nullptr);
  EXPECT_FALSE(DoubleByteTextActive());
}

TEST_F(TextCodecTest, LeadTrailAndLeadOnlyRules) {
  for (int b = 0; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0xA0) || (b >= 0xE0 && b <= 0xEB);
    EXPECT_EQ(IsLeadTrailPair(uint8_t(b), 0x40), lead) << b;
    EXPECT_FALSE(IsLeadTrailPair(uint8_t(b), 0x3E)) << b;
    EXPECT_EQ(IsLeadOnlyByte(uint8_t(b)), lead || b == 0x80) << b;
    EXPECT_EQ(IsHalfWidthKatakana(uint8_t(b)), b >= 0xA1 && b <= 0xDF) << b;
  }
  const DecodedChar pair = DecodeCharAt("\x82\xA0", 2, true);
  EXPECT_EQ(pair.code, 0x82A0);
  EXPECT_EQ(pair.bytes, 2);
  // A lead byte without its trail is half a character in double-byte text
  // (no font draws it there), and the code page's letter in single-byte text.
  const DecodedChar cut = DecodeCharAt("\x82\xA0", 1, true);
  EXPECT_EQ(cut.code, kNoCharacter);
  EXPECT_EQ(cut.bytes, 1);
  EXPECT_EQ(DecodeCharAt("\x82\xA0", 1, false).code, 0x82);
  EXPECT_TRUE(DecodeCharAt("\xB1", 1, true).katakana);
  EXPECT_FALSE(DecodeCharAt("\xB1", 1, false).katakana);
}

// A map's name in a Japanese text carries each byte from 0x80 after the
// lead 0xEB (a row code page 932 leaves unassigned, no character of iconv's):
// it decodes as that byte, two bytes long, where the bare name would pair
// 0xE4 with 'd' into a kanji; the language's own text is left as it is, and
// in other languages, or with no language, the name stays as it is.
TEST_F(TextCodecTest, AMapsNameInJapaneseTextDecodesAsItsOwnLetters) {
  const std::string name = "St\xE4" "dtle \x8A\xD6";
  const std::string carried = SingleByteTextIn(name);
  EXPECT_EQ(carried, "St\xEB\xE4" "dtle \xEB\x8A\xEB\xD6");
  EXPECT_EQ(DecodeCharAt("\xE4" "d", 2, true).bytes, 2) << "bare: a kanji";
  std::string decoded;
  for (size_t at = 0; at < carried.size();) {
    const DecodedChar c = DecodeCharAt(carried.c_str() + at, int(carried.size() - at), true);
    EXPECT_FALSE(c.katakana);
    decoded += char(c.code);
    at += size_t(c.bytes);
  }
  EXPECT_EQ(decoded, name);
  for (const char* pair : {"\xEB\xE4", "\xEB\x8A", "\xEB\xFF"}) EXPECT_EQ(Iconv932ToUtf16(pair), u"") << pair;
  EXPECT_EQ(SingleByteTextIn("Vaduz"), "Vaduz");
  {
    // The scopes of single-byte text do not change what the language's
    // lines are.
    const SingleByteTextScope singleByte;
    EXPECT_EQ(SingleByteTextIn(name), carried);
  }
  g_japanese = false;
  EXPECT_EQ(SingleByteTextIn(name), name);
  SetDoubleByteTextProvider(nullptr);
  EXPECT_EQ(SingleByteTextIn(name), name);
}

TEST_F(TextCodecTest, KeyToBytesFollowsCodePage932) {
  for (char16_t key : {u'\u3042', u'\u65E5', u'\uFF71', u'A', u'\u00A5'}) {
    const std::string expected = Iconv932(key);
    char buf[4] = {};
    ASSERT_EQ(KeyToBytes(key, buf, 4), int(expected.size())) << int(key);
    EXPECT_EQ(std::string(buf, expected.size()), expected) << int(key);
    EXPECT_EQ(IsDoubleByteKey(key), key >= 256 && expected.size() > 1) << int(key);
  }
  EXPECT_TRUE(IsDoubleByteKey(0x3042));
  EXPECT_FALSE(IsDoubleByteKey(0xFF71)) << "half-width katakana are one byte";
}

TEST_F(TextCodecTest, KeyToBytesEdges) {
  char buf[4] = {};
  EXPECT_EQ(KeyToBytes(0x3042, buf, 0), 0);
  EXPECT_EQ(KeyToBytes(0x3042, buf, 1), 0) << "a two-byte form does not fit one byte";
  EXPECT_EQ(KeyToBytes(0x00E9, buf, 4), 1) << "no code page form: the default character";
  EXPECT_EQ(buf[0], '?');
  EXPECT_EQ(KeyToBytes(0xD800, buf, 4), 1) << "a lone surrogate";
  EXPECT_EQ(buf[0], '?');
  g_japanese = false;
  EXPECT_EQ(KeyToBytes(0x3042, buf, 4), 1) << "single-byte languages type the low byte";
  EXPECT_EQ(uint8_t(buf[0]), 0x42);
  EXPECT_EQ(KeyToBytes(0xE9, buf, 1), 1);
  EXPECT_EQ(uint8_t(buf[0]), 0xE9);
  EXPECT_FALSE(IsDoubleByteKey(0x3042));
  EXPECT_EQ(KeyToBytes('a', nullptr, 4), 0);
}

}  // namespace
