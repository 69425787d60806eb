// End to end: the real program, headless, maps GDAL only for a raster map.
// The dynamic loader's own log (LD_DEBUG=files) lists every library the run
// loads, at start-up and later: a start and quit without a raster map loads
// no libgdal, a stored raster map does. With GDAL missing (an unloadable
// file of its name first on the library path) the program says so on
// standard error, works on, and keeps the raster map setting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gui/builtin_fonts.h"
#include "tests/app/live_program.h"
#include "tests/support/geotiff_writer.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using gui::BuiltInFontId;

// Settings offsets.
constexpr uint32_t kNavPageIndex = 8, kShowPositionTips = 1004, kRasterMapFile = 1216, kRasterMapStorage = 1232;

struct Finished {
  int code = -1;
  std::string errors;  // standard error, the loader's log included
};

// Runs the program on the root with the script and extra environment
// assignments.
Finished RunWith(testing::TestRoot& root, const std::string& environment, const std::string& script) {
  root.WriteFile("script.txt", script);
  const std::string dir = root.Path().string();
  const std::string out = testing::RunTool(environment + " '" + OSTREL_BINARY + "' --root '" + dir +
                                           "' --headless --script '" + dir + "/script.txt' --shots '" + dir +
                                           "/shots' 2>&1 >/dev/null; echo \"exit $?\"");
  Finished f;
  const size_t last = out.rfind("exit ");
  if (last == std::string::npos) return f;
  f.code = std::atoi(out.c_str() + last + 5);
  f.errors = out.substr(0, last);
  return f;
}

bool Mentions(const std::string& log, const char* text) { return log.find(text) != std::string::npos; }

class RasterLibraryStart : public testing::DemoRootProgram {};
class RasterLibraryLive : public testing::LiveProgram {};

TEST_F(RasterLibraryStart, AStartAndQuitWithoutARasterMapLoadsNoGdal) {
  const Finished run = RunWith(root_, "LD_DEBUG=files", "wait 500\nshot first\nquit\n");
  ASSERT_EQ(run.code, 0) << run.errors;
  EXPECT_TRUE(HasShot("first"));
  EXPECT_TRUE(Mentions(run.errors, "file=libpng16.so")) << "the loader's log lists the libraries";
  EXPECT_FALSE(Mentions(run.errors, "libgdal")) << run.errors;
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
  const std::string script = std::string(testing::kLaterStart) + "char m\nwait 300\nshot menu\nkey 0x1B\nwait 300\nquit\n";

  // GDAL missing: an empty file of its name comes first on the path.
  root_.WriteFile("no-gdal/" OSTREL_GDAL_LIBRARY, "");
  const Finished without = RunWith(root_, "LD_LIBRARY_PATH='" + Dir() + "/no-gdal'", script);
  ASSERT_EQ(without.code, 0) << without.errors;
  EXPECT_TRUE(Mentions(without.errors, "ostrel: raster map DaVadero\\town.tif not shown: GDAL is not available"))
      << without.errors;
  EXPECT_TRUE(testing::Shows(Shot("menu"), gui::GuiRect(46, 48, 193, 75), "Menu", BuiltInFontId::kBArial16))
      << "the program works on";
  char kept[14] = {};
  ASSERT_TRUE(testing::ReadMemoryDatSettings(MemoryDat(), kRasterMapFile, kept, sizeof kept));
  EXPECT_STREQ(kept, "town.tif") << "the raster map stays chosen";

  // GDAL there: the same start loads it and opens the map quietly.
  const Finished with = RunWith(root_, "LD_DEBUG=files", script);
  ASSERT_EQ(with.code, 0) << with.errors;
  EXPECT_TRUE(Mentions(with.errors, "file=" OSTREL_GDAL_LIBRARY)) << with.errors;
  EXPECT_FALSE(Mentions(with.errors, "not shown"));
}

}  // namespace
}  // namespace ostrel
