/*
 * Gives each test a newly created canvas under factory settings and takes it down afterwards; the
 * painting and counting helpers go straight to that canvas, so they belong between SetUp and
 * TearDown.
 */
#include "tests/mapview/canvas_fixture.h"

#include "frame/settings/settings_store.h"

namespace ostrel::testing {

void CanvasTest::SetUp() {
  ResetSettingsToFactory();
  GetMapCanvas().Destroy();
  GetMapCanvas().Create(&display_);
  InitDrawingState();
  BuildColorMap();
}

void CanvasTest::TearDown() {
  ClearMapClipRegion();
  GetMapCanvas().Destroy();
  ResetSettingsToFactory();
}

void CanvasTest::Paint(int left, int top, int right, int bottom, int color) {
  // Inclusive corners become a size by adding one: columns 0 to 511 are 512 wide.
  GetMapCanvas().Raster().FillSolidRect(left, top, right - left + 1, bottom - top + 1, Logical(color));
}

std::vector<gdi::Pixel> CanvasTest::Pixels(int left, int top, int right, int bottom) {
  std::vector<gdi::Pixel> all;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) all.push_back(At(x, y));
  }
  return all;
}

int CanvasTest::Count(gdi::Pixel p, int left, int top, int right, int bottom) {
  int n = 0;
  for (gdi::Pixel q : Pixels(left, top, right, bottom)) n += q == p;
  return n;
}

}  // namespace ostrel::testing
