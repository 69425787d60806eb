// Text drawing and measuring of the display, single- and double-byte, over a
// small chain of hand-made font records whose glyphs are easy to tell apart.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/core/display.h"
#include "platform/gui/text/font_chain.h"
#include "platform/gui/text/text_codec.h"

namespace {

using namespace ostrel::gui;

// Measures and draws short strings with made-up fonts whose glyphs are solid blocks, so a width or
// a count of black columns tells which glyphs were used. The fixture links three records into a
// chain, single bytes, then katakana, then double-byte codes, and the tests pass in its head. This
// flag is what the registered provider returns: flipping it between calls switches double-byte
// handling on or off for the same text. The provider is global, so TearDown removes it again.
bool g_japanese = false;
bool Japanese() { return g_japanese; }

// A font record whose glyph of code c is a solid block of widthOf(c) columns
// (0 = no glyph) over all rows.
struct TestRecord {
  // Holds one entry more than there are codes: a glyph spans the columns from its own offset up to
  // the next one.
  std::vector<uint16_t> offsets;
  std::vector<uint8_t> strip;
  GuiFont font;

  // The font points into both vectors, so they are filled completely before their addresses are
  // taken. A copied TestRecord would still point into the original.
  TestRecord(int first, int last, int height, int (*widthOf)(int)) {
    int x = 0;
    for (int c = first; c <= last; ++c) {
      // Total width must stay within 16 bits; the widest record here has 512 codes of 7 columns,
      // 3584 in all.
      offsets.push_back(uint16_t(x));
      x += widthOf(c);
    }
    offsets.push_back(uint16_t(x));
    // Rounds up to whole bytes and adds a spare one: 3584 columns give 448 + 1 = 449 bytes.
    const int bytesPerLine = (x + 7) / 8 + 1;
    strip.assign(size_t(bytesPerLine) * height, 0);
    for (int y = 0; y < height; ++y) {
      // The highest bit is the leftmost column: column 10 lands in byte 1 with mask 0x20.
      for (int col = 0; col < x; ++col) strip[size_t(y) * bytesPerLine + col / 8] |= uint8_t(0x80 >> (col % 8));
    }
    font.height = uint8_t(height);
    font.ascent = uint8_t(height);
    font.bytesPerLine = uint16_t(bytesPerLine);
    font.first = uint16_t(first);
    font.last = uint16_t(last);
    font.offsets = offsets.data();
    font.strip = strip.data();
  }
};

// Singles 0x20..0xFE: 'A' 3 wide, 0xB1 (a katakana byte) 2, bytes 0x80..0xFF
// other than 0xB1 have no glyph, the rest 1. Katakana record: 5 wide.
// Double-byte record 0x8100..0x82FF: 7 wide.
int SingleWidth(int c) { return c == 'A' ? 3 : c == 0xB1 ? 2 : c >= 0x80 ? 0 : 1; }
// Differs from the 2 that the single-byte record gives 0xB1, so the width shows which record was
// used.
int KatakanaWidth(int) { return 5; }
int DoubleWidth(int) { return 7; }

class DisplayTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    singles.font.next = &katakana.font;
    katakana.font.next = &doubles.font;
    SetDoubleByteTextProvider(&Japanese);
    g_japanese = false;
    d.FillRect(d.ScreenRect(), kColorWhite);
  }
  void TearDown() override { SetDoubleByteTextProvider(nullptr); }

  // Counts black only, so a yellow cell background does not count as ink.
  int Inked(const GuiRect& area) const {
    int n = 0;
    for (int y = area.top; y <= area.bottom; ++y) {
      for (int x = area.left; x <= area.right; ++x) n += d.GetPixel(x, y) == kColorBlack;
    }
    return n;
  }
  // The columns of row y drawn black, from x 0 on.
  int InkedColumns(int y) const { return Inked(GuiRect(0, y, kScreenWidth - 1, y)); }

  TestRecord singles{0x20, 0xFE, 4, &SingleWidth};
  TestRecord katakana{0xA1, 0xDF, 4, &KatakanaWidth};
  TestRecord doubles{0x8100, 0x82FF, 4, &DoubleWidth};
  GuiDisplay d;
  const GuiBrush ink{kColorBlack, kColorYellow, 0};
};

TEST_F(DisplayTextTest, WidthJoinsLeadAndTrailOnlyInJapanese) {
  const char text[] = "A\x82\xA0";
  EXPECT_EQ(d.TextWidth(text, &singles.font), 3) << "single-byte: 0x82 and 0xA0 have no glyph";
  g_japanese = true;
  EXPECT_EQ(d.TextWidth(text, &singles.font), 3 + 7);
  // The count is in bytes, not characters: 3 covers the A and both bytes of the pair.
  EXPECT_EQ(d.TextWidth(text, &singles.font, 3), 10);
  EXPECT_EQ(d.TextWidth(text, &singles.font, 2), 3) << "a lead byte alone is not half a character";
}

TEST_F(DisplayTextTest, LeadFollowedByLowByteIsTwoSingles) {
  g_japanese = true;
  // 0x3E is too low for a second byte, so the two are measured alone: 0x81 has no glyph and 0x3E
  // is 1 wide. 0x3F is accepted and gives the 7 of a double-byte glyph.
  EXPECT_EQ(d.TextWidth("\x81\x3E", &singles.font), 0 + 1);
  EXPECT_EQ(d.TextWidth("\x81\x3F", &singles.font), 7);
  EXPECT_EQ(IsDoubleByteAt("\x81\x3E"), 0);
  EXPECT_EQ(IsDoubleByteAt("\x81\x3F"), 1);
  // The terminating zero does not count as a second byte.
  EXPECT_EQ(IsDoubleByteAt("\x81"), 0);
  g_japanese = false;
  EXPECT_EQ(IsDoubleByteAt("\x81\x3F"), 0);
}

TEST_F(DisplayTextTest, HalfWidthKatakanaTakeTheSecondFontOfTheChain) {
  EXPECT_EQ(d.TextWidth("\xB1", &singles.font), 2);
  g_japanese = true;
  EXPECT_EQ(d.TextWidth("\xB1", &singles.font), 5);
  d.DrawText(0, 0, "\xB1\xB1", ink, &singles.font);
  EXPECT_EQ(InkedColumns(0), 10);
}

TEST_F(DisplayTextTest, CodeNoFontCoversIsNeitherDrawnNorMeasured) {
  // 0x10 lies below every record; 0x8340 beyond the double-byte record.
  EXPECT_EQ(d.TextWidth("A\x10" "A", &singles.font), 6);
  // The literal is in two parts because the A would otherwise be read as another digit of the hex
  // escape.
  d.DrawText(0, 0, "A\x10" "A", ink, &singles.font);
  EXPECT_EQ(InkedColumns(0), 6);
  EXPECT_EQ(d.GetPixel(5, 0), kColorBlack) << "the pen did not advance over the uncovered code";
  g_japanese = true;
  // The bytes still pair up as 0x8340, but no record has that code, so just the 3 of the A remain.
  EXPECT_EQ(d.TextWidth("\x83\x40" "A", &singles.font), 3);
}

TEST_F(DisplayTextTest, ShiftJisTextIsNeverCutInsideACharacter) {
  g_japanese = true;
  const char text[] = "\x82\xA0\x82\xA2\x82\xA4";
  for (int count = 0; count <= 6; ++count) {
    // An odd count ends on a lead byte, which adds nothing: 5 bytes give two characters, 14
    // columns.
    EXPECT_EQ(d.TextWidth(text, &singles.font, count), 7 * (count / 2)) << count;
    // Wipes the previous round's ink, which would otherwise add to the count.
    d.FillRect(d.ScreenRect(), kColorWhite);
    d.DrawText(0, 0, text, ink, &singles.font, count);
    EXPECT_EQ(InkedColumns(0), 7 * (count / 2)) << count;
  }
  // A single byte in front shifts every later pair, and they still pair up.
  EXPECT_EQ(d.TextWidth("A\x82\xA0\x82\xA2", &singles.font), 3 + 14);
}

TEST_F(DisplayTextTest, DrawingStopsAtTheClipsRightEdgeAndCutsTheLastGlyph) {
  // Ten columns stay visible: three glyphs of 3 fill nine, and the fourth shows one.
  d.SetClip(GuiRect(0, 0, 9, 319));
  d.DrawText(0, 0, "AAAAAAAA", ink, &singles.font);
  EXPECT_EQ(InkedColumns(0), 10) << "three whole glyphs and a third of the fourth";
  EXPECT_EQ(Inked(GuiRect(10, 0, 239, 3)), 0);
  d.SetClip(d.ScreenRect());
  d.DrawText(-2, 10, "AA", ink, &singles.font);  // starts left of the screen
  // Six columns starting at -2 end at 3, which leaves columns 0 to 3.
  EXPECT_EQ(InkedColumns(10), 4);
}

TEST_F(DisplayTextTest, FillFlagPaintsTheCellBackground) {
  TestRecord hollow{0x20, 0x7E, 4, &SingleWidth};
  // Assigning the same size keeps the vector's storage, so font.strip stays valid.
  hollow.strip.assign(hollow.strip.size(), 0);  // glyphs without ink
  d.DrawText(0, 0, "AA", GuiBrush{kColorBlack, kColorYellow, kBrushFill}, &hollow.font);
  // Two cells of 3 by 4 reach from (0, 0) to (5, 3); this is their last pixel.
  EXPECT_EQ(d.GetPixel(5, 3), kColorYellow);
  EXPECT_EQ(d.GetPixel(6, 0), kColorWhite);
  EXPECT_EQ(d.GetPixel(5, 4), kColorWhite) << "below the font height";
  d.DrawText(0, 10, "AA", ink, &hollow.font);
  EXPECT_EQ(d.GetPixel(1, 10), kColorWhite) << "no background without the fill flag";
}

TEST_F(DisplayTextTest, TextHeightAndNullArguments) {
  EXPECT_EQ(d.TextHeight(&singles.font), 4);
  EXPECT_EQ(d.TextHeight(nullptr), 0);
  EXPECT_EQ(d.TextWidth(nullptr, &singles.font), 0);
  EXPECT_EQ(d.TextWidth("A", nullptr), 0);
  d.DrawText(0, 0, nullptr, ink, &singles.font);
  d.DrawText(0, 0, "A", ink, nullptr);
  EXPECT_EQ(InkedColumns(0), 0);
}

TEST_F(DisplayTextTest, MalformedRecordDrawsNothing) {
  // A spans 0 to 5 and C spans 3 to 8, 5 columns each, while B would run from 5 back to 3.
  std::vector<uint16_t> backwards = {0, 5, 3, 8};
  GuiFont f = singles.font;
  f.first = 'A';
  f.last = 'C';
  f.offsets = backwards.data();
  EXPECT_FALSE(IsFontRecordSound(f));
  EXPECT_EQ(d.TextWidth("ABC", &f), 5 + 5) << "B runs backwards and is skipped";
  // The strip has 14 bytes a row, 112 columns, so a glyph ending at column 60000 would read far
  // beyond it.
  std::vector<uint16_t> pastStrip = {0, 60000};
  f.last = 'A';
  f.offsets = pastStrip.data();
  d.DrawText(0, 0, "A", ink, &f);
  EXPECT_EQ(InkedColumns(0), 0);
  EXPECT_TRUE(IsFontRecordSound(singles.font));
}

TEST_F(DisplayTextTest, TypeTwoFontsHaveNoDoubleByteHandling) {
  g_japanese = true;
  // The copy shares the glyph data and the rest of the chain, so the type alone makes the
  // difference.
  GuiFont f = singles.font;
  f.type = 2;
  EXPECT_EQ(d.TextWidth("A\x82\xA0", &f), 3);
}

}  // namespace
