// The map cursor on the map screen's layers: positions clamped to the
// limits, the even and odd columns' sprites, the key ring drained by the
// map's cycle, suspending and the cursor's location.
#include "mapview/screen/map_cursor.h"

#include <gtest/gtest.h>

#include "frame/device/map_refresh_flags.h"
#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/screen/map_cursor_keys.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_sprite_art.h"
#include "mapview/window/map_window.h"
#include "tests/mapview/screen/map_cursor_fixture.h"

namespace ostrel {
namespace {

// Drives the map cursor through its public functions and reads the result back from the cursor
// position, the image layer and the key ring. All of these are shared by the whole program, so
// SetUp puts settings, ring, mode and visibility back before showing the cursor, and TearDown does
// it again for the tests that follow. Each test then moves the cursor directly or pushes keys and
// lets one handler call drain them.
class MapCursorTest : public ::testing::Test, protected testing::MapCursorScene {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ResetMapCursorKeys();
    SetMapCursorMode(false);
    HideMapCursor();
    Show();
  }
  void TearDown() override {
    Clear();
    ResetMapCursorKeys();
    ResetSettingsToFactory();
    SetMapCursorMode(false);
    HideMapCursor();
  }
};

TEST_F(MapCursorTest, PositionsAreClampedToTheLimits) {
  SetMapCursorPosition(0, 0);
  EXPECT_EQ(Cursor(), (SurfacePoint{8, 9}));
  SetMapCursorPosition(500, 500);
  EXPECT_EQ(Cursor(), (SurfacePoint{230, 311}));
  SetMapCursorLimits({20, 100, 30, 200});
  SetMapCursorPosition(0, 0);
  // x stops on its limit of 20, but y stops one row past its limit: 30 gives 31.
  EXPECT_EQ(Cursor(), (SurfacePoint{20, 31}));
}

TEST_F(MapCursorTest, EvenAndOddColumnsTakeTheirOwnSprites) {
  DrawingLayer image;
  SetMapCursorPosition(100, 100);
  GetDrawingLayer(image, MapCursorImageLayerId());
  EXPECT_EQ(image.sourceX, SpriteSlotPoint(kSpriteCursorImageEven).x);
  SetMapCursorPosition(101, 100);
  GetDrawingLayer(image, MapCursorImageLayerId());
  EXPECT_EQ(image.sourceX, SpriteSlotPoint(kSpriteCursorImageOdd).x);
  EXPECT_EQ(image.left, 92) << "odd columns: the same columns, the sprite drawn one on";
  // Near the corner the layers are cut and the sprite source moves along.
  SetMapCursorLimits({0, 239, 0, 319});
  // The image starts 8 columns left of an even cursor column, so x = 2 would put it at -6. Six
  // columns are cut: left becomes 0 and the source moves on by 6.
  SetMapCursorPosition(2, 1);
  GetDrawingLayer(image, MapCursorImageLayerId());
  EXPECT_EQ(image.left, 0);
  EXPECT_EQ(image.top, 0);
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
  // Without an accepted bit the handler returns 0 and leaves the key in the ring for a later call.
  EXPECT_EQ(HandleMapCursorKey(2), 0) << "neither bit 0 nor bit 2";
  EXPECT_EQ(MapKeysPending(), 1);
  PushMapKey(99);  // not a direction: ends the drain
  PushMapKey(kMapKeyRight);
  // The ring holds right, 99, right. The first moves x from 119 to 120, the 99 is consumed and
  // stops the drain, and the last stays.
  EXPECT_EQ(HandleMapCursorKey(4), kMapCursorKeyHandled);
  EXPECT_EQ(Cursor().x, 120);
  EXPECT_EQ(MapKeysPending(), 1) << "the key after the stop stays";
  for (int i = 0; i < 20; ++i) PushMapKey(kMapKeyDown);
  EXPECT_EQ(MapKeysPending(), kMapKeyRingCapacity) << "a full ring drops keys";
}

TEST_F(MapCursorTest, SuspendingTwiceAndTheLocation) {
  SuspendMapCursor();
  // Suspending is a state, not a count: one resume undoes both calls.
  SuspendMapCursor();
  EXPECT_TRUE(IsMapCursorSuspended());
  ResumeMapCursor();
  EXPECT_FALSE(IsMapCursorSuspended());
  MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
  cursor.Longitude = 8.5;
  cursor.Latitude = 47.25;
  double longitude = 0, latitude = 0;
  EXPECT_EQ(GetMapCursorLocation(longitude, latitude), 1);
  EXPECT_EQ(longitude, 8.5);
  EXPECT_EQ(latitude, 47.25);
  SetMapCursorMode(false);
  // Outside cursor mode the call fails and also zeroes both outputs, so the earlier 8.5 and 47.25
  // do not linger.
  EXPECT_EQ(GetMapCursorLocation(longitude, latitude), 0);
  EXPECT_EQ(longitude, 0.0);
  EXPECT_EQ(latitude, 0.0);
}

}  // namespace
}  // namespace ostrel
