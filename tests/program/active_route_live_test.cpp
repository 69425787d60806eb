// End to end on the demonstration town Korvenik (docs/demo_map_set.md): a
// route made in the real program, headless, as a user makes it, and its legs
// on the map once it is followed.
//
// On the map page at 0.40 mi around the town centre: Mark stores WPT001 at
// the position; MENU "Routes", "1 Empty" opens the route editor, whose
// "Add WPT" takes Hotel Korvenik (the town's "Hotels", nearest the
// position), Korva Fuel West (its "Fuel") and WPT001 ("User Waypoint"); the
// two map objects become waypoints made for the route. "Save Route", ESC:
// the saved route is not drawn. "Activate Route", ESC: the map draws both
// legs west of the position, from the hotel to the station (2.2 km west)
// and back to WPT001, the active one in its red and orange band, the other
// as a black line in its white casing. "Map View Route" shows the whole
// route with its legs. Once without a receiver (the mark asks first) and
// once with the receiver emulator's fix at the centre.
//
// The shots are judged by the map's colours along the legs; the texts with
// our fonts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/language/font_roles.h"
#include "frame/language/ui_language.h"
#include "mapview/canvas/drawing_state.h"
#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/shown_text.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace active_route_live {

using gui::BuiltInFontId;
using gui::GuiRect;

// The position marker on the map page with its data strip, and the strip.
using testing::kMarkerY;
using testing::kScalePanel;
const GuiRect kStrip(0, 262, 239, 319);

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kOrange = 0xFFA500;
using testing::kTownBlock;

struct MapShot {
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[size_t(y) * 240 + size_t(x)] & 0xFFFFFF; }
};

// The active leg's band across a column: red and orange next to each other
// (the band runs red, orange, its dotted middle, orange, red; the other leg
// may cover part of it where the two meet).
bool ActiveBandAt(const MapShot& s, int x, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    const uint32_t a = s.At(x, y), b = s.At(x, y + 1);
    if ((a == kRed && b == kOrange) || (a == kOrange && b == kRed)) return true;
  }
  return false;
}

// A plain leg across a column: three to five black pixels (a 3-pixel line,
// a little more where it slants or meets the other leg) between white
// casing pixels. The town's roads are black, orange, black.
bool PlainLegAt(const MapShot& s, int x, int top, int bottom) {
  for (int y = top; y <= bottom;) {
    if (s.At(x, y) != kBlack || s.At(x, y - 1) != kWhite) {
      ++y;
      continue;
    }
    int n = 0;
    while (y + n < 240 && s.At(x, y + n) == kBlack) ++n;
    if (n >= 3 && n <= 5 && y + n < 240 && s.At(x, y + n) == kWhite) return true;
    y += n;
  }
  return false;
}

struct LegColumns {
  int band = 0, either = 0, columns = 0;
};

// Columns left..right with a leg across rows top..bottom.
LegColumns Legs(const MapShot& s, int left, int right, int top, int bottom) {
  LegColumns c;
  for (int x = left; x <= right; ++x) {
    const bool band = ActiveBandAt(s, x, top, bottom);
    c.band += band;
    c.either += band || PlainLegAt(s, x, top, bottom);
    ++c.columns;
  }
  return c;
}

// Keys of the script.
using testing::kOpenRoutes;
using testing::KeyPresses;
const std::string kDown = "key 0x28\n", kEnter = "key 13\n";
// From the route editor's append row: "Add WPT", the town's map group (the
// first row), its category `row` (Address, Streets, Waterways, Parks, Cash
// machines, Fuel, Hotels), all subcategories, nearest to the position; the
// nearest (the list's first row) once `shown` shows.
std::string AddMapObject(int row, const char* shown) {
  return kEnter + "until 20000 text Add WPT\n" + kEnter + "until 20000 text Cash machines\n" + KeyPresses("0x28", row) +
         kEnter + "until 20000 text All subcategories\n" + kEnter + "until 20000 text Nearest To\n" + kEnter +
         "until 20000 text " + shown + "\n" + kEnter + "until 20000 text Create Route\n";
}

// The whole walk; with a fix the mark asks nothing.
std::string RouteScript(bool fix) {
  std::string s = testing::kLaterStart;
  if (fix) s += "until 20000 fix\n";
  // NAV: the map page; three steps in give 0.40 mi.
  s += "key 0x6A\nuntil 20000 map-drawn\n";
  for (int i = 0; i < 3; ++i) s += "key 0x6B\nuntil 20000 map-drawn\n";
  s += "until 20000 text 0.40mi\n";
  s += "char M\n";
  if (!fix) s += "until 20000 text There is no\n" + kEnter;
  s += "until 20000 text WPT001\n" + kEnter + "until 20000 not text Mark\n";
  // The route: hotel, fuel station, WPT001 ("User Waypoint", "Position").
  s += kOpenRoutes + kDown + kEnter + "until 20000 text Create Route\n";
  s += AddMapObject(6, "Hotel Lipnik") + AddMapObject(5, "Dolmir Fuel");
  s += kEnter + "until 20000 text Add WPT\n" + kDown + kEnter + "until 20000 text Nearest To\n" + kEnter +
       "until 20000 text Bearing\n" + kEnter + "until 20000 text Create Route\n";
  // MENU on the append row: "Insert WPT", "Save Route".
  s += "char m\nuntil 20000 text Save Route\n" + kDown + kEnter + "until 20000 text Route List\nshot list\n";
  s += "key 0x1B\nuntil 20000 map-drawn\nshot saved\n";
  // "Activate Route", the stored route's top row.
  s += kOpenRoutes + kDown + "char m\nuntil 20000 text Activate Route\n" + kEnter + "until 20000 text Route List\n";
  s += "key 0x1B\nuntil 20000 map-drawn\nshot active\n";
  // "Map View Route", the seventh row of the active route's menu.
  s += kOpenRoutes + kDown + "char m\nuntil 20000 text Deactivate Route\n" + KeyPresses("0x28", 6) + kEnter +
       "until 20000 text Map View Route\nuntil 20000 map-drawn\nshot view\nquit\n";
  return s;
}

class ActiveRouteLive : public testing::TownCentreProgram, public ::testing::WithParamInterface<bool> {
 protected:
  MapShot Read(const std::string& name) { return MapShot{Shot(name)}; }
};

TEST_P(ActiveRouteLive, TheActiveRoutesLegsAreDrawnOnTheMap) {
  const bool fix = GetParam();
  std::unique_ptr<testing::ChildProcess> emulator;
  if (fix) {
    emulator = std::make_unique<testing::ChildProcess>(std::vector<std::string>{
        testing::kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "45", "--lon", "16", "--speed", "0"});
    ASSERT_FALSE(emulator->ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
  }
  ASSERT_EQ(Run(RouteScript(fix)), 0);
  if (emulator) emulator->Kill();

  EXPECT_TRUE(testing::Shows(Shot("list"), GuiRect(0, 22, 239, 238), "1 Hotel Korvenik .. WPT001",
                             BuiltInFontId::kArial15))
      << "the route as made";
  const MapShot saved = Read("saved"), active = Read("active"), view = Read("view");
  for (const MapShot* s : {&saved, &active}) {
    ASSERT_TRUE(testing::ShowsTextIn(s->px, kScalePanel, "0.40mi", DefaultMapTextFont()));
    EXPECT_EQ(testing::ShowsTextIn(s->px, kStrip, "0.0", DataFieldValueFont()), fix) << "the speed of a fix";
  }

  // The legs run west from the position (WPT001) and from the hotel just
  // north-east of it to the station off the map's west edge, a few rows
  // apart; left of the WPT001 label.
  const LegColumns before = Legs(saved, 20, 95, kMarkerY - 16, kMarkerY + 8);
  EXPECT_EQ(before.either, 0) << "a saved route is not drawn";
  const LegColumns after = Legs(active, 20, 95, kMarkerY - 16, kMarkerY + 8);
  EXPECT_GE(after.either, after.columns * 9 / 10) << "the legs";
  EXPECT_GE(after.band, after.columns / 2) << "the active leg in its band";

  // The route view: the whole route across the middle of its map, over the
  // town (the view moved to the route's middle is drawn anew, also when it
  // keeps the map page's level).
  const LegColumns whole = Legs(view, 30, 100, 100, 160);
  EXPECT_GE(whole.either, whole.columns * 9 / 10) << "the legs in the route view";
  int land = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 240; ++x) land += view.At(x, y) == kTownBlock;
  EXPECT_GT(land, 240 * 240 / 4) << "the map under the route";
}

INSTANTIATE_TEST_SUITE_P(Receiver, ActiveRouteLive, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "WithAFix" : "WithoutAFix"); });

}  // namespace active_route_live
}  // namespace ostrel
