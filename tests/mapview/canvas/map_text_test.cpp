// Map text: glyph pixels against the kit's own drawing of the same text in
// the same font, the halo, vertical text, the text box, cutting and
// refusal at the surface edges, and double-byte pairs.
#include <gtest/gtest.h>

#include <cstring>

#include "mapview/canvas/map_text.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/text/text_codec.h"
#include "tests/mapview/canvas_fixture.h"
#include "tests/support/block_font.h"

namespace ostrel::map_text_test {
namespace {

using testing::BlockFont;
using testing::CanvasTest;

constexpr int kText = 3;   // black
constexpr int kPaper = 4;  // blue: neither the text nor the halo colour

class MapTextTest : public CanvasTest {
 protected:
  // Paints the whole canvas, not just the screen surface, so that tests can also detect text
  // pixels that stray into neighbouring surfaces.
  void SetUp() override {
    CanvasTest::SetUp();
    Paint(0, 0, 511, 1023, kPaper);
    SetCurrentSurface(kSurfaceScreen);
  }
  void TearDown() override {
    // The double-byte test leaves its provider installed, so it must be removed here or later
    // tests would read bytes in pairs.
    gui::SetDoubleByteTextProvider(nullptr);
    CanvasTest::TearDown();
  }
  static void Style(const MapFont* font, uint8_t transparent, int32_t direction = 0) {
    TextStyle style;
    style.font = font;
    style.color = kText;
    style.transparent = transparent;
    SetTextStyle(style);
    // SetTextStyle turns the halo on for transparent 0; the same value is passed again here,
    // because this call sets the halo along with the direction and would otherwise undo it.
    SetTextLayout(transparent == 0 ? 1 : 0, direction, 0);
  }
  // The kit's drawing of the text at (x, y) into a screen-sized bitmap.
  static gui::GuiBitmap KitText(const char* text, const gui::GuiFont* font, int x, int y) {
    gui::GuiDisplay kit;
    gui::GuiBitmap bitmap(gui::kScreenWidth, gui::kScreenHeight, gui::kColorWhite);
    kit.SetDrawTarget(&bitmap);
    kit.DrawText(x, y, text, gui::GuiBrush{gui::kColorBlack, gui::kColorWhite, 0}, font);
    // The display was given a pointer to the local bitmap, so it is detached before the function
    // returns.
    kit.SetDrawTarget(nullptr);
    return bitmap;
  }
  // Surface 1 pixel (x, y).
  static gdi::Pixel Screen(int x, int y) { return At(240 + x, 384 + y); }
};

TEST_F(MapTextTest, GlyphPixelsEqualTheKitsDrawingOfTheSameText) {
  // \xE9 lies above the ASCII range, so the comparison covers such a character as well. The space
  // after it ends the hex escape.
  const char* text = "Map 123 Ag\xE9 Wy";
  for (gui::BuiltInFontId id : {gui::BuiltInFontId::kB11Arial, gui::BuiltInFontId::kArial11}) {
    const gui::GuiFont* font = gui::BuiltInFont(id);
    Paint(0, 0, 511, 1023, kPaper);
    Style(font, 1);
    ASSERT_EQ(SetTextPosition({5, 7}), 1);
    ASSERT_EQ(DrawMapText(text, int(std::strlen(text))), 1);
    const gui::GuiBitmap kit = KitText(text, font, 5, 7);
    int set = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 239; ++x) {
        const bool kitSet = kit.pixels[size_t(y) * gui::kScreenWidth + size_t(x)] == gui::kColorBlack;
        // Checked in both directions: a pixel missing from the map text fails, and so does one the
        // kit did not set.
        EXPECT_EQ(Screen(x, y) == Logical(kText), kitSet) << x << "," << y;
        set += kitSet;
      }
    }
    // Two blank drawings would agree everywhere, so a minimum number of set pixels is required.
    EXPECT_GT(set, 100);
  }
}

TEST_F(MapTextTest, HaloSitsOnePixelRightAndDownInColourZero) {
  BlockFont font(32, 126, 4, 6);
  Style(font.Get(), 0);
  SetTextPosition({10, 10});
  ASSERT_EQ(DrawMapText("A", 1), 1);
  // The range goes a pixel or more beyond the glyph and its halo, so that stray pixels around them
  // are caught.
  for (int y = 9; y <= 17; ++y) {
    for (int x = 9; x <= 15; ++x) {
      // The 4 by 6 glyph covers x 10..13 and y 10..15, and the halo is the same block moved by (1,
      // 1) with the text on top. So (13, 15) is text, (14, 16) is halo and (14, 10) is still
      // paper.
      const bool text = x >= 10 && x <= 13 && y >= 10 && y <= 15;
      const bool halo = !text && x >= 11 && x <= 14 && y >= 11 && y <= 16;
      const gdi::Pixel want = text ? Logical(kText) : halo ? Logical(0) : Logical(kPaper);
      EXPECT_EQ(Screen(x, y), want) << x << "," << y;
    }
  }
  Paint(0, 0, 511, 1023, kPaper);
  SetForegroundColor(0);  // white text with a halo is drawn black
  SetTextPosition({10, 10});
  DrawMapText("A", 1);
  EXPECT_EQ(Screen(10, 10), Logical(3));
}

TEST_F(MapTextTest, VerticalTextReadsUpwardFromThePosition) {
  const gui::GuiFont* font = gui::BuiltInFont(gui::BuiltInFontId::kB11Arial);
  const char* text = "Lake 7";
  Style(font, 1, 1);
  ASSERT_EQ(SetTextPosition({20, 200}), 1);
  ASSERT_EQ(DrawMapText(text, 6), 1);
  // Drawn at the origin, so that columns and rows of this bitmap are directly the glyph columns
  // and rows of the mapping below.
  const gui::GuiBitmap kit = KitText(text, font, 0, 0);
  const int width = MeasureTextWidth(text, 6);
  for (int row = 0; row < font->height; ++row) {
    for (int col = 0; col < width; ++col) {
      // For example, column 5 of row 2 is expected at screen (22, 195): rows of the glyph run to
      // the right and its columns run upward.
      const bool kitSet = kit.pixels[size_t(row) * gui::kScreenWidth + size_t(col)] == gui::kColorBlack;
      // Glyph column c, row r lands at (x + r, y - c): a quarter turn counter-clockwise.
      EXPECT_EQ(Screen(20 + row, 200 - col) == Logical(kText), kitSet) << col << "," << row;
    }
  }
}

TEST_F(MapTextTest, BoxModesFillBehindTheText) {
  BlockFont font(32, 126, 4, 6);
  Style(font.Get(), 1);
  SetBackgroundColor(5);
  // The box mode has to be set after Style(), because SetTextStyle resets it to 0.
  SetTextLayout(0, 0, 1);
  SetTextPosition({30, 30});
  ASSERT_EQ(DrawMapText("AB", 2), 1);
  // Two 4-pixel glyphs span 8 columns and the box has 9, x 30..38, by 6 rows. Text pixels replace
  // box pixels, so the two counts are added to reach 54.
  EXPECT_EQ(Count(Logical(5), 240 + 30, 384 + 30, 240 + 38, 384 + 35) + Count(Logical(kText), 270, 414, 278, 419),
            9 * 6)
      << "the box spans the text and one column more";
  TextStyle inverse;
  GetTextStyle(inverse);
  inverse.inverse = 1;
  inverse.transparent = 1;
  SetTextStyle(inverse);
  // With the box off, colour 5 at (100, 30) can come from the glyph itself but not from a fill
  // behind it.
  SetTextLayout(0, 0, 0);
  SetTextPosition({100, 30});
  DrawMapText("A", 1);
  EXPECT_EQ(Screen(100, 30), Logical(5)) << "inverse text takes the background colour";
}

TEST_F(MapTextTest, TextIsRefusedOrCutAtTheSurfaceEdges) {
  BlockFont font(32, 126, 8, 10);
  Style(font.Get(), 1);
  // The font is 10 high, so text starting at row 311 would need row 320, one past the last. The
  // whole text is refused rather than cut.
  SetTextPosition({10, 311});
  EXPECT_EQ(DrawMapText("AB", 2), 0) << "would leave the bottom";
  SetTextPosition({10, 300});
  EXPECT_EQ(DrawMapText("AB", 0), 0) << "n is 0";
  // 0x10000 has 16 zero low bits and so counts as a length of 0.
  EXPECT_EQ(DrawMapText("AB", 0x10000), 0) << "n is taken as 16 bits";
  EXPECT_EQ(Count(Logical(kText), 0, 0, 511, 1023), 0);

  SetTextPosition({230, 100});
  EXPECT_EQ(DrawMapText("ABC", 3), 1);
  // Ten columns fit, x 230..239: the 8 of the first glyph and 2 of the second, by 10 rows, make
  // 100 pixels. Text cut on the right still returns 1.
  EXPECT_EQ(Count(Logical(kText), 240 + 230, 384 + 100, 240 + 239, 384 + 109), 100);
  EXPECT_EQ(Count(Logical(kText), 480, 384, 511, 703), 0) << "cut at the right edge";

  Paint(0, 0, 511, 1023, kPaper);
  Style(font.Get(), 1, 1);
  // In vertical text the font height extends to the right, so x 235 would need columns up to 244.
  // This edge refuses the text, as the bottom does for horizontal text.
  SetTextPosition({235, 100});
  EXPECT_EQ(DrawMapText("A", 1), 0) << "vertical text would leave the right";
  SetTextPosition({100, 12});
  EXPECT_EQ(DrawMapText("ABC", 3), 1);
  // Text running up from row 12 has 13 rows left, 12 down to 0, out of the 24 it needs: 13 * 10 =
  // 130 pixels.
  EXPECT_EQ(Count(Logical(kText), 240 + 100, 384 + 0, 240 + 109, 384 + 12), 130) << "cut at the top";
  // The canvas rows above the screen surface belong to something else, and the cut text must not
  // reach them.
  EXPECT_EQ(Count(Logical(kText), 240, 0, 479, 383), 0);
}

TEST_F(MapTextTest, OnlyTheFirstNBytesAreDrawn) {
  BlockFont font(32, 126, 4, 6);
  Style(font.Get(), 1);
  SetTextPosition({10, 10});
  ASSERT_EQ(DrawMapText("ABC", 2), 1);
  // Counts over the whole screen surface, so a stray column of the third glyph would raise the
  // total above 48.
  EXPECT_EQ(Count(Logical(kText), 240, 384, 479, 703), 2 * 4 * 6) << "no column of the third character";
}

TEST_F(MapTextTest, DoubleBytePairsAreOneCharacter) {
  BlockFont ascii(32, 126, 4, 8);
  // The glyphs are twice as wide as the ASCII ones, so one pair covers as much as two single
  // characters, 8 * 8 = 64 pixels.
  BlockFont kanji(0x8140, 0x84BE, 8, 8);
  ascii.ChainTo(kanji);
  Style(ascii.Get(), 1);
  gui::SetDoubleByteTextProvider([] { return true; });
  SetTextPosition({0, 0});
  ASSERT_EQ(DrawMapText("\x82\xA0", 2), 1);
  EXPECT_EQ(Count(Logical(kText), 240, 384, 479, 400), 64) << "one 8-pixel glyph";
  Paint(0, 0, 511, 1023, kPaper);
  // 0x20 cannot complete a pair, so 0x82 stands alone and adds nothing. The space counts because
  // this font draws it as a solid block too: with the exclamation mark that is 2 * 4 * 8 = 64.
  ASSERT_EQ(DrawMapText("\x82\x20!", 3), 1);
  EXPECT_EQ(Count(Logical(kText), 240, 384, 479, 400), 64) << "two codes: 0x82 has no glyph, then two 4-pixel ones";
}

}  // namespace
}  // namespace ostrel::map_text_test
