// End to end: finding a street address in the real program, headless, on
// the demonstration town. GOTO, the town's group, "Address": the street
// list's name dialog completes "JAV" to Javor St, the list shows its
// segments, the chosen one fills the number block, the typed house number
// 14 is placed on the segment, and Mark opens the mark screen with the name
// "Adrs001" and the composed message; Save stores the placed point. With
// NAD27 as the display datum the mark screen shows the point as PROJ's
// cs2cs gives it, while the stored waypoint is still the WGS 84 point. A
// street found by name in the "Streets, Roads" list becomes the Goto target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/demo/demo_map_writer.h"
#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/maths_constants.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace address_search_live {

using gui::BuiltInFontId;
using testing::Shows;

using testing::kDeg;
using testing::kNavPageIndex;
using testing::kPrimaryDatum;
using testing::kShowPositionTips;
using testing::kWholeScreen;
constexpr int16_t kNad27 = 1;

// Page, MENU, GOTO, the town's group, "Address", JAV, the first Javor St
// segment, the number 14 typed over the block's default, Mark.
const std::string kAddressScript =
    "wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 800\n"
    "char m\nwait 300\nkey 0x28\nkey 0x28\nwait 100\nkey 13\nwait 500\n"  // GOTO
    "key 13\nwait 500\n"                                                   // Korvenik
    "key 13\nwait 800\n"                                                   // Address
    "char J\nchar A\nchar V\nwait 300\nshot typed\n"
    "key 13\nwait 500\nshot list\n"
    "key 13\nwait 500\nshot street\n"
    "key 13\nwait 200\nkey 0x25\nkey 0x25\nchar 1\nchar 4\nkey 13\nwait 500\nshot number\n"
    "key 0x28\nkey 0x28\nkey 13\nwait 800\nshot mark\n"
    "key 13\nwait 500\nquit\n";

struct StoredWaypoint {
  std::string name;
  double latitude = 0, longitude = 0;
};

std::vector<StoredWaypoint> ReadStoredWaypoints(const std::filesystem::path& memoryDat) {
  const std::string command = std::string("'") + OSTREL_PYTHON + "' '" + OSTREL_SOURCE_DIR +
                              "/tests/program/memory_dat_waypoints.py' '" + memoryDat.string() + "'";
  std::vector<StoredWaypoint> waypoints;
  if (FILE* out = popen(command.c_str(), "r")) {
    char name[16];
    int slot = 0, icon = 0, status = 0;
    unsigned time = 0;
    double height = 0;
    StoredWaypoint w;
    while (std::fscanf(out, "%d %15s %d %lf %lf %lf %u %d", &slot, name, &icon, &w.latitude, &w.longitude, &height,
                       &time, &status) == 8) {
      w.name = name;
      waypoints.push_back(w);
    }
    pclose(out);
  }
  return waypoints;
}

// House 14 on the first Javor St segment (x = -900 m, from y = -1500 m north
// to -1200 m; 2..20 on its first side): 12/18 of the way.
demo::DemoLonLat ExpectedPoint() {
  return demo::DemoToLonLat(demo::DemoPosition{-900, -1500 + 300.0 * 12 / 18});
}

// Degrees as the position block shows them: minutes to three places and
// the hemisphere letter ("59.298N").
std::string MinutesText(double degrees, char positive, char negative) {
  const double a = std::fabs(degrees);
  const double minutes = (a - std::floor(a)) * 60;
  char text[32];
  std::snprintf(text, sizeof text, "%06.3f%c", minutes, degrees >= 0 ? positive : negative);
  return text;
}

bool ShowsInAnyFont(const std::vector<uint32_t>& shot, const std::string& text) {
  for (BuiltInFontId font : {BuiltInFontId::kBArial16, BuiltInFontId::kBArial19, BuiltInFontId::kArial15,
                             BuiltInFontId::kBArial15, BuiltInFontId::kBArial21})
    if (Shows(shot, kWholeScreen, text, font)) return true;
  return false;
}

class AddressSearchLive : public testing::LiveProgram {};

TEST_F(AddressSearchLive, AStreetAndANumberBecomeAMarkedWaypoint) {
  ASSERT_EQ(Run(kAddressScript), 0);
  EXPECT_TRUE(ShowsInAnyFont(Shot("typed"), "JAVOR ST")) << "the first street with JAV";
  EXPECT_TRUE(ShowsInAnyFont(Shot("list"), "Javor St, 2-20, 1-19, Korvenik")) << "the first segment's row";
  const std::vector<uint32_t> street = Shot("street");
  EXPECT_TRUE(ShowsInAnyFont(street, "20-2"));
  EXPECT_TRUE(ShowsInAnyFont(street, "19-1"));
  EXPECT_TRUE(ShowsInAnyFont(street, "Korvenik, IN 47304"));
  const std::vector<uint32_t> mark = Shot("mark");
  EXPECT_TRUE(ShowsInAnyFont(mark, "Adrs001"));
  EXPECT_TRUE(ShowsInAnyFont(mark, "14 Javor St Korvenik, IN")) << "the composed message";
  const demo::DemoLonLat expected = ExpectedPoint();
  EXPECT_TRUE(ShowsInAnyFont(mark, MinutesText(expected.latitude, 'N', 'S')));
  EXPECT_TRUE(ShowsInAnyFont(mark, MinutesText(expected.longitude, 'E', 'W')));

  bool found = false;
  for (const StoredWaypoint& w : ReadStoredWaypoints(MemoryDat())) {
    if (w.name != "Adrs001") continue;
    found = true;
    EXPECT_NEAR(w.latitude, expected.latitude * kDeg, 2e-7);
    EXPECT_NEAR(w.longitude, expected.longitude * kDeg, 2e-7);
  }
  EXPECT_TRUE(found) << "Save stored the placed point";
}

TEST_F(AddressSearchLive, InNad27TheMarkScreenShowsTheShiftedPointAndStoresWgs84) {
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kPrimaryDatum, kNad27));
  ASSERT_EQ(Run(kAddressScript), 0);
  const demo::DemoLonLat expected = ExpectedPoint();
  // The datum table's NAD27 shift as PROJ applies it.
  std::ostringstream command;
  command.precision(12);
  command << "echo '" << expected.longitude << " " << expected.latitude
          << "' | cs2cs -f %.9f +proj=longlat +datum=WGS84 +to +proj=longlat +a=6378206.4 +rf=294.9786982"
          << " +towgs84=-8,160,176";
  std::istringstream out(testing::RunTool(command.str()));
  double lon = 0, lat = 0;
  out >> lon >> lat;
  ASSERT_GT(lat, 44.0) << "cs2cs ran";
  ASSERT_NE(MinutesText(lat, 'N', 'S'), MinutesText(expected.latitude, 'N', 'S')) << "the shift shows";
  const std::vector<uint32_t> mark = Shot("mark");
  EXPECT_TRUE(ShowsInAnyFont(mark, MinutesText(lat, 'N', 'S')));
  EXPECT_TRUE(ShowsInAnyFont(mark, MinutesText(lon, 'E', 'W')));
  bool found = false;
  for (const StoredWaypoint& w : ReadStoredWaypoints(MemoryDat())) {
    if (w.name != "Adrs001") continue;
    found = true;
    EXPECT_NEAR(w.latitude, expected.latitude * kDeg, 2e-7) << "stored in WGS 84";
    EXPECT_NEAR(w.longitude, expected.longitude * kDeg, 2e-7);
  }
  EXPECT_TRUE(found);
}

TEST_F(AddressSearchLive, AStreetFoundByNameIsAGotoTarget) {
  // The started Goto takes the user back to the pages with the page key:
  // from the compass card on to the large data page, whose caption names
  // the destination.
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kNavPageIndex, int32_t{2}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kShowPositionTips, uint8_t{0}));
  // GOTO, Find By "Alphabetical", the town's group, "Streets, Roads", JAV,
  // the first row.
  ASSERT_EQ(Run("wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 800\n"
                "char m\nwait 300\nkey 0x28\nkey 0x28\nwait 100\nkey 13\nwait 500\n"
                "key 0x27\nwait 300\nkey 13\nwait 500\nkey 0x28\nwait 200\nkey 13\nwait 800\n"
                "char J\nchar A\nchar V\nkey 13\nwait 500\nshot streets\nkey 13\nwait 1500\nshot page\nquit\n"),
            0);
  EXPECT_TRUE(ShowsInAnyFont(Shot("streets"), "Javor St, 2-20, 1-19, Korvenik"));
  EXPECT_TRUE(Shows(Shot("page"), gui::GuiRect(0, 0, 239, 22), "To:Javor St", BuiltInFontId::kBArial16))
      << "the Goto runs to the street";
}

}  // namespace address_search_live
}  // namespace ostrel
