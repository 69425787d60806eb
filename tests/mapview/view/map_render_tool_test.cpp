// The map_render tool on a device root whose base-map container holds the
// render fixture: it writes the same picture as the render in the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mapview/view/map_coordinates.h"
#include "platform/host/png_file.h"
#include "tests/build_paths.h"
#include "tests/mapview/render_fixture.h"
#include "tests/support/foreign_program.h"

namespace ostrel {
namespace {

class MapRenderToolTest : public RenderFixture {};

TEST_F(MapRenderToolTest, WritesTheMapImageOfADeviceRoot) {
  CloseMapContainers();
  ASSERT_TRUE(AttachBytes(0, testing::RenderMapSet().Bytes(false), "basemap.vkx"));
  ASSERT_EQ(OpenSet(), 1);
  const int zoom = Set().Scales.CurrentIndex;
  Set().ShowStartupView();
  Set().ZoomToIndex(uint8_t(zoom));
  CenterMapOn(9.0, 47.0);
  ApplyZoomLevel();
  Render();
  const std::vector<uint32_t> expected = mapimage::MapImageRgb();
  const uint32_t blue = gdi::Rgb555ToRgb888(GetMapCanvas().LogicalPixel(4));
  ASSERT_GT(std::count(expected.begin(), expected.end(), blue), 1000) << "the lake";

  const std::filesystem::path png = root_.Path() / "out.png";
  const std::string command =
      testing::BuildProgramCommand(OSTREL_MAP_RENDER) + " --root '" + root_.Path().string() + "' --centre 9 47 --zoom " +
      std::to_string(zoom) + " '" + png.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<uint32_t> written;
  int width = 0, height = 0;
  std::string error;
  ASSERT_TRUE(host::ReadPng(png, written, width, height, &error)) << error;
  EXPECT_EQ(width, 384);
  EXPECT_EQ(height, 384);
  EXPECT_TRUE(written == expected);

  // A root without a base map is refused.
  const std::string empty = testing::BuildProgramCommand(OSTREL_MAP_RENDER) + " --root '" + (root_.Path() / "none").string() + "' '" +
                            (root_.Path() / "none.png").string() + "' 2> /dev/null";
  EXPECT_NE(std::system(empty.c_str()), 0);
}

}  // namespace
}  // namespace ostrel
