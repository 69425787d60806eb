// End to end: the elevation profile of a route in the real program,
// headless, on the demonstration root (the town Korvenik with its elevation
// data, docs/demo_map_set.md). Three waypoints in the town are put into
// MEMORY.DAT and made into a route through the route editor; MENU on the
// route, "Vertical Profile": the shot shows the profile area in green
// inside the graph and the "Min:" and "Max:" values in the strip; zoom in,
// zoom out and the left and right keys change what is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/maths_constants.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace profile_live {

using gui::BuiltInFontId;
using testing::Shows;

using testing::kDeg;
using testing::kDistanceUnits;
using testing::kElevationUnits;
using testing::kNavPageIndex;
using testing::kShowPositionTips;
using testing::kWaypointRecordSize;
using testing::kWaypointStore;
constexpr int32_t kLargeDataPage = 3, kMetres = 0, kKilometres = 2;
constexpr uint32_t kGreen = 0x008000;

// Across the town from the river valley up the hills to the north
// (docs/demo_map_set.md): 45.000 N .. 45.040 N along 16.000 E and 16.010 E.
struct Point {
  const char* name;
  double lat, lon;
};
const Point kPoints[] = {{"PFA", 45.000, 16.000}, {"PFB", 45.020, 16.010}, {"PFC", 45.040, 16.000}};

void PutWaypoint(const std::filesystem::path& memoryDat, int slot, const Point& p) {
  std::vector<uint8_t> bytes(kWaypointRecordSize, 0);
  std::memcpy(bytes.data(), p.name, std::strlen(p.name));
  const double lat = p.lat * kDeg, lon = p.lon * kDeg;
  std::memcpy(&bytes[16], &lat, 8);
  std::memcpy(&bytes[24], &lon, 8);
  bytes[40] = 1;
  ASSERT_TRUE(
      testing::PatchMemoryDatRecord(memoryDat, kWaypointStore, slot * kWaypointRecordSize, bytes.data(), bytes.size()));
}

int Green(const std::vector<uint32_t>& shot, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) n += shot[size_t(y) * 240 + size_t(x)] == kGreen ? 1 : 0;
  return n;
}

class ProfileLive : public testing::LiveProgram {};

const std::string kStart = "wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 800\n";
// MENU, "Routes"; "1 Empty"; the editor.
const std::string kOpenEditor =
    kStart + "char m\nwait 200\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\nwait 300\nkey 0x28\nwait 200\nkey 13\nwait 300\n";

TEST_F(ProfileLive, TheVerticalProfileOfARouteShowsItsAreaAndRange) {
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kNavPageIndex, kLargeDataPage));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kShowPositionTips, uint8_t{0}));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kElevationUnits, kMetres));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kDistanceUnits, kKilometres));
  for (int slot = 0; slot < 3; ++slot) PutWaypoint(MemoryDat(), slot, kPoints[slot]);
  // The rows of the nearest list, top to bottom (the nearest first).
  std::vector<testing::TextRows> nearest = TextInkAfter(kOpenEditor + testing::kNearestWaypointsFromRouteEditor,
                                                        gui::GuiRect(0, 22, 239, 220), {"PFA", "PFB", "PFC"},
                                                        BuiltInFontId::kArial15);
  for (size_t i = 0; i < nearest.size(); ++i) ASSERT_GE(nearest[i].top, 0) << kPoints[i].name;
  std::sort(nearest.begin(), nearest.end(),
            [](const testing::TextRows& a, const testing::TextRows& b) { return a.top < b.top; });
  // The editor; three points; "Save Route".
  std::string script = kOpenEditor;
  for (const testing::TextRows& row : nearest) script += testing::AddNearestWaypoint(row);
  script += "char m\nwait 200\nkey 0x28\nkey 13\nwait 300\nshot list\n";
  // MENU on the stored route: "Vertical Profile" is its seventh row.
  script += "char m\nwait 200\n";
  for (int i = 0; i < 6; ++i) script += "key 0x28\n";
  script += "key 13\nwait 1500\nshot profile\n";
  script += "char +\nwait 400\nshot zoomed\nkey 0x27\nwait 300\nshot right\nkey 0x25\nwait 300\nshot left\n"
            "char -\nwait 400\nshot whole\nquit\n";
  ASSERT_EQ(Run(script), 0);

  // The editor lists the waypoints nearest first from the first start's
  // position: the route runs one way or the other across the town.
  const std::vector<uint32_t> list = Shot("list");
  const gui::GuiRect rows(0, 22, 239, 238);
  EXPECT_TRUE(Shows(list, rows, "1 PFA .. PFC", BuiltInFontId::kArial15) ||
              Shows(list, rows, "1 PFC .. PFA", BuiltInFontId::kArial15));
  const std::vector<uint32_t> profile = Shot("profile");
  EXPECT_GT(Green(profile, 4, 8, 235, 188), 3000) << "the profile area inside the graph";
  EXPECT_EQ(Green(profile, 0, 252, 239, 319), 0) << "nothing of it in the strip";
  const gui::GuiRect strip(0, 252, 239, 319);
  EXPECT_TRUE(Shows(profile, strip, "Elevation", BuiltInFontId::kBArial15));
  EXPECT_TRUE(Shows(profile, strip, "Min:", BuiltInFontId::kBArial15));
  EXPECT_TRUE(Shows(profile, strip, "Max:", BuiltInFontId::kBArial15));
  EXPECT_TRUE(Shows(profile, gui::GuiRect(0, 228, 239, 251), "Route 1", BuiltInFontId::kB11Arial));
  // Each key changes the graph; zooming out again returns to the whole
  // route.
  const std::vector<uint32_t> zoomed = Shot("zoomed"), right = Shot("right"), left = Shot("left"),
                              whole = Shot("whole");
  auto graph = [](const std::vector<uint32_t>& shot) {
    return std::vector<uint32_t>(shot.begin() + 8 * 240, shot.begin() + 240 * 240);
  };
  EXPECT_NE(graph(zoomed), graph(profile));
  EXPECT_NE(graph(right), graph(zoomed));
  EXPECT_NE(graph(left), graph(right));
  EXPECT_EQ(graph(whole), graph(profile));
}

}  // namespace profile_live
}  // namespace ostrel
