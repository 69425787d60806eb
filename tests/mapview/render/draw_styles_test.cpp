// The style drawers on the map image, judged by its colours: line styles
// by index (38 and -1 draw nothing), an area style's pairs (a pattern of 0
// ends the list), styled text whose alignment pushes it off the image, and
// where a text object's box puts its text by the alignment byte.
#include <gtest/gtest.h>

#include <vector>

#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_text.h"
#include "mapview/render/draw_objects.h"
#include "mapview/render/draw_styles.h"
#include "mapview/render/symbology.h"
#include "tests/mapview/render_fixture.h"

namespace ostrel {
namespace {

using testing::kBlack;
using testing::kBlue;
using testing::kCyan;
using testing::kGreen;
using testing::kRed;
using testing::kWhite;

class DrawStylesTest : public RenderFixture {
 protected:
  DrawStylesTest() {
    SetCurrentSurface(kSurfaceMapImage);
    FillSurface(kWhite);
  }
  static int NotWhite() { return 384 * 384 - Count(kWhite, 0, 0, 383, 383); }
};

TEST_F(DrawStylesTest, LineStylesByIndex) {
  DrawLineStyle(38, {{20, 50}, {200, 50}});
  DrawLineStyle(-1, {{20, 50}, {200, 50}});
  DrawLineStyle(0, {{20, 50}, {200, 50}});
  EXPECT_EQ(NotWhite(), 0);
  // Code 2: three strokes side by side, black, red, black.
  DrawLineStyle(2, {{20, 100}, {200, 100}});
  const int expected[] = {kWhite, kWhite, kWhite, kBlack, kRed, kBlack, kWhite, kWhite, kWhite};
  for (int y = 96; y <= 104; ++y) EXPECT_TRUE(Is(100, y, expected[y - 96])) << y;
}

TEST_F(DrawStylesTest, AreaStylePairsUpToTheFirstEmptyPattern) {
  const SurfacePoint square[] = {{100, 100}, {140, 100}, {140, 140}, {100, 140}, {100, 100}};
  const AreaStylePair pairs[] = {{0xFFFF, kCurrentColor}, {0, 0}, {0xFFFF, kCyan}};
  SetForegroundColor(kGreen);
  DrawAreaStyle(0, AreaStyle{3, pairs}, MapPolygon{5, square}, 0);
  EXPECT_EQ(Count(kGreen, 105, 105, 135, 135), 31 * 31);
  EXPECT_EQ(Count(kCyan, 0, 0, 383, 383), 0);
  // Skipping the first pair leaves nothing to fill.
  FillSurface(kWhite);
  DrawAreaStyle(0, AreaStyle{3, pairs}, MapPolygon{5, square}, 1);
  EXPECT_EQ(NotWhite(), 0);
  // A second pair after the first fills over it.
  const AreaStylePair two[] = {{0xFFFF, kBlue}, {0xFFFF, kRed}};
  DrawAreaStyle(0, AreaStyle{2, two}, MapPolygon{5, square}, 0);
  EXPECT_EQ(Count(kRed, 105, 105, 135, 135), 31 * 31);
}

TEST_F(DrawStylesTest, CentredTextThatWouldStartLeftOfTheImageIsNotDrawn) {
  SetTextFont(DefaultMapTextFont());
  ASSERT_GT(MeasureTextWidth("Wide text", 9), 6);
  EXPECT_EQ(DrawStyledText(&GlobalLabelTextStyle(1), "Wide text", {3, 100}, kAlignCentre), 0);
  EXPECT_EQ(NotWhite(), 0);
  EXPECT_EQ(DrawStyledText(&GlobalLabelTextStyle(1), "Wide text", {100, 100}, kAlignCentre | kAlignMiddle), 1);
  EXPECT_GT(Count(kBlack, 60, 80, 140, 120), 10);
  // A point symbol style with no symbol draws only its text.
  FillSurface(kWhite);
  const PointStyle& labelOnly = PointStyleEntry(kLabelTextStyleEntry);
  EXPECT_EQ(labelOnly.Symbol, nullptr);
  labelOnly.Draw(0, labelOnly.Symbol, {200, 200}, labelOnly.TextStyle, "Ab", {200, 200}, nullptr);
  EXPECT_GT(Count(kBlack, 200, 200, 230, 230), 5);
  EXPECT_EQ(Count(kBlack, 180, 180, 199, 199), 0);
}

// Where the text box lands in a 100 x 60 object box at (50, 50) for a text
// of 20 x 10 pixels; margins are 8 across and 5 down.
TEST(PlaceTextInBox, ByTheAlignmentByte) {
  const ImageRect box{50, 50, 150, 110};
  struct Case {
    uint8_t alignment;
    MapImagePoint at;
  } cases[] = {
      {0x00, {58, 55}},    // top left inside the margins
      {0x10, {90, 75}},    // position 0 with f = 2: centred, no margins
      {0x08, {50, 50}},    // top left, no margins
      {0x02, {122, 55}},   // top right
      {0x07, {122, 95}},   // bottom right
      {0x0F, {130, 100}},  // bottom right, no margins
      {0x05, {58, 95}},    // bottom left
      {0xF1, {126, 55}},   // top, at 16/17 of the width minus 16/17 of the text
      {0x71, {88, 55}},    // top, at 8/17 of the width minus 8/17 of the text
      {0x73, {58, 68}},    // left, bottom edge at 8/17 of the height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.alignment));
    const MapImagePoint at = PlaceTextInBox(box, 20, 10, c.alignment);
    EXPECT_EQ(at.x, c.at.x);
    EXPECT_EQ(at.y, c.at.y);
  }
}

}  // namespace
}  // namespace ostrel
