// End to end: the real program, headless, maps GDAL only for a raster map.
// The dynamic loader's own log (LD_DEBUG=files) lists every library the run
// loads, at start-up and later: a start and quit without a raster map loads
// no libgdal (and, headless, no SDL), a stored raster map does. With GDAL missing (an unloadable
// file of its name first on the library path) the program says so on
// standard error, works on, and keeps the raster map setting.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/geotiff_writer.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace raster_library_live {

using gui::BuiltInFontId;

using testing::kNavPageIndex;
using testing::kRasterMapFile;
using testing::kRasterMapStorage;
using testing::kShowPositionTips;

bool Mentions(const std::string& log, const char* text) { return log.find(text) != std::string::npos; }

class RasterLibraryStart : public testing::DemoRootProgram {};
class RasterLibraryLive : public testing::LiveProgram {};

TEST_F(RasterLibraryStart, AStartAndQuitWithoutARasterMapLoadsNoGdal) {
  std::string log;
  ASSERT_EQ(RunWithErrors("wait 500\nshot first\nquit\n", log, "LD_DEBUG=files"), 0) << log;
  EXPECT_TRUE(HasShot("first"));
  EXPECT_TRUE(Mentions(log, "file=libpng16.so")) << "the loader's log lists the libraries";
  EXPECT_FALSE(Mentions(log, "libgdal")) << log;
  // Nor, headless, the window's library and what it links.
  for (const char* library : {"libSDL2", "libX11", "libpulse", "libasound", "libdbus"}) {
    EXPECT_FALSE(Mentions(log, library)) << library;
  }
}

TEST_F(RasterLibraryLive, ARasterMapLoadsGdalAndWithoutGdalTheRestWorks) {
  testing::GeoTiffSpec town;
  town.width = 60;
  town.height = 40;
  town.geoTransform = testing::NorthUpDegrees(15.9, 45.1, 0.005);
  town.pixel = [](int x, int y, uint8_t* v) { testing::FillPattern(x, y, v, 3); };
  ASSERT_TRUE(testing::WriteGeoTiff(root_.Internal() / "town.tif", town));
  char name[14] = "town.tif";
  ASSERT_TRUE(testing::PatchMemoryDatSettings(MemoryDat(), kRasterMapFile, name, sizeof name));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kRasterMapStorage, int32_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kNavPageIndex, int32_t{4}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kShowPositionTips, uint8_t{0}));
  // MENU (the keypad's 'm') opens the page menu, ESC closes it.
  const std::string script =
      std::string(testing::kLaterStart) + "char m\nwait 300\nshot menu\nkey 0x1B\nwait 300\nquit\n";

  // GDAL missing: an empty file of its name comes first on the path.
  root_.WriteFile("no-gdal/" OSTREL_GDAL_LIBRARY, "");
  std::string without;
  ASSERT_EQ(RunWithErrors(script, without, "LD_LIBRARY_PATH='" + Dir() + "/no-gdal'"), 0) << without;
  EXPECT_TRUE(Mentions(without, "ostrel: raster map DaVadero\\town.tif not shown: GDAL is not available"))
      << without;
  EXPECT_TRUE(testing::Shows(Shot("menu"), gui::GuiRect(46, 48, 193, 75), "Menu", BuiltInFontId::kBArial16))
      << "the program works on";
  char kept[14] = {};
  ASSERT_TRUE(testing::ReadMemoryDatSettings(MemoryDat(), kRasterMapFile, kept, sizeof kept));
  EXPECT_STREQ(kept, "town.tif") << "the raster map stays chosen";

  // GDAL there: the same start loads it and opens the map quietly.
  std::string with;
  ASSERT_EQ(RunWithErrors(script, with, "LD_DEBUG=files"), 0) << with;
  EXPECT_TRUE(Mentions(with, "file=" OSTREL_GDAL_LIBRARY)) << with;
  EXPECT_FALSE(Mentions(with, "not shown"));
}

}  // namespace raster_library_live
}  // namespace ostrel
