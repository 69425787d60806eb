// A made map canvas for the drawing tests: the canvas on a kit display,
// the drawing state and colour map as start-up leaves them, released
// afterwards so that every test starts from the same canvas.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "platform/gui/core/display.h"

namespace ostrel::testing {

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static gdi::Pixel Logical(int color) { return GetMapCanvas().LogicalPixel(color); }
  static gdi::Pixel At(int x, int y) { return GetMapCanvas().PixelAt(x, y); }
  // Fills a canvas rectangle (inclusive) with a logical colour, straight.
  static void Paint(int left, int top, int right, int bottom, int color);
  // The pixels of a canvas rectangle (inclusive), row by row.
  static std::vector<gdi::Pixel> Pixels(int left, int top, int right, int bottom);
  // How many pixels of a canvas rectangle hold the colour.
  static int Count(gdi::Pixel p, int left, int top, int right, int bottom);

  gui::GuiDisplay display_;
};

}  // namespace ostrel::testing
