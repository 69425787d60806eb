// The drawing state: colours into the request block, the text style rules,
// text measurement, the text position's surface test and the view aspect.
#include <gtest/gtest.h>

#include "mapview/canvas/graphics_request.h"
#include "mapview/screen/map_startup.h"
#include "platform/gui/text/text_codec.h"
#include "tests/mapview/canvas_fixture.h"
#include "tests/support/block_font.h"

namespace ostrel {
namespace {

using testing::BlockFont;
using testing::CanvasTest;

class DrawingStateTest : public CanvasTest {
 protected:
  // The double-byte provider is set through a free function, not held by the fixture, so it would
  // stay in force for later tests. Clearing it here covers a test that ends early too.
  void TearDown() override {
    gui::SetDoubleByteTextProvider(nullptr);
    CanvasTest::TearDown();
  }
};

TEST_F(DrawingStateTest, ForegroundColourGoesIntoTheRequestKeepingItsRasterMode) {
  // Colour 9 with raster mode 3 gives the request a known start. In the expected 0x53 the high
  // digit has gone from 9 to 5 and the low digit is still the raster mode 3.
  SetRequestColorMode(GetGraphicsRequest(), 9, 3);
  SetForegroundColor(5);
  EXPECT_EQ(GetGraphicsRequest().colorMode, 0x53);
  EXPECT_EQ(GetForegroundColor(), 5);
}

TEST_F(DrawingStateTest, TextStyleTakesHaloFromTheTransparentFlagAndDropsTheBoxMode) {
  BlockFont font(32, 126, 6, 10);
  TextStyle style;
  style.font = font.Get();
  // Box mode 4 and halo 0 contradict the values read back below, so the test can tell derived
  // fields from copied ones: transparent 0 turns the halo on, and the box mode is reset to 0.
  style.boxMode = 4;
  style.halo = 0;
  style.color = 7;
  style.transparent = 0;
  EXPECT_EQ(SetTextStyle(style), font.Get());
  TextStyle now;
  GetTextStyle(now);
  EXPECT_EQ(now.halo, 1);
  EXPECT_EQ(now.boxMode, 0);
  EXPECT_EQ(GetForegroundColor(), 7);

  // The opposite pair: the record asks for a halo, but transparent 1 wins and the halo reads back
  // as 0.
  style.transparent = 1;
  style.halo = 1;
  SetTextStyle(style);
  GetTextStyle(now);
  EXPECT_EQ(now.halo, 0);

  TextStyle noFont = style;
  noFont.font = nullptr;
  // Colour 2 differs from the current 7, so a refused record that was still partly applied would
  // show in the foreground colour.
  noFont.color = 2;
  EXPECT_EQ(SetTextStyle(noFont), nullptr);
  GetTextStyle(now);
  EXPECT_EQ(now.font, font.Get()) << "a record without a font changes nothing";
  EXPECT_EQ(GetForegroundColor(), 7);

  // The text colour and the foreground colour are kept in step; setting one here changes what both
  // getters return.
  SetMapTextColor(4);
  GetTextStyle(now);
  EXPECT_EQ(now.color, 4);
  EXPECT_EQ(GetForegroundColor(), 4);
  // The arguments are halo, direction and box mode. This is the way to turn a box on, since
  // SetTextStyle leaves the box mode at 0.
  SetTextLayout(0, 1, 3);
  GetTextStyle(now);
  EXPECT_EQ(now.halo, 0);
  EXPECT_EQ(now.direction, 1);
  EXPECT_EQ(now.boxMode, 3);
}

TEST_F(DrawingStateTest, MeasureTextWidthCountsUpToTheNulInTheCurrentFont) {
  BlockFont font(32, 126, 6, 10);
  EXPECT_EQ(MeasureTextWidth("AB", 2), 0) << "no font yet";
  SetTextFont(font.Get());
  // The limit of 5 is larger than the string, so the NUL ends the count: two glyphs of 6 make 12.
  // In "ABCDEF" below the limit of 3 ends it first, at 18.
  EXPECT_EQ(MeasureTextWidth("AB", 5), 12);
  EXPECT_EQ(MeasureTextWidth("", 8), 0);
  EXPECT_EQ(MeasureTextWidth("ABCDEF", 3), 18);
  // The literal is split because B is a hex digit and would otherwise be read as part of the \x01
  // escape. Code 1 lies below the font's first code, 32, so two glyphs of 6 remain.
  EXPECT_EQ(MeasureTextWidth("A\x01" "B", 3), 12) << "codes without a glyph add nothing";
  EXPECT_EQ(GetAverageCharWidth(), 6);
  EXPECT_EQ(GetAverageLowerCharWidth(), 6);
}

TEST_F(DrawingStateTest, DoubleBytePairsMeasureAsOneCharacter) {
  BlockFont ascii(32, 126, 5, 10);
  // The range contains 0x82A0, and the width of 10 against 5 for the other font lets the sums
  // below show which font supplied a glyph.
  BlockFont kanji(0x8140, 0x84BE, 10, 10);
  ascii.ChainTo(kanji);
  SetTextFont(ascii.Get());
  gui::SetDoubleByteTextProvider([] { return true; });
  EXPECT_EQ(MeasureTextWidth("\x82\xA0", 2), 10) << "0x82 0xA0 is one code";
  // 0x20 cannot complete a pair, so the bytes count as two codes: 0 for 0x82 plus 5 for the space.
  EXPECT_EQ(MeasureTextWidth("\x82\x20", 2), 5) << "0x82 has no glyph, the space has";
  gui::SetDoubleByteTextProvider(nullptr);
  EXPECT_EQ(MeasureTextWidth("\x82\xA0", 2), 0) << "single-byte text: neither byte has a glyph";
}

TEST_F(DrawingStateTest, TextPositionMustLieInsideTheCurrentSurface) {
  // Bounds are inclusive and belong to the surface: x 239 is the last column of the screen and 383
  // that of the map image, so (240, 0) is refused on one and accepted on the other.
  struct Case {
    uint8_t surface;
    SurfacePoint point;
    int result;
  } cases[] = {
      {kSurfaceScreen, {240, 0}, 0},    {kSurfaceMapImage, {240, 0}, 1},  {kSurfaceScreen, {239, 319}, 1},
      {kSurfaceScreen, {0, 320}, 0},    {kSurfaceMapImage, {383, 383}, 1}, {kSurfaceMapImage, {384, 0}, 0},
      {kSurfaceSprites, {-1, 5}, 0},    {kSurfaceCursorScreen, {0, 0}, 1},
  };
  for (const Case& c : cases) {
    SetCurrentSurface(c.surface);
    // Puts the position at a known point first, so that a refused call can be seen to leave it
    // unchanged.
    SetTextPosition({7, 7});
    EXPECT_EQ(SetTextPosition(c.point), c.result) << int(c.surface) << " " << c.point.x << "," << c.point.y;
    EXPECT_EQ(IsPointInSurface(c.point), c.result == 1);
    SurfacePoint now;
    GetTextPosition(now);
    const SurfacePoint expected = c.result ? c.point : SurfacePoint{7, 7};
    EXPECT_EQ(now, expected);
  }
}

TEST_F(DrawingStateTest, ViewAspectIsTheScreenSurfacesSides) {
  ViewAspect aspect;
  ComputeViewAspect(aspect);
  // The sides are the largest coordinates, not pixel counts: a surface of 240 by 320 pixels gives
  // 239 and 319, and both ratios are built from these.
  EXPECT_EQ(aspect.shortSide, 239);
  EXPECT_EQ(aspect.longSide, 319);
  EXPECT_DOUBLE_EQ(aspect.ratio, 239.0 / 319.0);
  EXPECT_DOUBLE_EQ(aspect.inverse, 319.0 / 239.0);
  EXPECT_EQ(aspect.words[2], 4096);
}

TEST_F(DrawingStateTest, StylesCopyInAndOut) {
  LineStyle line;
  line.width = 3;
  line.pattern = 0xF0F0;
  line.rasterMode = 3;
  SetLineStyle(line);
  // Reading into a second record shows that the values come from the drawing state and not from
  // the local that was passed in.
  LineStyle back;
  GetLineStyle(back);
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.pattern, 0xF0F0);
  FillStyle fill;
  fill.color = 9;
  SetFillStyle(fill);
  FillStyle fillBack;
  GetFillStyle(fillBack);
  EXPECT_EQ(fillBack.color, 9);
  SetLineStyleCode(4);
  SetAreaStyleCode(6);
  EXPECT_EQ(GetLineStyleCode(), 4);
  EXPECT_EQ(GetAreaStyleCode(), 6);
  // The styles and codes now differ from the defaults, so the values read below must come from
  // this reset: width back from 3 to 1, pattern from 0xF0F0 to solid 0xFFFF, fill colour from 9 to
  // 3, line code from 4 to 0.
  InitDrawingState();
  GetLineStyle(back);
  GetFillStyle(fillBack);
  EXPECT_EQ(back.width, 1);
  EXPECT_EQ(back.pattern, 0xFFFF);
  EXPECT_EQ(fillBack.mode, 2);
  EXPECT_EQ(fillBack.color, 3);
  EXPECT_EQ(GetLineStyleCode(), 0);
}

TEST_F(DrawingStateTest, MapEngineStartUpSetsTheColourMapAndTheDefaultMapTextFont) {
  // Replaces the fixture's canvas with a new one, so that the colour map and fonts checked below
  // are the work of InitMapEngine.
  GetMapCanvas().Destroy();
  GetMapCanvas().Create(&display_);
  InitMapEngine();
  EXPECT_TRUE(GetMapCanvas().IsInitialised());
  EXPECT_EQ(GetMapCanvas().ColorMapEntry(9), 13);
  TextStyle style;
  GetTextStyle(style);
  // Stops the test here on a null font, because the height check below dereferences it.
  ASSERT_NE(style.font, nullptr);
  EXPECT_EQ(style.font, DefaultMapTextFont());
  EXPECT_EQ(style.font->height, 13);
  ASSERT_NE(SecondMapTextFont(), nullptr);
  EXPECT_EQ(SecondMapTextFont()->height, 14);
  EXPECT_EQ(GetMapCanvas().PixelAt(100, 500), GetMapCanvas().LogicalPixel(0)) << "the screen surfaces are cleared";
}

}  // namespace
}  // namespace ostrel
