// Line primitives: the trivial reject, widths laid as parallel lines, the
// line style's colour choice, styled and cased polylines.
#include <gtest/gtest.h>

#include "mapview/canvas/map_lines.h"
#include "tests/mapview/canvas_fixture.h"

namespace ostrel {
namespace {

using testing::CanvasTest;

class MapLinesTest : public CanvasTest {
 protected:
  // The base set-up must come first, as it prepares the canvas painted here. The whole canvas gets
  // colour 0 and drawing uses 7, so pixels left by a line stand out.
  void SetUp() override {
    CanvasTest::SetUp();
    Paint(0, 0, 511, 1023, 0);
    SetCurrentSurface(kSurfaceMapImage);
    SetForegroundColor(7);
  }
  // Reads the current style before changing it, so that the fields other than the width keep their
  // values.
  static void Width(uint8_t width) {
    LineStyle style;
    GetLineStyle(style);
    style.width = width;
    SetLineStyle(style);
  }
  // The rows of column x holding the colour, as a bit set of rows 0..63.
  static uint64_t RowsAt(int x, gdi::Pixel p) {
    uint64_t rows = 0;
    // The comparison is widened to 64 bits before the shift, because rows go up to 63. A pixel in
    // row 20 sets bit 20.
    for (int y = 0; y < 64; ++y) rows |= uint64_t(At(x, y) == p) << y;
    return rows;
  }
};

TEST_F(MapLinesTest, TrivialRejectOnlyDropsLinesWhollyBeyondOneEdge) {
  SetCurrentSurface(kSurfaceScreen);
  // These four lines lie beyond the left, right, bottom and top edge in turn. They return 0, and
  // the count below shows that nothing was drawn.
  EXPECT_EQ(DrawMapLine({-10, 5}, {-1, 50}), 0);
  EXPECT_EQ(DrawMapLine({240, 5}, {300, 50}), 0);
  EXPECT_EQ(DrawMapLine({5, 320}, {50, 400}), 0);
  EXPECT_EQ(DrawMapLine({5, -3}, {50, -1}), 0);
  EXPECT_EQ(Count(Logical(7), 0, 0, 511, 1023), 0);
  EXPECT_EQ(DrawMapLine({-10, 5}, {10, 5}), 1);
  // The screen surface starts at canvas (240, 384), so x -10..10 at y 5 lands on columns 230..250
  // of row 389: 21 pixels, ten of them left of the surface.
  EXPECT_EQ(Count(Logical(7), 230, 389, 250, 389), 21) << "drawn unclipped, into the surface beside";
  SetCurrentSurface(kSurfaceMapImage);
  EXPECT_EQ(DrawMapLine({300, 5}, {383, 5}), 1) << "the map image reaches 383";
  // The reject follows the current surface: x 300 was out of reach on the screen but is inside
  // here, and the first refused column is 384.
  EXPECT_EQ(DrawMapLine({384, 5}, {390, 5}), 0);
}

TEST_F(MapLinesTest, WideLinesAreParallelOnePixelLines) {
  Width(3);
  DrawMapLine({10, 20}, {50, 20});
  // Width 3 gives one row on either side of the line's own row 20.
  EXPECT_EQ(RowsAt(30, Logical(7)), (uint64_t(1) << 19) | (uint64_t(1) << 20) | (uint64_t(1) << 21));
  Paint(0, 0, 511, 1023, 0);
  Width(2);
  DrawMapLine({50, 20}, {10, 20});
  // An even width has no middle, and its extra copy goes to the lower coordinate: rows 19 and 20
  // here, and columns 28..31 for the width-4 line that passes x 30 at row 20.
  EXPECT_EQ(RowsAt(30, Logical(7)), (uint64_t(1) << 19) | (uint64_t(1) << 20));
  Paint(0, 0, 511, 1023, 0);
  Width(4);
  DrawMapLine({30, 10}, {31, 40});  // steep: copies side by side in x
  EXPECT_EQ(Count(Logical(7), 28, 20, 31, 20), 4);
  EXPECT_EQ(At(27, 20), Logical(0));
  EXPECT_EQ(At(32, 20), Logical(0));
}

TEST_F(MapLinesTest, ColourChoiceDrawsInTheBackgroundColour) {
  LineStyle style;
  GetLineStyle(style);
  // Choice 1 selects the background colour, 4, although the foreground is still 7. The line
  // includes both ends, so x 5..20 is 16 pixels.
  style.colorChoice = 1;
  SetLineStyle(style);
  SetBackgroundColor(4);
  DrawMapLine({5, 5}, {20, 5});
  EXPECT_EQ(Count(Logical(4), 5, 5, 20, 5), 16);
}

TEST_F(MapLinesTest, ThickSegmentsTakeWidthAndRasterModeFromTheStyle) {
  LineStyle style;
  style.width = 1;
  DrawThickSegment({5, 5}, {40, 5}, style);
  EXPECT_EQ(RowsAt(20, Logical(7)), uint64_t(1) << 5);
  // Taken after the first segment, so the XOR pair below also has to bring back pixels that were
  // already drawn.
  const std::vector<gdi::Pixel> before = Pixels(0, 0, 63, 63);
  style.width = 5;
  style.rasterMode = 3;
  DrawThickSegment({10, 30}, {50, 33}, style);
  // Shows that the first XOR pass changed something; otherwise the final comparison would also
  // pass if nothing had been drawn.
  EXPECT_NE(Pixels(0, 0, 63, 63), before);
  DrawThickSegment({10, 30}, {50, 33}, style);
  EXPECT_EQ(Pixels(0, 0, 63, 63), before) << "an XOR segment drawn twice is gone";
}

TEST_F(MapLinesTest, StyledPolylinesDrawEachLineInItsRecordsStyle) {
  const StyledLineRecord road[3] = {{0xFFFF, 3, 0}, {0xFFFF, 255, 0}, {0xFFFF, 4, 0}};
  // Three records become three parallel lines, the first in row 19 and the last in row 21, each in
  // its record's colour.
  DrawStyledPolyline({10, 20}, {50, 20}, 3, road);
  EXPECT_EQ(At(30, 19), Logical(3));
  EXPECT_EQ(At(30, 20), Logical(7)) << "255 is the foreground colour";
  EXPECT_EQ(At(30, 21), Logical(4));
  EXPECT_EQ(GetForegroundColor(), 7) << "restored";
  Paint(0, 0, 511, 1023, 0);
  DrawStyledPolyline({10, 20}, {50, 20}, 2, road);  // even widths shift one further
  EXPECT_EQ(RowsAt(30, Logical(3)), uint64_t(1) << 20);
  EXPECT_EQ(RowsAt(30, Logical(7)), uint64_t(1) << 21);
  Paint(0, 0, 511, 1023, 0);
  const StyledLineRecord dashed[1] = {{0xFF00, 5, 0}};
  // A count of 0 still draws one line, in the first record's style. The pattern is read from its
  // high bit, 8 pixels on and 8 off: x 10..17 and 26..33 are set, 16 of the 32.
  DrawStyledPolyline({10, 20}, {41, 20}, 0, dashed);
  EXPECT_EQ(Count(Logical(5), 10, 20, 41, 20), 16);
  EXPECT_EQ(At(10, 20), Logical(5));
  EXPECT_EQ(At(18, 20), Logical(0));
}

TEST_F(MapLinesTest, CasedPolylinesHaveAnOuterRimAndAnInnerCore) {
  const CanvasPoint path[] = {{20, 30}, {60, 30}, {60, 60}};
  DrawCasedPolyline(path, 3, 5, CasedLineStyle{3, 255});
  // The 5-pixel outer pen covers rows 28..32 around row 30, and the 3-pixel inner pen then covers
  // 29..31, so the outer colour remains in the two rim rows.
  EXPECT_EQ(RowsAt(40, Logical(3)), (uint64_t(1) << 28) | (uint64_t(1) << 32));
  EXPECT_EQ(RowsAt(40, Logical(7)), (uint64_t(7) << 29)) << "the inner pen, 2 narrower, in the foreground colour";
  EXPECT_EQ(At(60, 62), Logical(3)) << "the end is rounded by the outer pen";
  EXPECT_EQ(At(60, 61), Logical(7));

  Paint(0, 0, 511, 1023, 0);
  // The path below runs on to x 420, past the map image's last column 383. The clip region has to
  // be in force before it is drawn.
  SetMapClipRegion();
  const CanvasPoint across[] = {{370, 100}, {420, 100}};
  DrawCasedPolyline(across, 2, 3, CasedLineStyle{3, 4});
  EXPECT_EQ(At(383, 100), Logical(4));
  EXPECT_EQ(Count(Logical(4), 384, 0, 511, 200) + Count(Logical(3), 384, 0, 511, 200), 0) << "clipped";
  const CanvasPoint thin[] = {{10, 200}, {30, 200}};
  DrawCasedPolyline(thin, 2, 1, CasedLineStyle{5, 4});
  // Columns 10..29 are set and column 30 is not. At width 1 the row shows the outer colour 5, not
  // the inner colour 4.
  EXPECT_EQ(Count(Logical(5), 0, 200, 100, 200), 20) << "a 1-pixel pen leaves the last pixel";
}

}  // namespace
}  // namespace ostrel
