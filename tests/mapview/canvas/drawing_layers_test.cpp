// The drawing-layer table and the composition of the map screen: what the
// table keeps of a layer (alignment, limits, moves, dirty rectangles) and
// what the canvas holds after the cursor is composed and presented.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/graphics_request.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_marker.h"
#include "mapview/window/map_sprite_art.h"
#include "mapview/screen/map_present.h"
#include "tests/mapview/canvas_fixture.h"

namespace ostrel {
namespace {

// A layer of surface 3 copied to surface 1 (source and target rectangles
// given as target rectangle and source origin).
DrawingLayer Spec(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t sx = 0, int32_t sy = 0,
                  uint8_t source = kSurfaceSprites) {
  DrawingLayer layer;
  layer.left = left;
  layer.right = right;
  layer.top = top;
  layer.bottom = bottom;
  layer.sourceX = sx;
  layer.sourceY = sy;
  layer.sourceSurface = source;
  layer.targetSurface = kSurfaceScreen;
  return layer;
}

class DrawingLayersTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDrawingLayers(); }
  void TearDown() override { ResetDrawingLayers(); }
  static DrawingLayer Get(int id) {
    DrawingLayer layer;
    EXPECT_EQ(GetDrawingLayer(layer, id), 1);
    return layer;
  }
};

TEST_F(DrawingLayersTest, TwelveLayersAtMostAndTheSpecificationMustFitItsSource) {
  for (int i = 1; i <= kDrawingLayerCount; ++i) EXPECT_EQ(CreateDrawingLayer(Spec(0, 9, 0, 9)), i);
  EXPECT_EQ(CreateDrawingLayer(Spec(0, 9, 0, 9)), 0) << "a 13th layer";
  ResetDrawingLayers();
  DrawingLayer none;
  EXPECT_EQ(GetDrawingLayer(none, 1), 0) << "freed by the reset";
  EXPECT_EQ(CreateDrawingLayer(Spec(0, 19, 0, 9, 230, 0)), 0) << "source x 230 + 19 leaves surface 3";
  EXPECT_EQ(CreateDrawingLayer(Spec(0, 9, 0, 9, 0, 0, kSurfaceMapImage)), 1);
  EXPECT_EQ(CreateDrawingLayer(Spec(0, 19, 0, 9, 364, 374, kSurfaceMapImage)), 2) << "the map image is 384 wide";
  EXPECT_EQ(CreateDrawingLayer(Spec(0, 19, 0, 9, 365, 0, kSurfaceMapImage)), 0);
  // Operations on id 0 or a free record do nothing.
  EXPECT_EQ(MoveDrawingLayer(0, 1, 1), 0);
  EXPECT_EQ(ScrollDrawingLayer(7, 1, 1), 0);
  EXPECT_EQ(CopyLayerToSurface(7), 0);
}

TEST_F(DrawingLayersTest, RectanglesAndSourceKeepToTwoPixelColumns) {
  struct Case {
    int32_t left, right, sourceX;
    int32_t wantLeft, wantRight, wantSourceX;
  } cases[] = {{5, 10, 5, 4, 9, 4}, {5, 11, 3, 4, 11, 2}, {4, 9, 8, 4, 9, 8}, {0, 0, 0, 0, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    const int id = CreateDrawingLayer(Spec(c.left, c.right, 3, 7, c.sourceX, 1));
    ASSERT_NE(id, 0);
    const DrawingLayer layer = Get(id);
    EXPECT_EQ(layer.left, c.wantLeft);
    EXPECT_EQ(layer.right, c.wantRight);
    EXPECT_EQ(layer.sourceX, c.wantSourceX);
    EXPECT_EQ(layer.top, 3) << "rows are not aligned";
    EXPECT_EQ(layer.enabled, 1);
    EXPECT_GT(layer.dirtyLeft, layer.dirtyRight) << "the dirty rectangle starts empty";
  }
  const int id = CreateDrawingLayer(Spec(0, 9, 0, 9));
  EXPECT_EQ(PlaceDrawingLayer(id, 3, 12, 5, 14, 7, 2), 1);
  DrawingLayer placed = Get(id);
  EXPECT_EQ(placed.left, 2);
  EXPECT_EQ(placed.right, 11);
  EXPECT_EQ(placed.sourceX, 6);
  EXPECT_EQ(PlaceDrawingLayer(id, 0, 9, 0, 9, 0, 315), 0) << "rows 315..324 leave surface 3";
  EXPECT_EQ(Get(id).sourceY, 2) << "nothing changed";
  SetDrawingLayerRect(id, 1, 6, 20, 30);
  placed = Get(id);
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.right, 5);
  EXPECT_EQ(placed.bottom, 30);
}

TEST_F(DrawingLayersTest, DirtyCornersInEitherOrderCoverTheSameColumns) {
  const int a = CreateDrawingLayer(Spec(0, 239, 0, 319));
  const int b = CreateDrawingLayer(Spec(0, 239, 0, 319));
  AddLayerDirtyRect(a, 5, 7, 20, 30);
  AddLayerDirtyRect(b, 20, 30, 5, 7);
  for (int id : {a, b}) {
    const DrawingLayer layer = Get(id);
    EXPECT_EQ(layer.dirtyLeft, 4);
    EXPECT_EQ(layer.dirtyRight, 20);
    EXPECT_EQ(layer.dirtyTop, 7);
    EXPECT_EQ(layer.dirtyBottom, 30);
  }
  AddLayerDirtyRect(a, 100, 2, 101, 3);
  EXPECT_EQ(Get(a).dirtyRight, 102) << "the rectangle grows";
  EXPECT_EQ(Get(a).dirtyTop, 2);
  ResetLayerDirtyRect(a);
  EXPECT_GT(Get(a).dirtyLeft, Get(a).dirtyRight);
}

TEST_F(DrawingLayersTest, MovesAndScrollsThatLeaveTheSurfaceAreKeptButAnswerZero) {
  struct Case {
    int32_t dx, dy;
    int moved, scrolled;
    uint8_t bits;
  } cases[] = {
      {-10, 0, 1, 1, kLayerMovedLeft},   {-11, 0, 0, 0, kLayerMovedLeft},  {130, 0, 1, 1, kLayerMovedRight},
      {131, 0, 0, 0, kLayerMovedRight},  {0, -20, 1, 1, kLayerMovedUp},    {0, -21, 0, 0, kLayerMovedUp},
      {0, 200, 1, 1, kLayerMovedDown},   {0, 201, 0, 0, kLayerMovedDown},  {-11, 201, 0, 0, kLayerMovedLeft | kLayerMovedDown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
    // Target 10..109 x 20..119 of surface 1; source the same of surface 3.
    ResetDrawingLayers();
    const int id = CreateDrawingLayer(Spec(10, 109, 20, 119, 10, 20));
    EXPECT_EQ(MoveDrawingLayer(id, c.dx, c.dy), c.moved);
    DrawingLayer layer = Get(id);
    EXPECT_EQ(layer.left, 10 + c.dx) << "kept";
    EXPECT_EQ(layer.top, 20 + c.dy);
    EXPECT_EQ(layer.moveBits, c.bits);
    EXPECT_EQ(MoveDrawingLayer(id, -c.dx, -c.dy), 1);
    EXPECT_EQ(ScrollDrawingLayer(id, c.dx, c.dy), c.scrolled);
    layer = Get(id);
    EXPECT_EQ(layer.sourceX, 10 + c.dx);
    EXPECT_EQ(layer.sourceY, 20 + c.dy);
    EXPECT_EQ(layer.left, 10) << "a scroll leaves the target";
  }
}

class CompositionTest : public testing::CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    InitMapSpriteSurface();
    InitMapCursor();
    SetMapCursorMode(true);
    ShowMapCursor();
    // Surface 0 black, surface 1 blue with a red square.
    Paint(0, 384, 239, 703, 3);
    Paint(240, 384, 479, 703, 4);
    Paint(240 + 100, 384 + 100, 240 + 149, 384 + 149, 7);
  }
  void TearDown() override {
    SetMapCursorMode(false);
    HideMapCursor();
    ResetDrawingLayers();
    CanvasTest::TearDown();
  }
  static gdi::Pixel Screen(int surface, int x, int y) {
    const SurfaceRect& s = kSurfaceTable[size_t(surface)];
    return At(s.left + x, s.top + y);
  }
  static DrawingLayer Layer(int id) {
    DrawingLayer layer;
    EXPECT_EQ(GetDrawingLayer(layer, id), 1);
    return layer;
  }
  // Surface 0 shows surface 1 everywhere except where the cursor image
  // (the sprite drawn in surface 3) has a non-white pixel; there it shows
  // the sprite, and the cross-hair it draws (symmetric about its centre)
  // is centred on the cursor's point (x, y): its column and its row. The
  // number of sprite pixels seen.
  static int ExpectComposed(int32_t x, int32_t y) {
    const DrawingLayer image = Layer(MapCursorImageLayerId());
    EXPECT_EQ(image.sourceX, SpriteSlotPoint((x & 1) ? kSpriteCursorImageOdd : kSpriteCursorImageEven).x);
    const gdi::Pixel white = Logical(0);
    int spritePixels = 0;
    int left = 240, right = -1, top = 320, bottom = -1;
    for (int row = 0; row < 320; ++row) {
      for (int col = 0; col < 240; ++col) {
        gdi::Pixel want = Screen(1, col, row);
        if (col >= image.left && col <= image.right && row >= image.top && row <= image.bottom) {
          const gdi::Pixel sprite = Screen(3, image.sourceX + col - image.left, image.sourceY + row - image.top);
          if (sprite != white) {
            want = sprite, ++spritePixels;
            left = std::min(left, col), right = std::max(right, col);
            top = std::min(top, row), bottom = std::max(bottom, row);
          }
        }
        if (Screen(0, col, row) != want) {
          ADD_FAILURE() << "surface 0 at " << col << ", " << row;
          return spritePixels;
        }
      }
    }
    if (spritePixels > 0) {
      EXPECT_EQ(left + right, 2 * x) << "the cross-hair spans columns " << left << " to " << right;
      EXPECT_EQ(top + bottom, 2 * y) << "the cross-hair spans rows " << top << " to " << bottom;
    }
    return spritePixels;
  }
};

TEST_F(CompositionTest, RecomposeShowsSurfaceOneWithTheCursorSpriteAtItsPlace) {
  AddLayerDirtyRect(CompositionBaseLayer(), 0, 0, 239, 319);
  RecomposeCursorLayers();
  EXPECT_GT(ExpectComposed(119, 159), 20) << "the cross-hair is drawn";
  const DrawingLayer image = Layer(MapCursorImageLayerId());
  EXPECT_LE(image.left, 119);
  EXPECT_GE(image.right, 119);
  EXPECT_LE(image.top, 159);
  EXPECT_GE(image.bottom, 159);
  EXPECT_GT(Layer(CompositionBaseLayer()).dirtyLeft, Layer(CompositionBaseLayer()).dirtyRight) << "reset";

  // A layer copied into surface 1 reaches surface 0 on the next pass.
  const int panel = CreateDrawingLayer(Spec(120, 149, 150, 169, 0, 300));
  Paint(0, 704 + 300, 29, 704 + 319, 5);
  FlushDrawingLayer(panel);
  EXPECT_EQ(Screen(1, 130, 160), Logical(5));
  RecomposeCursorLayers();
  EXPECT_GT(ExpectComposed(119, 159), 20);
  EXPECT_EQ(Screen(0, 148, 168), Logical(5));
}

TEST_F(CompositionTest, AnOddColumnUsesTheOddSpritesAndNothingDirtyCopiesNothing) {
  SetMapCursorPosition(100, 100);
  AddLayerDirtyRect(CompositionBaseLayer(), 0, 0, 239, 319);
  RecomposeCursorLayers();
  const int even = ExpectComposed(100, 100);
  SetMapCursorPosition(101, 100);
  AddLayerDirtyRect(CompositionBaseLayer(), 0, 0, 239, 319);
  RecomposeCursorLayers();
  EXPECT_EQ(ExpectComposed(101, 100), even) << "the same cross-hair one column on";
  // Nothing dirty: surface 0 keeps what it has.
  Paint(240, 384, 479, 703, 5);
  RecomposeCursorLayers();
  EXPECT_EQ(Screen(0, 0, 0), Logical(4));
}

// A change only one row high or one column wide is a change: the base
// layer copies it into surface 0 (the cursor composed over it again where
// it crosses the cursor), and the cursor's present shows it in the window.
TEST_F(CompositionTest, AChangeOneRowHighOrOneColumnWideReachesTheComposedScreen) {
  struct Case {
    const char* name;
    int16_t x0, y0, x1, y1;  // the changed pixels of surface 1
    int color;
  } cases[] = {
      {"one row", 10, 200, 229, 200, 5},
      {"one even column", 60, 10, 60, 300, 12},
      {"one odd column (two columns wide once aligned)", 61, 10, 61, 300, 5},
      {"one pixel", 180, 40, 180, 40, 8},
      {"one row through the cursor (the last: the window shows it below)", 0, 159, 239, 159, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Composed whole first, so that nothing else is left dirty.
    AddLayerDirtyRect(CompositionBaseLayer(), 0, 0, 239, 319);
    RecomposeCursorLayers();
    Paint(240 + c.x0, 384 + c.y0, 240 + c.x1, 384 + c.y1, c.color);
    AddLayerDirtyRect(CompositionBaseLayer(), c.x0, c.y0, c.x1, c.y1);
    RecomposeCursorLayers();
    EXPECT_EQ(Screen(0, c.x1, c.y1), Logical(c.color));
    ExpectComposed(119, 159);
  }
  // The window's cursor area, presented alone over a white window, shows
  // the row through the cursor wherever the cursor's sprite leaves it.
  display_.FillRect(display_.ScreenRect(), gui::kColorWhite);
  ASSERT_TRUE(PresentCursorLayer());
  const DrawingLayer image = Layer(MapCursorImageLayerId());
  ASSERT_LE(image.top, 159);
  ASSERT_GE(image.bottom, 159);
  const uint32_t* shown = display_.Surface();
  int rowPixels = 0;
  for (int x = image.left; x <= image.right; ++x) {
    if (Screen(3, image.sourceX + x - image.left, image.sourceY + 159 - image.top) != Logical(0)) continue;
    EXPECT_EQ(shown[size_t(159) * 240 + size_t(x)] & 0xFFFFFF, gdi::Rgb555ToRgb888(Logical(8)) & 0xFFFFFF) << x;
    ++rowPixels;
  }
  EXPECT_GT(rowPixels, 4);
}

TEST_F(CompositionTest, PresentingTheCursorRefreshesOnlyItsOldAndNewRectangles) {
  AddLayerDirtyRect(CompositionBaseLayer(), 0, 0, 239, 319);
  RecomposeCursorLayers();
  MarkMapCanvasPending();
  ASSERT_TRUE(PresentMapCanvas(kSurfaceScreen));
  const uint32_t* shown = display_.Surface();
  auto at = [&](int x, int y) { return shown[size_t(y) * 240 + size_t(x)]; };
  const uint32_t blue = at(5, 5);
  const DrawingLayer old = Layer(MapCursorImageLayerId());
  ASSERT_TRUE(PresentCursorLayer());
  // Paint the window white, move the cursor and present the cursor alone.
  display_.FillRect(display_.ScreenRect(), gui::kColorWhite);
  const uint32_t white = at(5, 5);
  ASSERT_NE(white, blue);
  SetMapCursorPosition(40, 40);
  AddLayerDirtyRect(CompositionBaseLayer(), 0, 0, 239, 319);
  RecomposeCursorLayers();
  ASSERT_TRUE(PresentCursorLayer());
  const DrawingLayer now = Layer(MapCursorImageLayerId());
  int touched = 0;
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < 240; ++x) {
      const bool inOld = x >= old.left && x <= old.right && y >= old.top && y <= old.bottom;
      const bool inNew = x >= now.left && x <= now.right && y >= now.top && y <= now.bottom;
      if (!inOld && !inNew) {
        if (at(x, y) != white) {
          ADD_FAILURE() << "refreshed outside the cursor at " << x << ", " << y;
          return;
        }
      } else {
        touched += at(x, y) != white;
      }
    }
  }
  EXPECT_EQ(touched, 2 * 16 * 16) << "both rectangles come from the canvas";
  EXPECT_EQ(at(old.left, old.top), blue) << "the old place shows the map again";
}

}  // namespace
}  // namespace ostrel
