// The kit display: brackets and generation, clip, invalidation, and the
// drawing primitives checked pixel by pixel.
#include <gtest/gtest.h>

#include "platform/gui/core/display.h"
#include "tests/support/maths_constants.h"

namespace {

using namespace ostrel::gui;

// Draws into a fresh GuiDisplay for each test and reads the result back, either as palette indices
// through GetPixel or as raw colours from the surface. The screen starts out white, so counting a
// colour's pixels shows both that a shape was drawn and that nothing spilled elsewhere. Clip, draw
// nesting, invalid area and draw target are state inside the display, and a test that changes one
// relies on the later calls seeing it. The widget clip function is shared by all displays and has
// to be put back.
class DisplayTest : public ::testing::Test {
 protected:
  // This fill is itself drawing outside a bracket, so the generation has already moved when a test
  // starts; tests compare against a value they read first.
  void SetUp() override { d.FillRect(d.ScreenRect(), kColorWhite); }

  // Both edges belong to the area: (10, 10, 19, 19) covers 10 by 10 = 100 pixels. An empty
  // rectangle counts 0.
  int Count(GuiColor c, const GuiRect& area = GuiRect(0, 0, kScreenWidth - 1, kScreenHeight - 1)) const {
    int n = 0;
    for (int y = area.top; y <= area.bottom; ++y) {
      for (int x = area.left; x <= area.right; ++x) n += d.GetPixel(x, y) == c;
    }
    return n;
  }
  // Reads the surface row by row without a range check, so x and y must lie on the screen.
  uint32_t Rgb(int x, int y) const { return d.Surface()[y * kScreenWidth + x]; }

  GuiDisplay d;
};

TEST_F(DisplayTest, PaletteIsTheKitsSixteenColours) {
  const uint32_t expected[kPaletteSize] = {0xFFFFFF, 0x696969, 0x7F7F7F, 0x000000, 0x0000FF, 0x008000,
                                           0x00FFFF, 0xFF0000, 0xFFFF00, 0xF0F0C0, 0xC0E0C0, 0xA0E0F0,
                                           0xFFA500, 0xC00000, 0x4682B4, 0xFF00FF};
  for (int i = 0; i < kPaletteSize; ++i) {
    EXPECT_EQ(kGuiPalette[i], expected[i]) << i;
    d.PutPixel(i, 0, GuiColor(i));
    EXPECT_EQ(Rgb(i, 0), expected[i]);
    EXPECT_EQ(d.GetPixel(i, 0), i);
  }
  d.MutableSurface()[0] = 0x0A0A0A;  // a blitted colour outside the palette
  EXPECT_EQ(d.GetPixel(0, 0), kColorBlack) << "the nearest palette colour";
  // Differs from orange, 0xFFA500, by 7 in red and 5 in green, closer than to the other palette
  // entries.
  d.MutableSurface()[0] = 0xF8A000;
  EXPECT_EQ(d.GetPixel(0, 0), kColorOrange);
}

TEST_F(DisplayTest, GenerationAdvancesWhenTheOutermostBracketEndsWithChanges) {
  const uint64_t g0 = d.Generation();
  d.BeginUpdate();
  d.BeginDraw();
  d.BeginDraw();
  // The open update is not part of the draw nesting: three brackets are open here, two of them
  // draw brackets.
  EXPECT_EQ(d.DrawNesting(), 2);
  d.PutPixel(1, 1, kColorRed);
  d.EndDraw();
  d.EndDraw();
  EXPECT_EQ(d.Generation(), g0) << "an open update holds the change back";
  d.EndUpdate();
  EXPECT_EQ(d.Generation(), g0 + 1);
  d.BeginDraw();
  d.EndDraw();
  EXPECT_EQ(d.Generation(), g0 + 1) << "a bracket without drawing changes nothing";
  d.PutPixel(2, 2, kColorRed);
  EXPECT_EQ(d.Generation(), g0 + 2) << "drawing outside any bracket counts at once";
  d.BeginDraw();
  d.MutableSurface()[5] = 0x123456;
  d.MarkChanged();
  d.EndDraw();
  EXPECT_EQ(d.Generation(), g0 + 3) << "a blit straight into the surface counts when marked";
}

TEST_F(DisplayTest, BracketsRestoreTheClipAndUnwind) {
  d.BeginDraw(GuiRect(10, 10, 50, 50));
  // The new clip is cut to the screen but not to the enclosing bracket: left becomes 0 although
  // the outer clip starts at 10, and bottom 400 becomes 319.
  d.BeginDraw(GuiRect(-100, 20, 30, 400));
  EXPECT_EQ(d.GetClip(), GuiRect(0, 20, 30, 319));
  d.EndDraw();
  EXPECT_EQ(d.GetClip(), GuiRect(10, 10, 50, 50));
  d.BeginDraw(nullptr);
  EXPECT_EQ(d.GetClip(), d.ScreenRect());
  // Two brackets are open here, the outer one and the null one; a single call closes both and
  // gives back the full screen.
  d.UnwindDrawNesting();
  EXPECT_EQ(d.DrawNesting(), 0);
  EXPECT_EQ(d.GetClip(), d.ScreenRect());
  d.EndDraw();  // unbalanced: ignored
  EXPECT_EQ(d.DrawNesting(), 0);
}

TEST_F(DisplayTest, BeginDrawOfAWidgetAsksTheWidgetClipFunction) {
  // The function is static state of GuiDisplay and outlives this test's display, so it must be
  // reset below.
  GuiDisplay::SetWidgetClipFunction([](const GuiWidget*) { return GuiRect(5, 6, 7, 8); });
  // The lambda ignores its argument and the display has no function to call after the reset, so
  // the address need not belong to a real widget.
  const auto* widget = reinterpret_cast<const GuiWidget*>(&d);  // only passed through
  d.BeginDraw(widget);
  EXPECT_EQ(d.GetClip(), GuiRect(5, 6, 7, 8));
  d.EndDraw();
  GuiDisplay::SetWidgetClipFunction(nullptr);
  d.BeginDraw(widget);
  EXPECT_EQ(d.GetClip(), d.ScreenRect());
  d.EndDraw();
}

TEST_F(DisplayTest, InvalidationCollectsTheUnionOfVisibleAreas) {
  d.Invalidate(GuiRect(10, 10, 20, 20));
  d.Invalidate(GuiRect(100, 5, 300, 15));
  d.Invalidate(GuiRect(-50, -50, -1, -1));  // off screen: ignored
  EXPECT_EQ(d.InvalidationCount(), 2u);
  // The second area is first cut at column 239. The union then takes left 10 and bottom 20 from
  // the first area, top 5 and right 239 from the second.
  EXPECT_EQ(d.PendingInvalid(), GuiRect(10, 5, 239, 20));
  EXPECT_EQ(d.TakeInvalid(), GuiRect(10, 5, 239, 20));
  EXPECT_TRUE(d.TakeInvalid().IsEmpty());
}

TEST_F(DisplayTest, PrimitivesStayInsideTheClip) {
  d.SetClip(GuiRect(50, 50, 59, 59));
  d.FillRect(GuiRect(0, 0, 239, 319), kColorRed);
  d.Line(0, 0, 239, 319, kColorRed, 4);
  // Radius 100 covers the whole 10 by 10 clip. Equal counts for the screen and for the clip below
  // mean no red pixel lies outside it.
  d.Circle(55, 55, 100, GuiBrush{kColorRed, kColorRed, kBrushFill});
  EXPECT_EQ(Count(kColorRed), 100);
  EXPECT_EQ(Count(kColorRed, GuiRect(50, 50, 59, 59)), 100);
}

TEST_F(DisplayTest, LineFromFarOffScreenIsClippedAndDrawn) {
  // The segment enters the screen at the left edge near y = 107.
  d.Line(-313, 225, 239, 48, kColorBlue, 1);
  EXPECT_EQ(d.GetPixel(239, 48), kColorBlue);
  // Holds a row, not a column: the first blue pixel in column 0 from the top, or -1 if there is
  // none.
  int leftmost = -1;
  for (int y = 0; y < kScreenHeight && leftmost < 0; ++y) {
    if (d.GetPixel(0, y) == kColorBlue) leftmost = y;
  }
  // The line climbs 177 rows over 552 columns. Column 0 is 313 columns in, so it has climbed 313 *
  // 177 / 552 = 100 rows and is at y = 125, give or take one.
  EXPECT_NEAR(leftmost, 225 - 313 * 177 / 552, 1);
  EXPECT_EQ(Count(kColorBlue), 240);  // one pixel per column of a flat line
  d.Line(-2000000000, -5, 2000000000, -5, kColorRed, 3);  // wholly above the screen
  // The ends lie 4000000000 apart, more than a 32-bit int holds. The 240 red pixels are this
  // line's one per column; the line above the screen adds none.
  d.Line(-2000000000, 300, 2000000000, 300, kColorRed, 1);
  EXPECT_EQ(Count(kColorRed), 240);
}

TEST_F(DisplayTest, LineWidthAndPattern) {
  // The pattern has one bit per pixel, highest bit first: 0xF0 gives four black pixels, then four
  // left white. Columns 10 to 41 use all 32 bits once.
  d.Line(10, 100, 41, 100, kColorBlack, 1, 0xF0F0F0F0);
  for (int x = 10; x <= 41; ++x) EXPECT_EQ(d.GetPixel(x, 100), ((x - 10) / 4) % 2 == 0 ? kColorBlack : kColorWhite) << x;
  // 0x6 is 0110, so half of the 32 pixels are drawn and the first one stays white.
  d.Line(10, 200, 41, 200, kColorBlack, 1, 0x66666666);
  EXPECT_EQ(Count(kColorBlack, GuiRect(10, 200, 41, 200)), 16);
  EXPECT_EQ(d.GetPixel(10, 200), kColorWhite);
  EXPECT_EQ(d.GetPixel(11, 200), kColorBlack);
  d.Line(100, 10, 100, 50, kColorRed, 3);  // vertical, three pixels wide
  EXPECT_EQ(Count(kColorRed, GuiRect(98, 30, 102, 30)), 3);
  // A clipped patterned line keeps the phase of its true start.
  d.SetClip(GuiRect(14, 150, 239, 150));
  // Column 14 is the fifth pixel of the line and takes the fifth bit, which is clear. Restarting
  // the pattern at the clip edge would make it black.
  d.Line(10, 150, 41, 150, kColorBlack, 1, 0xF0F0F0F0);
  for (int x = 14; x <= 41; ++x) EXPECT_EQ(d.GetPixel(x, 150), ((x - 10) / 4) % 2 == 0 ? kColorBlack : kColorWhite) << x;
}

TEST_F(DisplayTest, HugeWidthsAreBounded) {
  d.Line(0, 10, 239, 10, kColorRed, 1 << 30);
  // The width reaches far beyond the screen on both sides of y = 10, so rows 0 to 10 are fully
  // red: 11 rows of 240.
  EXPECT_EQ(Count(kColorRed, GuiRect(0, 0, 239, 10)), 240 * 11);
  // Outline and fill share a colour, so the count holds however much of the rectangle the outline
  // takes up.
  d.Rectangle(GuiRect(0, 0, 239, 319), GuiBrush{kColorBlue, kColorBlue, kBrushFill}, 1 << 30);
  EXPECT_EQ(Count(kColorBlue), kScreenWidth * kScreenHeight);
  const uint8_t bits[1] = {0xFF};
  d.MonoBitmap(0, 0, 8, 1, 1 << 29, bits, kColorRed);  // a row length that overflows int when counted in bits
}

TEST_F(DisplayTest, RectangleWithBrushOutlineAndFill) {
  // Two pixels off each side of a 10 by 10 box leave a 6 by 6 inside: 36 yellow and 64 black.
  d.Rectangle(GuiRect(10, 10, 19, 19), GuiBrush{kColorBlack, kColorYellow, kBrushFill}, 2);
  EXPECT_EQ(Count(kColorBlack), 100 - 36);
  EXPECT_EQ(Count(kColorYellow), 36);
  d.Rectangle(GuiRect(30, 30, 39, 39), GuiBrush{kColorBlue, kColorYellow, 0}, 1);
  EXPECT_EQ(Count(kColorBlue), 36);
  EXPECT_EQ(d.GetPixel(35, 35), kColorWhite) << "no fill without the fill flag";
}

TEST_F(DisplayTest, CircleFilledAndOutlined) {
  d.Circle(120, 160, 10, GuiBrush{kColorBlack, kColorYellow, kBrushFill}, 1);
  EXPECT_EQ(d.GetPixel(120, 160), kColorYellow);
  EXPECT_EQ(d.GetPixel(130, 160), kColorBlack);
  EXPECT_EQ(d.GetPixel(120, 150), kColorBlack);
  EXPECT_EQ(d.GetPixel(131, 160), kColorWhite);
  // This point is 8 right and 8 down from the centre: 64 + 64 = 128, more than the squared radius
  // 100.
  EXPECT_EQ(d.GetPixel(128, 168), kColorWhite) << "corner of the box is outside";
  const int area = Count(kColorBlack) + Count(kColorYellow);
  // Radius 10 spans 21 pixels, 110 to 130, so the covered area is nearer to a circle of radius
  // 10.5, about 346 pixels.
  EXPECT_NEAR(area, ostrel::testing::kPi * 10.5 * 10.5, 25);
  // Every row of the outline is connected: no row without outline pixels.
  for (int y = 150; y <= 170; ++y) EXPECT_GT(Count(kColorBlack, GuiRect(100, y, 140, y)), 0) << y;
}

TEST_F(DisplayTest, PolygonFillsItsInside) {
  const GuiPoint square[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  // Width 0 draws no outline. The fill leaves out one edge in each direction, giving 20 by 20 =
  // 400 pixels rather than 21 by 21.
  d.Polygon(square, 4, GuiBrush{kColorRed, kColorGreen, kBrushFill}, 0);
  EXPECT_EQ(Count(kColorGreen), 400);
  const GuiPoint triangle[] = {{100, 100}, {140, 100}, {100, 140}};
  // The slanted side runs where x + y = 240: (105, 105) sums to 210 and is inside, (135, 135) sums
  // to 270 and is outside.
  d.Polygon(triangle, 3, GuiBrush{kColorRed, kColorBlue, kBrushFill}, 1);
  EXPECT_EQ(d.GetPixel(105, 105), kColorBlue);
  EXPECT_EQ(d.GetPixel(135, 135), kColorWhite);
  EXPECT_EQ(d.GetPixel(100, 120), kColorRed);
  const GuiPoint farAway[] = {{-30000, -30000}, {30000, -30000}, {30000, 30000}, {-30000, 30000}};
  // All four edges lie far off the screen, so no outline shows and the fill must cover every
  // pixel.
  d.Polygon(farAway, 4, GuiBrush{kColorRed, kColorCyan, kBrushFill}, 1);
  EXPECT_EQ(Count(kColorCyan), kScreenWidth * kScreenHeight);
}

TEST_F(DisplayTest, Frame3DLightAndDarkEdgesSwapWhenSunk) {
  // On the white background of SetUp the light edge could not be told from an undrawn one.
  d.FillRect(d.ScreenRect(), kColorGray);
  d.Frame3D(GuiRect(10, 10, 30, 30), false);
  EXPECT_EQ(d.GetPixel(10, 20), kColorWhite);
  EXPECT_EQ(d.GetPixel(30, 20), kColorBlack);
  EXPECT_EQ(d.GetPixel(20, 20), kColorGray);
  d.Frame3D(GuiRect(50, 10, 70, 30), true);
  EXPECT_EQ(d.GetPixel(50, 20), kColorDarkGray);
  EXPECT_EQ(d.GetPixel(70, 20), kColorWhite);
}

TEST_F(DisplayTest, BitmapTransparencyAndInversion) {
  GuiBitmap bm(3, 2, kColorRed);
  bm.pixels[1] = kColorWhite;
  bm.transparent = kColorWhite;
  d.FillRect(d.ScreenRect(), kColorBlue);
  d.Bitmap(10, 10, bm);
  EXPECT_EQ(d.GetPixel(10, 10), kColorRed);
  EXPECT_EQ(d.GetPixel(11, 10), kColorBlue) << "transparent index leaves the screen";
  // Transparency is decided on the stored index before inverting: the white pixel still leaves
  // blue instead of turning black.
  d.Bitmap(20, 10, bm, true);
  EXPECT_EQ(Rgb(20, 10), 0x00FFFFu) << "inverted red";
  EXPECT_EQ(d.GetPixel(21, 10), kColorBlue);
  // Columns 238 and 239 fit and the third is cut off; both rows, 318 and 319, are visible.
  d.Bitmap(238, 318, bm);  // partly off screen
  EXPECT_EQ(d.GetPixel(238, 318), kColorRed);
  GuiBitmap broken(4, 4);
  broken.pixels.resize(3);  // too short: never drawn
  d.Bitmap(0, 0, broken);
  EXPECT_EQ(d.GetPixel(0, 0), kColorBlue);
}

TEST_F(DisplayTest, MonoBitmapSetBitsInColourAndInverted) {
  // The highest bit is the leftmost pixel: 0xA0 is 1010 0000, 0x40 is 0100 0000, and three columns
  // of each are used.
  const uint8_t bits[] = {0xA0, 0x40};  // rows: X.X / .X.
  d.MonoBitmap(5, 5, 3, 2, 1, bits, kColorBlack);
  EXPECT_EQ(Count(kColorBlack), 3);
  EXPECT_EQ(d.GetPixel(5, 5), kColorBlack);
  EXPECT_EQ(d.GetPixel(6, 6), kColorBlack);
  // Inverting draws the clear bits: 6 cells less 3 set ones leave 3.
  d.MonoBitmap(20, 5, 3, 2, 1, bits, kColorRed, true);
  EXPECT_EQ(Count(kColorRed), 3);
  EXPECT_EQ(d.GetPixel(21, 5), kColorRed);
  // Nine pixels need two bytes a row, but the row length given is one.
  d.MonoBitmap(20, 5, 9, 2, 1, bits, kColorRed);  // row shorter than the width: refused
  EXPECT_EQ(Count(kColorRed), 3);
}

TEST_F(DisplayTest, ScrollAreaMovesPixelsAndFillsTheGap) {
  d.PutPixel(10, 20, kColorRed);
  d.PutPixel(50, 50, kColorGreen);  // outside the area: untouched
  // Moving up by 5 takes row 20 to row 15 and empties rows 36 to 40, which get the fill colour.
  d.ScrollArea(GuiRect(0, 0, 40, 40), 0, -5, kColorYellow);
  EXPECT_EQ(d.GetPixel(10, 15), kColorRed);
  EXPECT_EQ(d.GetPixel(10, 20), kColorWhite);
  EXPECT_EQ(Count(kColorYellow), 41 * 5);
  EXPECT_EQ(Count(kColorYellow, GuiRect(0, 36, 40, 40)), 41 * 5);
  EXPECT_EQ(d.GetPixel(50, 50), kColorGreen);
  // The shift exceeds the width of 41, so nothing survives and the whole area is filled.
  d.ScrollArea(GuiRect(0, 0, 40, 40), 1000, 0, kColorCyan);
  EXPECT_EQ(Count(kColorCyan), 41 * 41);
}

TEST_F(DisplayTest, OffScreenBitmapTakesTheDrawingAndIsBlittedWithTransparency) {
  const GuiRect screenClip(0, 0, 100, 100);
  d.SetClip(screenClip);
  GuiBitmap label(20, 10, kColorWhite);
  label.transparent = kColorWhite;
  // The display keeps drawing into label until the target is reset, so label must stay alive until
  // then. The screen clip is set aside meanwhile.
  d.SetDrawTarget(&label);
  EXPECT_EQ(d.GetClip(), GuiRect(0, 0, 19, 9));
  d.FillRect(GuiRect(2, 2, 5, 5), kColorRed);
  d.Line(0, 9, 19, 9, kColorBlack);
  d.SetDrawTarget(nullptr);
  EXPECT_EQ(d.GetClip(), screenClip);
  EXPECT_EQ(Count(kColorRed), 0) << "the screen is not drawn while a bitmap is the target";
  // Bitmap pixels are stored row by row, 20 to a row: this is (3, 3), inside the red square.
  EXPECT_EQ(label.pixels[3 * 20 + 3], kColorRed);
  // The restored clip limits this fill to 0 to 100, which still covers the label's place at 50 to
  // 69 by 50 to 59.
  d.FillRect(d.ScreenRect(), kColorBlue);
  d.Bitmap(50, 50, label);
  EXPECT_EQ(Count(kColorRed), 16);
  EXPECT_EQ(Count(kColorBlack), 20);
  EXPECT_EQ(d.GetPixel(50, 50), kColorBlue);
}

}  // namespace
