// The map cursor driven through the main window: arrow keys as the window
// procedure turns them into kit messages (with their repeat count), handed
// to the hardware-key translation as the map page does.
#include <gtest/gtest.h>

#include "mapview/canvas/drawing_layers.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_keys.h"
#include "mapview/window/map_sprite_art.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/screen/hardware_keys.h"
#include "tests/app/window/main_window_fixture.h"

namespace ostrel {
namespace {

// Drives the map cursor from key press to drawn layer and checks each stage's result. An arrow
// press passes through the window procedure, comes back as kit messages and goes to the
// hardware-key translation, which moves the cursor or, at a limit, pans the map image under it.
// Some tests skip the window and push keys straight into the ring that HandleMapCursorKey drains.
// Cursor, layers, view records and refresh word are reached through free functions and outlive a
// test, so the fixture resets them on both sides of each one.
class MapCursorTest : public testing::MainWindowTest {
 protected:
  void SetUp() override {
    // The window comes first, then a clean slate, then the layers, and only then is the cursor
    // switched on and shown. Tests here change the limits and leave them changed, so this set-up
    // has to bring back the defaults the others count on.
    MainWindowTest::SetUp();
    ResetDrawingLayers();
    ResetMapViewRecords();
    ClearMapRefresh(0xFFFFFFFF);
    InitMapCursor();
    CreateMapScreenLayers();
    SetMapCursorMode(true);
    ShowMapCursor();
  }
  void TearDown() override {
    ResetMapViewRecords();
    ClearMapRefresh(0xFFFFFFFF);
    // Hidden before the layers are reset, while the cursor's own layers still exist.
    HideMapCursor();
    ResetDrawingLayers();
    MainWindowTest::TearDown();
  }
  // A key press (or its auto-repeat) through the window procedure, handed
  // on as the map page does.
  void Press(uint32_t vk) {
    KeyDown(vk);
    // Calling Press again without a KeyUp counts as auto-repeat, so a test picks the step size by
    // releasing the key or holding it.
    for (const gui::GuiMessage& m : TakeKitOfType(gui::kMsgKeyDown)) HandleHardwareKey(m);
  }
  static SurfacePoint Cursor() { return GetMapCursorPoint(); }
  static DrawingLayer MapImage() {
    DrawingLayer layer;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The layer is a snapshot, so copies from before and after a key can be
    // compared.
    EXPECT_EQ(GetDrawingLayer(layer, GetMapScreenLayers().mapImage), 1);
    return layer;
  }
};

TEST_F(MapCursorTest, AHeldArrowMovesOneThenFourThenEightPixels) {
  const SurfacePoint start = Cursor();
  EXPECT_EQ(start, (SurfacePoint{119, 159}));
  Press(win::kVkRight);
  // The steps add up from 119: 1 gives 120, 4 gives 124, then 8 each time gives 132 and 140.
  EXPECT_EQ(Cursor().x, 120);
  Press(win::kVkRight);  // first auto-repeat
  EXPECT_EQ(Cursor().x, 124);
  Press(win::kVkRight);
  EXPECT_EQ(Cursor().x, 132);
  Press(win::kVkRight);
  EXPECT_EQ(Cursor().x, 140);
  KeyUp(win::kVkRight);
  Press(win::kVkDown);
  EXPECT_EQ(Cursor(), (SurfacePoint{140, 160})) << "a new key starts at one pixel";
  // The cursor layers follow.
  DrawingLayer image;
  ASSERT_EQ(GetDrawingLayer(image, MapCursorImageLayerId()), 1);
  EXPECT_EQ(image.left, 140 - 8);
  EXPECT_EQ(image.top, 160 - 7);
}

TEST_F(MapCursorTest, AtTheLimitAFurtherStepPansTheMapImage) {
  // 230 is the largest x that SetMapCursorPosition accepts under the default limits, so the next
  // step right has to pan.
  SetMapCursorPosition(230, 100);
  const DrawingLayer before = MapImage();
  const SurfaceRect markerBefore = [] {
    DrawingLayer m;
    GetDrawingLayer(m, GetMapScreenLayers().markerImage);
    return SurfaceRect{m.left, m.right, m.top, m.bottom};
  }();
  Press(win::kVkRight);
  EXPECT_EQ(Cursor().x, 230) << "the cursor stays";
  const DrawingLayer after = MapImage();
  EXPECT_EQ(after.sourceX, before.sourceX + 1) << "the map moves under it";
  EXPECT_EQ(after.left, before.left);
  DrawingLayer marker;
  GetDrawingLayer(marker, GetMapScreenLayers().markerImage);
  // The source moves one pixel right, so whatever is fixed to the map appears one pixel further
  // left on the screen.
  EXPECT_EQ(marker.left, markerBefore.left - 1) << "the marker moves with the map";
  EXPECT_EQ(GetMapRefresh() & kMapRefreshRecentre, 0u) << "a shift needs no render";
}

TEST_F(MapCursorTest, TwoArrowKeysAtTheImageEdgeWaitForTheRenderWithoutHanging) {
  // The window already shows the right edge of the map image.
  const DrawingLayer layer = MapImage();
  // Only the source column changes; the layer keeps its place on the screen. From column 144 one
  // more step right would need pixels beyond the image.
  ASSERT_EQ(PlaceDrawingLayer(GetMapScreenLayers().mapImage, layer.left, layer.right, layer.top, layer.bottom, 144,
                              layer.sourceY),
            1);
  SetMapCursorPosition(230, 100);
  Press(win::kVkRight);
  // Comparing with the whole mask demands all three bits; a plain non-zero test would pass with
  // one.
  EXPECT_EQ(GetMapRefresh() & 0x30100, 0x30100u) << "the pan left the image: a render around the new centre";
  Press(win::kVkRight);  // while the render is pending
  EXPECT_EQ(MapKeysPending(), 1) << "the key waits in the ring";
  EXPECT_EQ(Cursor().x, 230);
  // Clearing the bit stands in for the finished render, after which the waiting key may be taken.
  ClearMapRefresh(kMapRefreshRecentre);
  EXPECT_EQ(HandleMapCursorKey(1), kMapCursorKeyHandled);
  EXPECT_EQ(MapKeysPending(), 0) << "the next cycle drains it";
}

TEST_F(MapCursorTest, PositionsAreClampedToTheLimits) {
  SetMapCursorPosition(0, 0);
  // The smallest y is one below the top limit: here 9, and with a top of 30 below it is 31.
  EXPECT_EQ(Cursor(), (SurfacePoint{8, 9}));
  SetMapCursorPosition(500, 500);
  EXPECT_EQ(Cursor(), (SurfacePoint{230, 311}));
  SetMapCursorLimits({20, 100, 30, 200});
  SetMapCursorPosition(0, 0);
  EXPECT_EQ(Cursor(), (SurfacePoint{20, 31}));
}

TEST_F(MapCursorTest, EvenAndOddColumnsTakeTheirOwnSprites) {
  DrawingLayer image, mask;
  SetMapCursorPosition(100, 100);
  GetDrawingLayer(image, MapCursorImageLayerId());
  EXPECT_EQ(image.sourceX, SpriteSlotPoint(kSpriteCursorImageEven).x);
  SetMapCursorPosition(101, 100);
  GetDrawingLayer(image, MapCursorImageLayerId());
  EXPECT_EQ(image.sourceX, SpriteSlotPoint(kSpriteCursorImageOdd).x);
  // The layer starts at the even column at or below x, less 8: 101 becomes 100, and 100 - 8 = 92.
  EXPECT_EQ(image.left, 92) << "odd columns: the same columns, the sprite drawn one on";
  // Near the corner the layers are cut and the sprite source moves along.
  SetMapCursorLimits({0, 239, 0, 319});
  SetMapCursorPosition(2, 1);
  GetDrawingLayer(image, MapCursorImageLayerId());
  EXPECT_EQ(image.left, 0);
  EXPECT_EQ(image.top, 0);
  // The full sprite would start at 2 - 8 = -6 and 1 - 7 = -6. Six columns and six rows are cut
  // off, and the source advances by the same amounts so that the hot spot stays in place.
  EXPECT_EQ(image.sourceX, SpriteSlotPoint(kSpriteCursorImageEven).x + 6);
  EXPECT_EQ(image.sourceY, SpriteSlotPoint(kSpriteCursorImageEven).y + 6);
}

TEST_F(MapCursorTest, AnEmptyRingChangesNothing) {
  DrawingLayer before, after;
  GetDrawingLayer(before, MapCursorImageLayerId());
  EXPECT_EQ(HandleMapCursorKey(1), kMapCursorKeyHandled);
  EXPECT_EQ(Cursor(), (SurfacePoint{119, 159}));
  GetDrawingLayer(after, MapCursorImageLayerId());
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  PushMapKey(kMapKeyRight);
  // The refused call must also leave the ring alone: the key pushed above is still pending.
  EXPECT_EQ(HandleMapCursorKey(2), 0) << "neither bit 0 nor bit 2";
  EXPECT_EQ(MapKeysPending(), 1);
  PushMapKey(99);  // not a direction: ends the drain
  PushMapKey(kMapKeyRight);
  // The ring holds right, 99, right. The first moves the cursor from 119 to 120, the 99 is
  // consumed and stops the drain, and the last one remains.
  EXPECT_EQ(HandleMapCursorKey(4), kMapCursorKeyHandled);
  EXPECT_EQ(Cursor().x, 120);
  EXPECT_EQ(MapKeysPending(), 1) << "the key after the stop stays";
  // One key is still waiting, so these twenty pushes would make 21 if none were dropped.
  for (int i = 0; i < 20; ++i) PushMapKey(kMapKeyDown);
  EXPECT_EQ(MapKeysPending(), kMapKeyRingCapacity) << "a full ring drops keys";
}

TEST_F(MapCursorTest, EdgeJumpModeJumpsToTheLimitFirst) {
  GetMapViewRecord(kCursorViewRecord).BoxMode = 1;  // the information box is shown
  Press(win::kVkRight);
  // A jump lands on the limit itself, 231 across or 8 at the top, one pixel beyond the 230 and 9
  // that SetMapCursorPosition allows.
  EXPECT_EQ(Cursor(), (SurfacePoint{231, 159}));
  KeyUp(win::kVkRight);
  Press(win::kVkUp);
  EXPECT_EQ(Cursor(), (SurfacePoint{231, 8}));
  KeyUp(win::kVkUp);
  Press(win::kVkLeft);
  EXPECT_EQ(Cursor(), (SurfacePoint{8, 8}));
  KeyUp(win::kVkLeft);
  // A further press towards the same side moves as usual.
  Press(win::kVkDown);
  EXPECT_EQ(Cursor(), (SurfacePoint{8, 311}));
  KeyUp(win::kVkDown);
  Press(win::kVkUp);
  EXPECT_EQ(Cursor(), (SurfacePoint{8, 8}));
  KeyUp(win::kVkUp);
  const int32_t source = MapImage().sourceY;
  // The cursor already stands at the top limit, so there is no jump left to make and the press
  // pans by one row.
  Press(win::kVkUp);
  EXPECT_EQ(MapImage().sourceY, source - 1) << "at the top the map pans";
}

TEST_F(MapCursorTest, SuspendingTwiceAndTheLocation) {
  SuspendMapCursor();
  SuspendMapCursor();
  EXPECT_TRUE(IsMapCursorSuspended());
  // Suspension is a state and not a count: one resume ends it after two suspends.
  ResumeMapCursor();
  EXPECT_FALSE(IsMapCursorSuspended());
  MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
  cursor.Longitude = 8.5;
  cursor.Latitude = 47.25;
  double longitude = 0, latitude = 0;
  EXPECT_EQ(GetMapCursorLocation(longitude, latitude), 1);
  // 8.5 and 47.25 are exact in binary, so plain equality holds.
  EXPECT_EQ(longitude, 8.5);
  EXPECT_EQ(latitude, 47.25);
  SetMapCursorMode(false);
  // Outside cursor mode the call fails and also overwrites both outputs with zero; they still held
  // the earlier location.
  EXPECT_EQ(GetMapCursorLocation(longitude, latitude), 0);
  EXPECT_EQ(longitude, 0.0);
  EXPECT_EQ(latitude, 0.0);
}

}  // namespace
}  // namespace ostrel
