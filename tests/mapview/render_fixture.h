// A made map canvas and an open map set of the render fixture
// (tests/support/render_map_set) for the renderer's tests, with the view
// the configuration gives (the image over the whole base map) and the map
// image as the current surface. Pixels are read as logical colours.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "desktop/mapimage/map_image.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/render/render_map_layers.h"
#include "mapview/render/render_state.h"
#include "mapview/screen/map_startup.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_transform.h"
#include "mapview/view/map_zoom.h"
#include "platform/gui/core/display.h"
#include "tests/mapview/map_set_fixture.h"
#include "tests/support/render_map_set.h"

namespace ostrel {

namespace testing {

// Logical colours of the render fixture's maps (dark blue shows as blue,
// orange as dark red).
inline constexpr int kWhite = 0, kBlack = 3, kBlue = 4, kGreen = 5, kDarkBlue = 6, kRed = 7, kYellow = 8,
                     kOrange = 9, kCyan = 10, kMagenta = 15;

}  // namespace testing

class RenderFixture : public MapSetFixture {
 protected:
  RenderFixture() {
    GetMapCanvas().Destroy();
    GetMapCanvas().Create(&display_);
    InitMapEngine();
    SetCurrentSurface(kSurfaceMapImage);
  }
  ~RenderFixture() override {
    ClearMapClipRegion();
    SetLabelsEnabled(0);
    GetMapCanvas().Destroy();
  }

  // Mounts and opens the set with its layers enabled at the current level.
  void OpenRenderSet(const mapwrite::MapSetWriter& writer = testing::RenderMapSet()) {
    Mount(writer);
    ASSERT_EQ(OpenSet(), 1);
    ApplyZoomLevel();
  }
  void Render() { mapimage::DrawMapSetImage(Set()); }

  // The logical colour of a map image pixel; nothing for a colour outside
  // the 16 of the palette.
  static std::optional<int> ColourAt(int x, int y) {
    const gdi::Pixel p = GetMapCanvas().PixelAt(x, y);
    for (int c = 0; c < 16; ++c) {
      if (GetMapCanvas().LogicalPixel(c) == p) return c;
    }
    return std::nullopt;
  }
  static bool Is(int x, int y, int colour) { return GetMapCanvas().PixelAt(x, y) == GetMapCanvas().LogicalPixel(colour); }
  // Pixels of the colour in a map image rectangle (inclusive).
  static int Count(int colour, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += Is(x, y, colour) ? 1 : 0;
    return n;
  }
  // The pixel of a layer integer at the configured view.
  static int Px(int32_t v) { return int(v * 95.75 / 1024.0); }

  gui::GuiDisplay display_;
};

}  // namespace ostrel
