// Icons and symbols: column-major bitmaps drawn opaque in their own colours,
// reads kept within the bitmap's bytes, icon-set bitmaps converted once, the
// cached symbol in its sprite slots and its block copies to the map image.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "desktop/mapwrite/icon_set_writer.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapview/canvas/map_symbols.h"
#include "platform/storage/device_root.h"
#include "tests/mapview/canvas_fixture.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using testing::CanvasTest;

constexpr int kPaper = 10;  // the only logical colour on cyan

// A 4-bit bitmap from a row-by-row picture of logical colours.
struct Picture {
  std::vector<uint8_t> bytes;
  MapBitmap bitmap;
  // Columns are stored one after another, two pixels to a byte, with the even row in the high four
  // bits. With h = 5 a column takes 3 bytes, so pixel (1, 3) goes to byte 1 * 3 + 1 = 4, in the
  // low half.
  Picture(int w, int h, const std::vector<uint8_t>& rows) {
    const int perColumn = (h + 1) / 2;
    bytes.assign(size_t(w * perColumn), 0);
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        const uint8_t v = rows[size_t(y * w + x)];
        bytes[size_t(x * perColumn + y / 2)] |= uint8_t(y % 2 ? v : v << 4);
      }
    }
    // The bitmap points into this object's own bytes, so the Picture must outlive its use, and a
    // copied Picture would still point at the original's buffer.
    bitmap = MapBitmap{4, uint16_t(w), uint16_t(h), bytes.data(), bytes.size()};
  }
};

class MapSymbolsTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // Paper is a colour absent from the icon pictures drawn opaque below, so counting it tells how
    // many pixels were left alone.
    Paint(0, 0, 511, 1023, kPaper);
    SetCurrentSurface(kSurfaceMapImage);
  }
};

TEST_F(MapSymbolsTest, IconsAreDrawnColumnByColumnInTheirOwnColours) {
  const Picture icon(3, 5, {1, 4, 5,  //
                            7, 8, 0,  //
                            9, 3, 15, //
                            4, 4, 4,  //
                            0, 13, 6});
  DrawIcon(&icon.bitmap, 10, 20);
  const uint8_t want[5][3] = {{1, 4, 5}, {7, 8, 0}, {9, 3, 15}, {4, 4, 4}, {0, 13, 6}};
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(10 + x, 20 + y), Logical(want[y][x])) << x << "," << y;
  }
  // The 15 icon pixels are the whole change: zeros in the picture are drawn too, and nothing
  // outside its 3 by 5 area is touched.
  EXPECT_EQ(Count(Logical(kPaper), 0, 0, 383, 383), 384 * 384 - 15);

  Paint(0, 0, 511, 1023, kPaper);
  const Picture mask(3, 5, std::vector<uint8_t>(15, 3));
  const MapSymbol symbol{&icon.bitmap, &mask.bitmap};
  // Half of 3 by 5 is rounded down to 1 and 2, so the top-left is (49, 48) and the last pixel is
  // (51, 52). The mask is solid 3, yet the picture's own colours appear.
  DrawCenteredSymbol(&symbol, 50, 50);
  EXPECT_EQ(At(49, 48), Logical(1)) << "top-left at the point less half the size";
  EXPECT_EQ(At(51, 52), Logical(6));
}

TEST_F(MapSymbolsTest, ReadsStayWithinTheBitmapsBytesWhateverItsHeaderClaims) {
  // Twelve rows take 6 bytes per column, so 12 bytes hold 2 columns, although the header below
  // claims 40. That gives 2 * 12 = 24 pixels.
  std::vector<uint8_t> two(12, 0x77);  // 2 columns of a 12-pixel-high 4-bit bitmap
  const MapBitmap liar{4, 40, 12, two.data(), two.size()};
  DrawIcon(&liar, 0, 0);
  EXPECT_EQ(Count(Logical(7), 0, 0, 383, 383), 24) << "only the whole columns the bytes hold";
  // This depth of 3, the missing data and the null bitmap below must draw nothing; the 11 by 11
  // area around (100, 100) stays paper.
  const MapBitmap odd{3, 4, 4, two.data(), two.size()};
  DrawIcon(&odd, 100, 100);
  const MapBitmap none{4, 4, 4, nullptr, 100};
  DrawIcon(&none, 100, 100);
  DrawIcon(nullptr, 100, 100);
  EXPECT_EQ(Count(Logical(kPaper), 100, 100, 110, 110), 121);
}

TEST_F(MapSymbolsTest, IconSetBitmapsConvertToTheSameColours) {
  gui::GuiBitmap icon(4, 3);
  // Pixels are numbered 1..12 row by row, so a swap of rows and columns in the conversion would
  // show as wrong colours. The odd height also leaves the last byte of a column half used.
  for (int i = 0; i < 12; ++i) icon.pixels[size_t(i)] = uint8_t(i + 1);
  const OwnedMapBitmap converted(icon);
  ASSERT_EQ(converted.Get().width, 4);
  ASSERT_EQ(converted.Get().height, 3);
  DrawIcon(&converted.Get(), 30, 40);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(30 + x, 40 + y), Logical(y * 4 + x + 1)) << x << "," << y;
  }
}

TEST_F(MapSymbolsTest, CachedSymbolIsDrawnIntoItsSlotsOnceAndCopiedToTheMapImage) {
  // The slots are canvas positions, the first for the image and the second for the mask, and must
  // be set before a symbol is made current. Row 800 is well below the map image.
  SetSymbolSpriteSlots({0, 800}, {40, 800});
  const Picture image(4, 4, {7, 7, 7, 7, 7, 0, 0, 7, 7, 0, 0, 7, 7, 7, 7, 7});
  const Picture mask(4, 4, std::vector<uint8_t>(16, 3));
  const MapSymbol symbol{&image.bitmap, &mask.bitmap};
  SetCurrentSymbol(&symbol);
  EXPECT_EQ(GetCurrentSymbol(), &symbol);
  EXPECT_EQ(At(0, 800), Logical(7));
  EXPECT_EQ(At(40, 800), Logical(3));

  // Painting over the slot makes a redraw visible: if the paper survives, the call recognised the
  // symbol as the current one and skipped drawing.
  Paint(0, 800, 3, 803, kPaper);  // the same symbol again is not redrawn
  SetCurrentSymbol(&symbol);
  EXPECT_EQ(At(0, 800), Logical(kPaper));
  // The reset drops the remembered symbol, so the next SetCurrentSymbol fills the slots again even
  // for the same pointer.
  EXPECT_EQ(*ResetPointBuffer(), nullptr);
  SetCurrentSymbol(&symbol);
  EXPECT_EQ(At(0, 800), Logical(7)) << "forgotten, so drawn again";

  DrawCachedSymbol(&symbol, {101, 50});  // top-left 98 (x even), 48
  // The centre (101, 50) less half of 4 is (99, 48), and x is then lowered to the even 98. Pixel
  // (99, 49) below is thus the symbol's (1, 1), a 0 in the picture.
  EXPECT_EQ(At(98, 48), Logical(7));
  EXPECT_EQ(At(99, 49), Logical(kPaper)) << "white sprite pixels leave the map as it was";
  EXPECT_EQ(At(101, 51), Logical(7));
  EXPECT_EQ(Count(Logical(3), 0, 0, 383, 383), 0) << "the mask copy changes nothing";

  // Removes the symbol drawn above, since the final count requires the whole map image to be
  // paper.
  Paint(0, 0, 383, 383, kPaper);
  DrawCachedSymbol(&symbol, {1, 50});
  DrawCachedSymbol(&symbol, {381, 50});
  DrawCachedSymbol(&symbol, {50, 381});
  EXPECT_EQ(Count(Logical(kPaper), 0, 0, 383, 383), 384 * 384) << "symbols reaching past the map image are skipped";
}

TEST_F(MapSymbolsTest, FetchingAMapSymbolIconForgetsTheCachedSymbol) {
  testing::TestRoot root(true);
  // The device root is shared by the process, so the old value is saved before the test root
  // replaces it and put back at the end.
  const std::filesystem::path saved = storage::DeviceRoot();
  storage::SetDeviceRoot(root.Path());
  mapwrite::IconSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.bitsPerPixel = 8;
  spec.image = mapwrite::IconSetWriter::Pack({1, 2, 3, 4}, 8);
  // The set is written below the "SD Card" folder of the test root but loaded by its bare name, so
  // the lookup depends on SetDeviceRoot having been called first.
  root.WriteFile("SD Card/symbols.ics", mapwrite::IconSetWriter().Add(spec).Bytes());
  ASSERT_TRUE(LoadIconSet(kDetailIconSet, "symbols.ics"));

  const Picture image(2, 2, {7, 7, 7, 7});
  const MapSymbol symbol{&image.bitmap, nullptr};
  // Gives the cache something to forget; without a current symbol the null check after the fetch
  // would prove nothing.
  SetCurrentSymbol(&symbol);
  gui::GuiBitmap icon;
  EXPECT_TRUE(LoadMapSymbolIcon(kDetailIconSet, 0, nullptr, &icon, nullptr));
  EXPECT_EQ(GetCurrentSymbol(), nullptr);
  // The set was opened under the test root, so it is closed before the old root comes back.
  CloseIconSets();
  storage::SetDeviceRoot(saved);
}

}  // namespace
}  // namespace ostrel
