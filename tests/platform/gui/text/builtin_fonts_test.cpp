// The built-in fonts as generated at build time: records, chains, ranges,
// plausible glyph widths, unit signs, and the Shift-JIS coverage checked
// against iconv's code page 932.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <ostream>
#include <string>

#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/core/display.h"
#include "platform/gui/text/font_chain.h"
#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/text/text_codec.h"
#include "tests/platform/japanese_text_switch.h"

namespace {

using namespace ostrel::gui;
using ostrel::testing::g_japanese;
using ostrel::testing::Japanese;

struct Expected {
  BuiltInFontId id;
  const char* name;
  int height;
  int last;
};

const Expected kFonts[] = {
    {BuiltInFontId::kArial11, "Arial_11", 14, 254},          {BuiltInFontId::kArial15, "Arial_15", 16, 254},
    {BuiltInFontId::kB11Arial, "B11Arial", 13, 254},         {BuiltInFontId::kBArial13, "BArial_13", 15, 254},
    {BuiltInFontId::kBArial15, "BArial_15", 18, 254},        {BuiltInFontId::kBArial16, "BArial_16", 19, 254},
    {BuiltInFontId::kBArial19, "BArial_19", 21, 254},        {BuiltInFontId::kBArial21, "BArial_21", 24, 254},
    {BuiltInFontId::kBArial32, "BArial_32", 37, 254},        {BuiltInFontId::kComicSans8, "ComicSans8", 12, 254},
    {BuiltInFontId::kComicSans16, "ComicSans16", 23, 254},   {BuiltInFontId::kComicSansBold8, "ComicSansBold8", 12, 254},
    {BuiltInFontId::kComicSansBold9, "ComicSansBold9", 14, 254},
    {BuiltInFontId::kComicSansBold16, "ComicSansBold16", 23, 254},
    {BuiltInFontId::kSmall8, "Small8", 10, 254},             {BuiltInFontId::kSmall9, "Small9", 11, 254},
    {BuiltInFontId::kSmall8Bold, "Small8_bold", 10, 126},    {BuiltInFontId::kSmall9Bold, "Small9_bold", 11, 254},
    {BuiltInFontId::kJapanese12, "Japanese12", 12, 254},     {BuiltInFontId::kJapanese16, "Japanese16", 16, 255},
};

void PrintTo(const Expected& e, std::ostream* os) { *os << e.name; }

// The bytes 0x80..0x9F to which the map's code page (Windows-1252) gives a
// letter or sign: the euro sign, quotes, dashes, S, Z and OE with their small
// forms, Y with diaeresis.
constexpr uint8_t kCodePageHighLetters[] = {0x80, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B,
                                            0x8C, 0x8E, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
                                            0x9A, 0x9B, 0x9C, 0x9E, 0x9F};

int Width(const GuiFont* f, int code) {
  GlyphRef g;
  DecodedChar c;
  c.code = code;
  c.bytes = code > 0xFF ? 2 : 1;
  return FindGlyph(f, c, g) ? g.width : -1;
}

// The number of pixels a text inks in black.
int InkOf(const GuiFont* f, const std::string& text) {
  GuiDisplay d;
  d.FillRect(GuiRect(0, 0, kScreenWidth - 1, f->height - 1), kColorWhite);
  d.DrawText(0, 0, text.c_str(), GuiBrush{kColorBlack, kColorWhite, 0}, f);
  int n = 0;
  for (int i = 0; i < kScreenWidth * f->height; ++i) n += d.Surface()[i] == kGuiPalette[kColorBlack];
  return n;
}

class BuiltInFontsTest : public ::testing::TestWithParam<Expected> {
 protected:
  void SetUp() override {
    SetDoubleByteTextProvider(&Japanese);
    g_japanese = false;
  }
  void TearDown() override { SetDoubleByteTextProvider(nullptr); }
};

TEST_P(BuiltInFontsTest, FirstRecordCoversTheSingleBytes) {
  const Expected& e = GetParam();
  const GuiFont* f = BuiltInFont(e.id);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(BuiltInFontName(e.id), e.name);
  EXPECT_EQ(BuiltInFontByName(e.name), f);
  EXPECT_EQ(f->type, 1);
  EXPECT_EQ(f->height, e.height);
  EXPECT_EQ(f->first, 0);
  EXPECT_EQ(f->last, e.last);
  EXPECT_LE(f->ascent, f->height);
  EXPECT_GE(f->ascent, f->height / 2);
  EXPECT_TRUE(IsFontRecordSound(*f));
}

TEST_P(BuiltInFontsTest, EveryRecordOfTheChainIsSound) {
  int records = 0;
  for (const GuiFont* r = BuiltInFont(GetParam().id); r; r = r->next) {
    ++records;
    ASSERT_LT(records, 20);
    EXPECT_TRUE(IsFontRecordSound(*r)) << records;
    EXPECT_EQ(r->height, GetParam().height);
    EXPECT_GE(int(r->bytesPerLine) * 8, r->offsets[r->last - r->first + 1]);
  }
  EXPECT_EQ(records == 1, GetParam().id < BuiltInFontId::kJapanese12);
}

TEST_P(BuiltInFontsTest, GlyphWidthsArePlausible) {
  const GuiFont* f = BuiltInFont(GetParam().id);
  for (int c = 0x21; c <= 0x7E; ++c) {
    EXPECT_GE(Width(f, c), 1) << c;
    EXPECT_LE(Width(f, c), f->height) << c;
  }
  EXPECT_GE(Width(f, ' '), 1);
  EXPECT_EQ(Width(f, 0), 0);
  for (int c = '1'; c <= '9'; ++c) EXPECT_EQ(Width(f, c), Width(f, '0')) << "digits line up in columns";
  if (GetParam().id < BuiltInFontId::kJapanese12) {
    EXPECT_GT(Width(f, 'M'), Width(f, 'i'));
    EXPECT_GT(Width(f, 'W'), Width(f, 'l'));
  }
  EXPECT_GT(InkOf(f, "Hg"), 0);
}

TEST_P(BuiltInFontsTest, UnitSignsAtCodesOneToEighteenAreDrawn) {
  const GuiFont* f = BuiltInFont(GetParam().id);
  for (int code = 1; code <= 18; ++code) {
    if (code == 9) {
      EXPECT_EQ(Width(f, code), 0);
      continue;
    }
    EXPECT_GE(Width(f, code), 3) << code;
    EXPECT_GT(InkOf(f, std::string(1, char(code))), 2) << code;
  }
  EXPECT_NE(InkOf(f, "\x0A"), InkOf(f, "\x0B")) << "magnetic and true degrees differ";
}

TEST(BuiltInFonts, LatinOneLettersWhereTheRangeHasThem) {
  GuiDisplay d;
  for (int i = 0; i < kNamedFontSlotCount; ++i) {
    const GuiFont* f = BuiltInFont(BuiltInFontId(i));
    if (f->last >= 0xE9) {
      EXPECT_GT(Width(f, 0xE9), 0) << BuiltInFontName(BuiltInFontId(i));
      EXPECT_GT(Width(f, 0xC4), 0) << BuiltInFontName(BuiltInFontId(i));
      // "Jardin d\x91acclimatation": the quote is drawn, not skipped.
      EXPECT_GT(d.TextWidth("d\x91" "a", f), d.TextWidth("da", f)) << BuiltInFontName(BuiltInFontId(i));
      for (uint8_t code : kCodePageHighLetters)
        EXPECT_GT(InkOf(f, std::string(1, char(code))), 0) << BuiltInFontName(BuiltInFontId(i)) << std::hex << int(code);
    } else {
      EXPECT_EQ(d.TextWidth("\xE9", f), 0) << "beyond the font's range: not measured";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, BuiltInFontsTest, ::testing::ValuesIn(kFonts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltInFonts, LookupByName) {
  EXPECT_EQ(BuiltInFontByName("BArial_16"), BuiltInFont(BuiltInFontId::kBArial16));
  EXPECT_EQ(BuiltInFontByName("barial_16"), nullptr);
  EXPECT_EQ(BuiltInFontByName("Tahoma"), nullptr);
  EXPECT_EQ(BuiltInFontByName(nullptr), nullptr);
  EXPECT_EQ(BuiltInFont(BuiltInFontId::kCount), nullptr);
  EXPECT_EQ(BuiltInFontName(BuiltInFontId::kCount), nullptr);
}

class JapaneseFontTest : public ::testing::TestWithParam<BuiltInFontId> {
 protected:
  void SetUp() override {
    SetDoubleByteTextProvider(&Japanese);
    g_japanese = true;
  }
  void TearDown() override {
    g_japanese = false;
    SetDoubleByteTextProvider(nullptr);
  }
};

TEST_P(JapaneseFontTest, ChainHoldsKatakanaThenDoubleByteRanges) {
  const GuiFont* f = BuiltInFont(GetParam());
  ASSERT_NE(f->next, nullptr);
  EXPECT_EQ(f->next->first, 0xA1);
  EXPECT_EQ(f->next->last, 0xDF);
  int previousLast = 0xFF;
  int records = 0;
  for (const GuiFont* r = f->next->next; r; r = r->next, ++records) {
    EXPECT_GT(r->first, previousLast) << "double-byte records ascend without overlap";
    previousLast = r->last;
  }
  EXPECT_GE(records, 2) << "the range is split to fit the u16 offsets";
  EXPECT_GE(previousLast, 0xEA00);
}

TEST_P(JapaneseFontTest, FullAndHalfWidthGlyphs) {
  const GuiFont* f = BuiltInFont(GetParam());
  GuiDisplay d;
  EXPECT_EQ(d.TextWidth("\x82\xA0", f), f->height) << "hiragana a";
  EXPECT_EQ(d.TextWidth("\x93\xFA\x96\x7B", f), 2 * f->height) << "two kanji";
  EXPECT_EQ(d.TextWidth("\xB1", f), f->height / 2) << "half-width katakana a";
  EXPECT_EQ(d.TextWidth("A", f), f->height / 2);
  EXPECT_GT(InkOf(f, "\x82\xA0"), 10);
  EXPECT_GT(InkOf(f, "\xB1"), 3);
  EXPECT_EQ(d.TextWidth("\x82", f), 0) << "a lone lead byte draws nothing";
}

TEST_P(JapaneseFontTest, EveryDrawnDoubleByteCodeIsValidCodePage932) {
  const GuiFont* f = BuiltInFont(GetParam());
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  ASSERT_NE(cd, iconv_t(-1));
  int drawn = 0;
  for (const GuiFont* r = f->next->next; r; r = r->next) {
    for (int code = r->first; code <= r->last; ++code) {
      if (r->offsets[code - r->first + 1] == r->offsets[code - r->first]) continue;
      ++drawn;
      char in[2] = {char(code >> 8), char(code & 0xFF)};
      char out[8];
      char* inPtr = in;
      char* outPtr = out;
      size_t inLeft = 2, outLeft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), size_t(-1)) << std::hex << code;
    }
  }
  iconv_close(cd);
  EXPECT_GT(drawn, 6000) << "the kana, kanji and symbols of JIS X 0208";
}

// Bytes that the double-byte rules leave single draw their Latin-1 letter,
// whole and apart from the letter without its mark ("Espa\xF1ol" in the
// language list; a lead byte at the end of a text).
TEST_P(JapaneseFontTest, SingleBytesLeftSingleDrawTheirLatinOneLetter) {
  const GuiFont* f = BuiltInFont(GetParam());
  GuiDisplay d;
  const char* const letters[][2] = {{"\xF1", "n"}, {"\xFC", "u"}, {"\xF6", "o"}, {"\xE9", "e"}};
  for (const auto& pair : letters) {
    SCOPED_TRACE(pair[1]);
    EXPECT_EQ(d.TextWidth(pair[0], f), d.TextWidth(pair[1], f));
    EXPECT_GT(InkOf(f, pair[0]), InkOf(f, pair[1])) << "the letter and its mark";
  }
  EXPECT_EQ(d.TextWidth("Espa\xF1ol", f), d.TextWidth("Espanol", f));
}

// A map's names are single-byte text under the Japanese screens: every
// Latin-1 letter they may hold (0xC0..0xFE) draws its own glyph, not a
// half-width katakana, and wider than nothing.
TEST_P(JapaneseFontTest, AMapsLatinOneLettersDrawTheirGlyphsAsSingleBytes) {
  const GuiFont* f = BuiltInFont(GetParam());
  GuiDisplay d;
  const int katakanaWidth = d.TextWidth("\xC9", f);  // as Japanese text: a half-width katakana
  const SingleByteTextScope singleByte;
  for (int code = 0xC0; code <= 0xFE; ++code) {
    const std::string letter(1, char(code));
    EXPECT_GT(d.TextWidth(letter.c_str(), f), 0) << std::hex << code;
    EXPECT_GT(InkOf(f, letter), 0) << std::hex << code;
  }
  // The code page's letters and signs of 0x80..0x9F (all but its five
  // bytes without a character), as the Latin fonts draw them too.
  for (uint8_t code : kCodePageHighLetters) {
    const std::string letter(1, char(code));
    EXPECT_GT(d.TextWidth(letter.c_str(), f), 0) << std::hex << int(code);
    EXPECT_GT(InkOf(f, letter), 0) << std::hex << int(code);
  }
  EXPECT_FALSE(DecodeCharAt("\xC9", 1, DoubleByteTextActive()).katakana);
  EXPECT_EQ(d.TextWidth("\xC9", f), d.TextWidth("E", f)) << "E acute, as wide as E";
  EXPECT_GT(katakanaWidth, 0);
}

// A row of a list is as high as its font needs: the Latin fonts keep clear
// rows above their letters and their height does; the Japanese glyphs fill
// their cell, so their rows are two pixels higher.
TEST(BuiltInFonts, RowHeightsLeaveAClearRowAboveAndBelowTheGlyphs) {
  for (int i = 0; i < int(BuiltInFontId::kCount); ++i) {
    const GuiFont* f = BuiltInFont(BuiltInFontId(i));
    const bool japanese = BuiltInFontId(i) >= BuiltInFontId::kJapanese12;
    EXPECT_EQ(FontRowHeight(f), f->height + (japanese ? 2 : 0)) << BuiltInFontName(BuiltInFontId(i));
    EXPECT_EQ(TextInkTop(f) == 0, japanese) << BuiltInFontName(BuiltInFontId(i));
    // Lines stacked a font height apart: the Latin fonts leave clear rows
    // between one line's ink and the next, the Japanese glyphs none.
    EXPECT_GT(TextInkBottom(f), TextInkTop(f)) << BuiltInFontName(BuiltInFontId(i));
    EXPECT_LT(TextInkBottom(f), f->height) << BuiltInFontName(BuiltInFontId(i));
    EXPECT_EQ(FontClearRows(f) == 0, japanese) << BuiltInFontName(BuiltInFontId(i));
  }
  GuiFont formula = *BuiltInFont(BuiltInFontId::kJapanese16);
  formula.type = 2;
  EXPECT_EQ(FontRowHeight(&formula), formula.height) << "a font measured by formula";
  EXPECT_EQ(FontRowHeight(nullptr), 0);
  EXPECT_EQ(FontClearRows(nullptr), 0);
  EXPECT_EQ(TextInkBottom(nullptr), -1);
}

INSTANTIATE_TEST_SUITE_P(Both, JapaneseFontTest,
                         ::testing::Values(BuiltInFontId::kJapanese12, BuiltInFontId::kJapanese16));

}  // namespace
