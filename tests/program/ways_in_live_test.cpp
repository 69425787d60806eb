// End to end: every screen has a way in by keys from the navigation pages.
// For each row that opens a screen no other row reaches, the real program,
// headless, on the demonstration root past its first start (two user
// waypoints and a stored route put into MEMORY.DAT), is walked by keys:
// the menu shows the row highlighted inside its box, ENTER on it opens the
// screen (found by its title and its texts, drawn with our fonts in the
// snapshot), and ESC on the screen returns to the menu's owner (the page,
// the route list, the waypoint list or the setup menu).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/maths_constants.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace ways_in_live {

using gui::BuiltInFontId;
using testing::kPi;

using testing::kNavPageIndex;
using testing::kShowPositionTips;
using testing::kWaypointRecordSize;
using testing::kWaypointStore;
using testing::RouteRecord;
constexpr int32_t kSatellitePage = 0, kMapPage = 1;
using testing::kHighlightBlue;
using testing::kWholeScreen;

// A text and the font it is drawn in.
struct Shown {
  const char* text;
  BuiltInFontId font;
};

struct WayIn {
  const char* name;
  int32_t page;          // the navigation page the run starts on
  std::string toRow;     // keys from the page: the menu open, the row highlighted
  gui::GuiRect menuBox;  // where the menu's rows show
  const char* row;       // the row's text (list font)
  std::vector<Shown> screen;  // the screen ENTER opens: its title first
  Shown owner;                // what shows again after ESC
};

// Keys of the script.
const std::string kMenu = "char m\nwait 300\n";
std::string Keys(const char* key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += std::string("key ") + key + "\n";
  return keys + "wait 200\n";
}
std::string Up(int n) { return Keys("0x26", n); }
std::string Down(int n) { return Keys("0x28", n); }
const std::string kEnter = "key 13\nwait 500\n";

// MENU, "Setup" (the fifth row), ENTER.
const std::string kToSetup = kMenu + Down(4) + kEnter;
// MENU, "Database" (two up from the top row), ENTER, "User Waypoint" (below
// the town's map group), ENTER, "Position" in the Nearest To choice: the
// user waypoints nearest first, for browsing.
const std::string kToWaypointList = kMenu + Up(2) + kEnter + Down(1) + kEnter + kEnter;
// MENU, "Routes" (the fourth row), ENTER, the stored route below the track.
const std::string kToRoute = kMenu + Down(3) + kEnter + Down(1);

const gui::GuiRect kPageMenu(46, 50, 193, 269);       // the satellite status page's
const gui::GuiRect kMapMenu(46, 48, 193, 271);        // the map page's, with its strip
const gui::GuiRect kRouteMenu(38, 96, 201, 221);      // a stored route's, widened by its scroll bar
const gui::GuiRect kWaypointMenu(46, 48, 193, 271);   // the waypoint list's
const gui::GuiRect kSetupMenuRows(0, 22, 239, 319);

const Shown kSatellitePageShown{"Power External", BuiltInFontId::kBArial16};
const Shown kSetupMenuShown{"Setup Menu", BuiltInFontId::kBArial16};
const Shown kWaypointListShown{"User Waypoint", BuiltInFontId::kBArial16};

std::vector<WayIn> Cases() {
  return {
      {"Alarms", kSatellitePage, kMenu + Up(3), kPageMenu, "Alarms",
       {{"Alarms", BuiltInFontId::kBArial16}, {"Anchor:", BuiltInFontId::kArial15},
        {"No Messages", BuiltInFontId::kArial15}},
       kSatellitePageShown},
      {"Database", kSatellitePage, kMenu + Up(2), kPageMenu, "Database",
       {{"Database", BuiltInFontId::kBArial16}, {"User Waypoint", BuiltInFontId::kArial15}},
       kSatellitePageShown},
      {"Tips", kSatellitePage, kMenu + Up(1), kPageMenu, "Tips",
       {{"Tips on...", BuiltInFontId::kBArial16}, {"Nav Screen", BuiltInFontId::kArial15},
        {"User Waypoint", BuiltInFontId::kArial15}},
       kSatellitePageShown},
      {"ProfileSourceFromTheMap", kMapPage, kMenu + Up(1), kMapMenu, "Vert. Profile...",
       {{"Vert. Profile", BuiltInFontId::kBArial16}, {"Track History", BuiltInFontId::kArial15},
        {"Path Check", BuiltInFontId::kArial15}},
       {"Heading", BuiltInFontId::kBArial15}},
      // A route's menu ends with the route's own profile; the source
      // chooser is the map page's alone.
      {"ProfileOfARoute", kSatellitePage, kToRoute + kMenu + Up(1), kRouteMenu, "Vertical Profile",
       {{"Route 1", BuiltInFontId::kB11Arial}, {"Elevation", BuiltInFontId::kBArial15},
        {"Min:", BuiltInFontId::kBArial15}},
       {"WAYNEAR .. WAYFAR", BuiltInFontId::kArial15}},
      {"ProjectionFromTheWaypointList", kSatellitePage, kToWaypointList + kMenu + Up(1), kWaypointMenu, "Projection",
       {{"Projection", BuiltInFontId::kBArial16}, {"From", BuiltInFontId::kArial15},
        {"Position", BuiltInFontId::kArial15}},
       kWaypointListShown},
      {"EditFromTheWaypointList", kSatellitePage, kToWaypointList + kMenu, kWaypointMenu, "Edit WPT",
       {{"Edit WPT", BuiltInFontId::kBArial16}, {"WAYFREE", BuiltInFontId::kBArial16}, {"Location", BuiltInFontId::kArial11}},
       kWaypointListShown},
      {"BaudRate", kSatellitePage, kToSetup + Up(4), kSetupMenuRows, "Baud Rate",
       {{"Baud Rate", BuiltInFontId::kBArial16}, {"4800 Baud", BuiltInFontId::kArial15},
        {"57600 Baud", BuiltInFontId::kArial15}},
       kSetupMenuShown},
      {"ElevMode", kSatellitePage, kToSetup + Up(3), kSetupMenuRows, "Elev Mode",
       {{"Elev Mode", BuiltInFontId::kBArial16}, {"3D", BuiltInFontId::kArial15}, {"2D", BuiltInFontId::kArial15}},
       kSetupMenuShown},
      {"Region", kSatellitePage, kToSetup + Up(2), kSetupMenuRows, "Region",
       {{"Region", BuiltInFontId::kBArial16}, {"Enter Coord", BuiltInFontId::kArial15},
        {"Europe", BuiltInFontId::kArial15}},
       kSetupMenuShown},
      {"Contrast", kSatellitePage, kToSetup + Up(1), kSetupMenuRows, "Contrast",
       {{"Contrast", BuiltInFontId::kBArial16}},
       kSetupMenuShown},
  };
}

// Three waypoints north of the first start's position (33 N 87 W), the
// nearest in no route (the list's first row, which "Edit WPT" edits without
// a question), and route 1 from the next one to the farthest.
void StoreWaypointsAndRoute(const std::filesystem::path& memoryDat) {
  const std::vector<uint8_t> nearer = testing::UserWaypointBytes("WAYNEAR", 33.01, -87.0);
  const std::vector<uint8_t> farther = testing::UserWaypointBytes("WAYFAR", 33.03, -87.0);
  const std::vector<uint8_t> free = testing::UserWaypointBytes("WAYFREE", 33.002, -87.0);
  ASSERT_TRUE(testing::PatchMemoryDatRecord(memoryDat, kWaypointStore, 0, nearer.data(), nearer.size()));
  ASSERT_TRUE(
      testing::PatchMemoryDatRecord(memoryDat, kWaypointStore, kWaypointRecordSize, farther.data(), farther.size()));
  ASSERT_TRUE(
      testing::PatchMemoryDatRecord(memoryDat, kWaypointStore, 2 * kWaypointRecordSize, free.data(), free.size()));
  std::vector<uint8_t> route(490, 0);
  const int16_t points[4] = {0, 0, 0, 1};  // (kind, slot) pairs
  std::memcpy(route.data(), points, sizeof points);
  const float leg[3] = {2224.0f, 0.0f, float(kPi)};  // length, bearing, back bearing
  std::memcpy(&route[124], leg, sizeof leg);
  route[484] = 1;  // one leg
  route[489] = 1;  // in use
  ASSERT_TRUE(testing::PatchMemoryDatRecord(memoryDat, RouteRecord(0), 0, route.data(), route.size()));
}

int BlueIn(const std::vector<uint32_t>& shot, const gui::GuiRect& r) {
  int n = 0;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) n += (shot[size_t(y) * 240 + size_t(x)] & 0xFFFFFF) == kHighlightBlue;
  return n;
}

void PrintTo(const WayIn& c, std::ostream* os) { *os << c.name; }

class WaysInLive : public testing::LiveProgram, public ::testing::WithParamInterface<WayIn> {};

TEST_P(WaysInLive, TheRowOpensItsScreenAndEscReturnsToTheOwner) {
  const WayIn& c = GetParam();
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kNavPageIndex, c.page));
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kShowPositionTips, uint8_t{0}));
  StoreWaypointsAndRoute(MemoryDat());
  ASSERT_EQ(Run(std::string(testing::kLaterStart) + "shot page\n" + c.toRow + "shot menu\n" + kEnter +
                "shot screen\nkey 0x1B\nwait 500\nshot back\nquit\n"),
            0);

  const std::vector<uint32_t> menu = Shot("menu");
  const int top = testing::TextTop(menu, c.menuBox, c.row, BuiltInFontId::kArial15);
  ASSERT_GE(top, 0) << "the row shows inside the menu's box";
  const int h = int(gui::BuiltInFont(BuiltInFontId::kArial15)->height);
  EXPECT_GT(BlueIn(menu, gui::GuiRect(c.menuBox.left, top, c.menuBox.right, top + h - 1)), 300)
      << "and is highlighted";

  const std::vector<uint32_t> screen = Shot("screen");
  for (const Shown& s : c.screen) EXPECT_TRUE(testing::Shows(screen, kWholeScreen, s.text, s.font)) << s.text;

  const std::vector<uint32_t> back = Shot("back");
  EXPECT_FALSE(testing::Shows(back, kWholeScreen, c.screen.front().text, c.screen.front().font)) << "ESC closed it";
  EXPECT_TRUE(testing::Shows(back, kWholeScreen, c.owner.text, c.owner.font)) << c.owner.text;
}

INSTANTIATE_TEST_SUITE_P(Rows, WaysInLive, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace ways_in_live
}  // namespace ostrel
