// The canvas executor: each request kind, the raster modes, the bounds of
// direct writes and the clip rectangle of the pen path, the colour map, and
// the canvas fills.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mapview/canvas/graphics_request.h"
#include "tests/mapview/canvas_fixture.h"

namespace ostrel {
namespace {

using testing::CanvasTest;

// Drives the canvas through one shared request record and judges the outcome by the pixels left in
// a 512 by 1024 bitmap. Request fills the record and executes it, Paint lays down a known
// background, and At, Count and Pixels read the result back. Expected pixels come from Logical, so
// they follow the current colour map. Clip region, current surface and background colour persist
// between calls, so the order of statements within a test matters.
constexpr int kGrey = 2;   // logical colour 2: palette black
constexpr int kRed = 7;
constexpr int kWhite = 0;

// Coordinates travel as unsigned 16-bit values, so a caller passes -5 as uint16_t(-5), which is
// 65531. Size and pattern are rewritten on every call, so a dash pattern or block size from an
// earlier request cannot leak into the next; the default pattern has all 16 bits set and draws a
// solid line.
void Request(uint8_t opcode, int color, int mode, uint16_t sx, uint16_t sy, uint16_t tx, uint16_t ty,
             uint16_t w = 0, uint16_t h = 0, uint16_t pattern = 0xFFFF) {
  GraphicsOpRequest& r = GetGraphicsRequest();
  r.opcode = opcode;
  SetRequestColorMode(r, uint8_t(color), uint8_t(mode));
  r.sourceX = sx;
  r.sourceY = sy;
  r.targetX = tx;
  r.targetY = ty;
  r.width = w;
  r.height = h;
  r.pattern = pattern;
  ExecuteGraphicsRequest();
}

class ExecutorTest : public CanvasTest {};

TEST_F(ExecutorTest, RequestEdgeCases) {
  // The draw and check halves are kept apart so that the loop can whiten the canvas before each
  // draw. The checks capture the local pixel values by reference, which holds only because they
  // run inside this test.
  struct Case {
    std::string name;
    std::function<void()> draw;
    std::function<void()> check;
  };
  const gdi::Pixel red = Logical(kRed), white = Logical(kWhite), black = gdi::kBlackPixel;
  const Case cases[] = {
      {"a point sets exactly one pixel", [] { Request(kOpLine, kRed, 0, 100, 50, 100, 50); },
       [&] {
         EXPECT_EQ(At(100, 50), red);
         EXPECT_EQ(Count(red, 0, 0, 511, 1023), 1);
       }},
      {"a point in XOR mode is XORed", [] { Request(kOpLine, kRed, 3, 100, 50, 100, 50); },
       [&] {
         EXPECT_EQ(At(100, 50), gdi::Pixel(red ^ white));
         EXPECT_EQ(Count(white, 0, 0, 511, 1023), 512 * 1024 - 1);
       }},
      {"a horizontal copy run is cut to the bitmap", [] { Request(kOpLine, kRed, 0, 600, 10, uint16_t(-5), 10); },
       [&] { EXPECT_EQ(Count(red, 0, 10, 511, 10), 512); }},
      {"a run on row 1024 draws nothing", [] { Request(kOpLine, kRed, 0, 600, 1024, uint16_t(-5), 1024); },
       [&] { EXPECT_EQ(Count(red, 0, 0, 511, 1023), 0); }},
      {"a sloped XOR line leaves its last pixel", [] { Request(kOpLine, kRed, 3, 10, 10, 30, 20); },
       [&] {
         EXPECT_EQ(At(10, 10), gdi::Pixel(red ^ white));
         EXPECT_EQ(At(30, 20), white);
         // The line takes 20 steps in x, from 10 to 30, and the end point is left out, so columns
         // 10 to 29 give 20 changed pixels.
         EXPECT_EQ(Count(gdi::Pixel(red ^ white), 0, 0, 511, 1023), 20);
       }},
      {"source x 0xFFFF becomes 0", [] { Request(kOpLine, kRed, 0, 0xFFFF, 3, 5, 3); },
       [&] { EXPECT_EQ(Count(red, 0, 3, 511, 3), 6); }},
      {"source x 0xF000 stays 61440", [] { Request(kOpLine, kRed, 0, 0xF000, 3, 5, 3); },
       [&] {
         // Source x is taken as unsigned: the run goes from 5 to 61440 and is cut at 511, which
         // leaves 507 pixels. Read as signed, 0xF000 would be -4096 and the run would cover
         // columns 0 to 5 instead.
         EXPECT_EQ(Count(red, 0, 3, 511, 3), 507);
         EXPECT_EQ(At(4, 3), white);
       }},
      {"a transparent block skips white source pixels",
       [] {
         // The source row is five red pixels followed by five white ones. Only the red ones may
         // land, so the last five target pixels must still be grey.
         Paint(0, 0, 9, 0, kWhite);
         Paint(0, 0, 4, 0, kRed);
         Paint(100, 100, 109, 100, kGrey);
         Request(kOpBlockMove, 0, 1, 0, 0, 100, 100, 10, 1);
       },
       [&] {
         EXPECT_EQ(Count(red, 100, 100, 104, 100), 5);
         EXPECT_EQ(Count(Logical(kGrey), 105, 100, 109, 100), 5);
       }},
      {"a copy block moves the source", [] {
         Paint(0, 0, 3, 3, kRed);
         Request(kOpBlockMove, 0, 0, 0, 0, 200, 300, 4, 4);
       },
       [&] { EXPECT_EQ(Count(red, 200, 300, 203, 303), 16); }},
      {"a block onto itself in copy mode changes nothing", [] {
         Paint(0, 0, 3, 3, kRed);
         Request(kOpBlockMove, 0, 0, 0, 0, 0, 0, 512, 1024);
       },
       [&] { EXPECT_EQ(Count(red, 0, 0, 511, 1023), 16); }},
      {"a block onto itself in XOR mode fills black", [] { Request(kOpBlockMove, 0, 3, 0, 0, 0, 0, 512, 1024); },
       [&] { EXPECT_EQ(Count(black, 0, 0, 511, 1023), 512 * 1024); }},
      {"blocks in modes 2 and 4 draw nothing", [] {
         Paint(0, 0, 3, 3, kRed);
         // The target at (50, 50) lies clear of the painted source, so the count of 16 afterwards
         // is the source square alone.
         Request(kOpBlockMove, 0, 2, 0, 0, 50, 50, 4, 4);
         Request(kOpBlockMove, 0, 4, 0, 0, 50, 50, 4, 4);
       },
       [&] { EXPECT_EQ(Count(red, 0, 0, 511, 1023), 16); }},
      {"opcode 183 draws nothing", [] {
         Request(183, kRed, 0, 10, 10, 20, 10);
         // Handled as an XOR block move onto itself, this request would blacken the whole canvas,
         // so an untouched white canvas shows that the opcode is ignored.
         Request(183, kRed, 3, 0, 0, 0, 0, 512, 1024);
         Request(207, kRed, 0, 10, 10, 20, 20);
       },
       [&] { EXPECT_EQ(Count(white, 0, 0, 511, 1023), 512 * 1024); }},
      {"raster modes above 4 draw nothing", [] { Request(kOpLine, kRed, 7, 10, 10, 20, 30); },
       [&] { EXPECT_EQ(Count(white, 0, 0, 511, 1023), 512 * 1024); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several checks count over the whole bitmap, so pixels left by the previous case would spoil
    // them.
    Paint(0, 0, 511, 1023, kWhite);
    c.draw();
    c.check();
  }
}

TEST_F(ExecutorTest, ColourMapTurnsTheLogicalColoursIntoTheNearestPaletteIndexes) {
  // Several logical colours share an index: 2, 3 and 14 all map to 3. Pixel comparisons therefore
  // cannot tell such colours apart.
  const uint8_t expected[16] = {0, 1, 3, 3, 4, 5, 4, 7, 8, 13, 6, 13, 8, 8, 3, 15};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(GetMapCanvas().ColorMapEntry(c), expected[c]) << c;
  EXPECT_TRUE(GetMapCanvas().IsInitialised());
  EXPECT_EQ(PaletteColor(9), 0xF0F0C0u);
  EXPECT_EQ(NearestPaletteIndex(96, 0, 0), 3) << "equal distances to black and dark red: the lower index";
  EXPECT_EQ(Logical(kRed), gdi::PackRgb555(255, 0, 0));

  // Only the current value changes. Entry 11 moves from index 13 to 5 without a separate rebuild
  // call, while the default read at the end stays 0x722.
  SetLogicalColorValue(11, 0x0F0);  // a map's own colour reaches the drawing at once
  EXPECT_EQ(GetMapCanvas().ColorMapEntry(11), 5);
  Request(kOpLine, 11, 0, 5, 5, 5, 5);
  EXPECT_EQ(At(5, 5), gdi::PackRgb555(0, 128, 0));
  EXPECT_EQ(GetDefaultColorValue(11), 0x722);
}

TEST_F(ExecutorTest, XorLinesDashedLinesAndPointsDrawnTwiceLeaveTheCanvasAsItWas) {
  Paint(0, 0, 511, 1023, kWhite);
  // The red square gives the lines two background colours to cross, so the restoration is tested
  // on both.
  Paint(20, 20, 60, 60, kRed);
  const std::vector<gdi::Pixel> before = Pixels(0, 0, 100, 100);
  const auto twice = [](auto draw) {
    draw();
    draw();
  };
  twice([] { Request(kOpLine, 4, 3, 5, 90, 95, 7); });
  twice([] { Request(kOpLine, 4, 3, 0, 50, 100, 50, 0, 0, 0xF0F0); });
  twice([] { Request(kOpLine, 5, 1, 0, 0, 0, 0); });  // not XOR: a plain write...
  Paint(0, 0, 0, 0, kWhite);                         // ...put back by hand
  twice([] { Request(kOpLine, 4, 3, 40, 40, 40, 40); });
  EXPECT_EQ(Pixels(0, 0, 100, 100), before);
}

TEST_F(ExecutorTest, DashesOfLinesAndRunsLandWhereTheirBitsSay) {
  Paint(0, 0, 511, 1023, kWhite);
  // Bits are used from the highest down, one per pixel: 0xAAAA starts with a set bit, so x 10 is
  // drawn and x 11 is not. After 16 pixels, at x 26, the pattern starts again.
  Request(kOpLine, kRed, 0, 10, 5, 41, 5, 0, 0, 0xAAAA);  // a direct run: every other pixel from x 10
  for (int x = 10; x <= 41; ++x) EXPECT_EQ(At(x, 5) == Logical(kRed), (x - 10) % 2 == 0) << x;
  Request(kOpLine, kRed, 0, 100, 100, 100, 131, 0, 0, 0xFF00);  // pen path, vertical: 8 on, 8 off
  for (int y = 100; y < 131; ++y) EXPECT_EQ(At(100, y) == Logical(kRed), (y - 100) % 16 < 8) << y;
  Request(kOpPolygonSpan, kRed, 0, 10, 7, 41, 7, 0, 0, 0xAAAA);  // polygon spans are always solid
  EXPECT_EQ(Count(Logical(kRed), 10, 7, 41, 7), 32);
}

TEST_F(ExecutorTest, MapClipRegionStopsPenLinesAndBlocksButNotDirectWrites) {
  Paint(0, 0, 511, 1023, kWhite);
  Paint(0, 500, 19, 519, kRed);
  SetMapClipRegion();
  Request(kOpLine, kRed, 0, 300, 100, 450, 110);  // pen path
  Request(kOpLine, kRed, 0, 300, 200, 450, 200);  // direct run
  Request(kOpLine, kRed, 0, 420, 300, 420, 300);  // direct point
  // The target spans 375 to 394 both ways, but the clip ends at 383. That leaves 9 columns by 9
  // rows, the 81 pixels counted below. The source starts at row 500, outside the clip, and is
  // still read.
  Request(kOpBlockMove, 0, 0, 0, 500, 375, 375, 20, 20);
  EXPECT_EQ(Count(Logical(kRed), 384, 90, 511, 120), 0);
  EXPECT_EQ(Count(Logical(kRed), 383, 90, 383, 120), 1) << "column 383 belongs to the map image";
  EXPECT_EQ(Count(Logical(kRed), 300, 200, 450, 200), 151);
  EXPECT_EQ(At(420, 300), Logical(kRed));
  EXPECT_EQ(Count(Logical(kRed), 375, 375, 394, 394), 81) << "the block is cut at row and column 383";
  EXPECT_EQ(Count(Logical(kRed), 0, 500, 19, 519), 400) << "the clip limits the target, not the source";
  ClearMapClipRegion();
  // The earlier pen line left nothing right of column 383, so red found there now can only come
  // from this line.
  Request(kOpLine, kRed, 0, 300, 110, 450, 120);
  EXPECT_GT(Count(Logical(kRed), 384, 110, 511, 120), 0);
}

TEST_F(ExecutorTest, FillsCoverTheWholeInclusiveSurface) {
  Paint(0, 0, 511, 1023, kGrey);
  SetCurrentSurface(kSurfaceMapImage);
  FillSurface(kRed);
  EXPECT_EQ(Count(Logical(kRed), 0, 0, 511, 1023), 384 * 384);
  EXPECT_EQ(At(383, 383), Logical(kRed));
  SetCurrentSurface(kSurfaceScreen);
  SetBackgroundColor(4);
  // Here the right and bottom edges are excluded: columns 10 to 19 and rows 5 to 7 are filled, 30
  // pixels. The surface starts at (240, 384), which puts the corner at (250, 389).
  FillSurfaceRect(SurfaceRect{10, 20, 5, 8});  // 10 wide, 3 high at (250, 389)
  EXPECT_EQ(Count(Logical(4), 0, 0, 511, 1023), 30);
  EXPECT_EQ(At(250, 389), Logical(4));
  ClearScreenSurface();
  // The clear reaches the 240 by 320 area at (0, 384), although the selected surface starts at
  // column 240, and it leaves the selection as it was.
  EXPECT_EQ(Count(Logical(4), 0, 384, 239, 703), 240 * 320);
  EXPECT_EQ(GetCurrentSurface(), kSurfaceScreen);
}

// Paint still writes to the bitmap without a device context, which makes the white background
// possible. Neither the line request nor the black clear may then change a pixel.
TEST_F(ExecutorTest, NothingIsDrawnWithoutTheWindowsDeviceContext) {
  GetMapCanvas().Destroy();
  GetMapCanvas().Create(nullptr);
  BuildColorMap();
  Paint(0, 0, 511, 1023, kWhite);
  Request(kOpLine, kRed, 0, 5, 5, 50, 5);
  ClearCanvasBitmap();
  EXPECT_EQ(Count(Logical(kWhite), 0, 0, 511, 1023), 512 * 1024);
}

TEST_F(ExecutorTest, ClearCanvasBitmapFillsEverythingBlack) {
  Paint(0, 0, 511, 1023, kRed);
  ClearCanvasBitmap();
  EXPECT_EQ(Count(gdi::kBlackPixel, 0, 0, 511, 1023), 512 * 1024);
}

TEST_F(ExecutorTest, StartUpClearsTheScreenSurfacesInTheBackgroundColour) {
  // Black canvas and background colour 7 are set up to be overridden: white found afterwards must
  // come from InitDrawingState, which resets the background to 0 before filling.
  ClearCanvasBitmap();
  SetBackgroundColor(7);
  InitDrawingState();
  const gdi::Pixel white = Logical(kWhite);
  EXPECT_EQ(Count(white, 0, 384, 479, 703), 480 * 320) << "surfaces 0 and 1";
  EXPECT_EQ(Count(white, 0, 0, 383, 383), 384 * 384) << "the map image";
  EXPECT_EQ(Count(white, 0, 704, 239, 1023), 240 * 320) << "the sprites";
  EXPECT_EQ(At(500, 10), gdi::kBlackPixel) << "outside every screen surface";
  EXPECT_EQ(GetCurrentSurface(), kSurfaceSprites);
  EXPECT_EQ(GetForegroundColor(), 3);
  EXPECT_EQ(GetBackgroundColor(), 0);
  const GraphicsControllerState& c = GetGraphicsRequest().controller;
  EXPECT_EQ(c.linePattern, 0xFFFF);
  // As a bit mask, -2 clears the lowest bit and so rounds down to an even column: 5 becomes 4.
  EXPECT_EQ(c.alignMaskX, -2);
  EXPECT_EQ(c.maskComposition, 2);
  EXPECT_EQ(c.spriteComposition, 1);
  EXPECT_EQ(c.logicalColors[9], 0xB40);
}

}  // namespace
}  // namespace ostrel
