// End to end on the demonstration town Korvenik (docs/demo_map_set.md): a
// details screen opened from a map view stays whole while the map view
// beneath it is drawn, and ESC shows the map view's map whole again.
//
// Two user waypoints stand on Korvenik Ave, WPA at the centre (its crossing
// with Dolmir Rd) and WPB 600 m north. Two ways to a map view:
// - "Map View Route": MENU "Routes", a route made from WPA to WPB in the
//   route editor and saved, its menu's "Map View Route";
// - a user waypoint's "View": MENU "Database", "User Waypoint", "Position",
//   ENTER on WPA (its Goto declined), "View" on "Edit WPT".
// On the map view a tap puts the map cursor on the avenue; ENTER lists what
// lies there ("Select Item") and ENTER opens the first row's "Detail Info",
// a street's details, over the whole screen. The list closing lets the
// screens beneath draw its area again, the map view among them.
//
// Once the map is drawn and the details screen has had a periodic step, the
// details screen holds its own title bar, name box and list: no map colour
// anywhere on it, the list's lower band (beside the map view's scale panel
// and data strip) as empty as its middle.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "mapview/canvas/drawing_state.h"
#include "platform/gui/base/gui_types.h"
#include "tests/program/live_program.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/shown_text.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace map_view_details_live {

using gui::GuiRect;

using testing::kWaypointRecordSize;
using testing::kWaypointStore;
// 600 m north of the centre (111,132 m a degree of latitude).
constexpr double kNorthLatitude = 45.0 + 600.0 / 111132.0;

using testing::KeyPresses;
const std::string kDown = "key 0x28\n", kEnterKey = "key 13\n";

// From the route editor's append row: "Add WPT", "User Waypoint", nearest
// to the position, the list's row `row` (nearest first).
std::string AddUserWaypoint(int row, const char* name) {
  return kEnterKey + "until 20000 text Add WPT\n" + kDown + kEnterKey + "until 20000 text Nearest To\n" + kEnterKey +
         "until 20000 text " + name + "\n" + KeyPresses("0x28", row) + kEnterKey + "until 20000 text Create Route\n";
}

// From the map page: route 1 made from WPA and WPB and saved, then its
// "Map View Route" (the sixth row of a stored route's menu).
const std::string kToRouteView = testing::kOpenRoutes + kDown + kEnterKey + "until 20000 text Create Route\n" +
                                 AddUserWaypoint(0, "WPA") + AddUserWaypoint(1, "WPB") +
                                 "char m\nuntil 20000 text Save Route\n" + kDown + kEnterKey +
                                 "until 20000 text WPA .. WPB\nchar m\nuntil 20000 text Activate Route\n" +
                                 KeyPresses("0x28", 5) + kEnterKey + "until 20000 not text Route List\n";

// From the map page: MENU "Database", "User Waypoint", "Position", WPA
// (the nearest), its Goto declined, and "View" on the edit screen.
const std::string kToWaypointView = testing::kOpenDatabase + kDown + kEnterKey + "until 20000 text Position\n" +
                                    kEnterKey + "until 20000 text WPA\n" + kEnterKey + testing::kDeclineGoto +
                                    "until 20000 text Edit WPT\ntap 176 299\nuntil 20000 not text Edit WPT\n";

struct Journey {
  const char* name;
  std::string toView;  // from the map page to the map view
  const char* street;  // the first row under the cursor
  const char* scale;   // the map view's scale
};
void PrintTo(const Journey& j, std::ostream* out) { *out << j.name; }

std::vector<Journey> Journeys() {
  return {{"MapViewRoute", kToRouteView, "N Korvenik Ave", "0.20mi"},
          {"WaypointView", kToWaypointView, "Oblak Ln", "1.20mi"}};
}

// The tap: on the avenue, 32 pixels above the middle of the map.
std::string Script(const Journey& j) {
  std::string s = testing::kLaterStart;
  s += "key 0x6A\nuntil 20000 map-drawn\n";
  s += j.toView + "until 20000 map-drawn\nshot view\n";
  s += "tap 120 100\nuntil 20000 cursor-named\nuntil 20000 map-drawn\n";
  s += kEnterKey + "until 20000 text Select Item\n";
  // The details screen's buttons show, whatever lies over its top.
  s += kEnterKey + "until 20000 text Profile\nuntil 20000 map-drawn\nuntil 20000 step\nshot details\n";
  s += "key 0x1B\nuntil 20000 not text Profile\nuntil 20000 map-drawn\nuntil 20000 step\nshot back\nquit\n";
  return s;
}

using testing::PixelAt;

// The map's own colours: the town's blocks, its streets, main roads and
// buildings, the contour lines. The details screen draws with none of them.
using testing::kStreetYellow;
using testing::kTownBlock;
constexpr uint32_t kMapColours[] = {kTownBlock, kStreetYellow, 0xFFA500, 0x6B6B6B, 0x008400};

int CountColour(const std::vector<uint32_t>& shot, const GuiRect& area, uint32_t colour) {
  int n = 0;
  for (int y = area.top; y <= area.bottom; ++y)
    for (int x = area.left; x <= area.right; ++x) n += PixelAt(shot, x, y) == colour;
  return n;
}

using testing::kWholeScreen;
const GuiRect kTitleBar(0, 0, 239, 21);
const GuiRect kNameBox(0, 22, 239, 45);
// The list's inside left of its scroll bar: the rows the map data strip's
// top and the scale panel share with it, and a row of the list's empty
// middle.
const GuiRect kListBand(2, 255, 214, 275);
constexpr int kListMiddleY = 180;
// The map of the map view, above its scale panel and data strip.
const GuiRect kMapArea(0, 0, 239, 245);
using testing::kScalePanel;

class MapViewDetailsLive : public testing::TownCentreProgram, public ::testing::WithParamInterface<Journey> {
 protected:
  void SetUp() override {
    TownCentreProgram::SetUp();
    if (HasFatalFailure()) return;
    const std::vector<uint8_t> a = testing::UserWaypointBytes("WPA", 45.0, 16.0);
    const std::vector<uint8_t> b = testing::UserWaypointBytes("WPB", kNorthLatitude, 16.0);
    ASSERT_TRUE(testing::PatchMemoryDatRecord(MemoryDat(), kWaypointStore, 0, a.data(), a.size()));
    ASSERT_TRUE(testing::PatchMemoryDatRecord(MemoryDat(), kWaypointStore, kWaypointRecordSize, b.data(), b.size()));
  }
};

TEST_P(MapViewDetailsLive, TheMapBeneathDoesNotDrawOverTheDetails) {
  const Journey& j = GetParam();
  ASSERT_EQ(Run(Script(j)), 0);
  const std::vector<uint32_t> view = Shot("view"), details = Shot("details"), back = Shot("back");
  ASSERT_TRUE(testing::ShowsTextIn(view, kScalePanel, j.scale, DefaultMapTextFont())) << "the map view";
  ASSERT_GT(CountColour(view, kMapArea, kTownBlock), 2000) << "the town on the map view";

  // The details screen's own title bar and name box.
  EXPECT_TRUE(testing::ShowsTextIn(details, kTitleBar, "Detail Info", DefaultTextFont()));
  EXPECT_TRUE(testing::ShowsTextIn(details, kNameBox, j.street, DefaultTextFont()));
  // Its list's lower band is the list's empty background, as its middle is:
  // no map, no scale.
  const uint32_t listBackground = PixelAt(details, kListBand.left, kListMiddleY);
  const int band = (kListBand.right - kListBand.left + 1) * (kListBand.bottom - kListBand.top + 1);
  EXPECT_EQ(CountColour(details, kListBand, listBackground), band);
  for (const uint32_t colour : kMapColours)
    EXPECT_EQ(CountColour(details, kWholeScreen, colour), 0) << std::hex << "map colour " << colour;

  // ESC: the map view again, its map drawn whole.
  EXPECT_FALSE(testing::ShowsTextIn(back, kTitleBar, "Detail Info", DefaultTextFont()));
  EXPECT_TRUE(testing::ShowsTextIn(back, kScalePanel, j.scale, DefaultMapTextFont()));
  for (const uint32_t colour : {kTownBlock, kStreetYellow})
    EXPECT_GE(CountColour(back, kMapArea, colour), CountColour(view, kMapArea, colour) * 9 / 10)
        << std::hex << "map colour " << colour;
}

INSTANTIATE_TEST_SUITE_P(Journeys, MapViewDetailsLive, ::testing::ValuesIn(Journeys()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace map_view_details_live
}  // namespace ostrel
