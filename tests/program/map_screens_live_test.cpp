// End to end on the demonstration town Korvenik (docs/demo_map_set.md): the
// screens that take the map over from the map page, opened at the level the
// map page already shows, draw the town around their point, and the map
// page shows it again once they are left.
//
// - A user waypoint's "View": WPT001 marked at the town centre, the map page
//   two steps in (1.20 mi, the level a waypoint is shown at); MENU
//   "Database", "User Waypoint", "Position", ENTER on WPT001 (its Goto
//   declined), "View" on the edit screen.
// - A map object's "View": the map page four steps in (0.20 mi, the level a
//   detail map object is shown at); MENU "Database", the town's map group,
//   "Hotels", all subcategories, "Position", ENTER on Hotel Korvenik (its
//   Goto declined), "View" on its details.
// - The path drawing screen: the map page two steps in; MENU
//   "Vert. Profile...", "Path Check".
//
// These screens clear the map image when they open; the map was drawn anew
// only when their level differed from the map page's, so each showed a
// white map with nothing but its markers. The shots are judged by the
// town's colours (the cream blocks, the yellow streets) and the texts with
// our fonts.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "frame/language/font_roles.h"
#include "frame/language/ui_language.h"
#include "mapview/canvas/drawing_state.h"
#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/shown_text.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace map_screens_live {

using gui::GuiRect;

using testing::kScalePanel;
const GuiRect kStrip(0, 262, 239, 319);
// The map above the scale panel.
constexpr int kMapBottom = 245;

using testing::kStreetYellow;
using testing::kTownBlock;

struct TownColours {
  int blocks = 0, streets = 0;
};

TownColours Count(const std::vector<uint32_t>& shot) {
  TownColours c;
  for (int y = 0; y <= kMapBottom; ++y)
    for (int x = 0; x < 240; ++x) {
      const uint32_t p = shot[size_t(y) * 240 + size_t(x)] & 0xFFFFFF;
      c.blocks += p == kTownBlock;
      c.streets += p == kStreetYellow;
    }
  return c;
}

using testing::kDeclineGoto;
using testing::kOpenDatabase;
using testing::KeyPresses;
const std::string kEnter = "key 13\n";

struct Case {
  const char* name;
  bool mark;          // mark WPT001 at the centre first
  int steps;          // zoom steps in on the map page
  std::string open;   // from the map page to the screen
  const char* scale;  // the scale shown by both
  const char* strip;  // the screen's strip
  int escapes;        // ESC presses back to the map page
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> Cases() {
  return {
      {"AWaypointsView", true, 2,
       kOpenDatabase + KeyPresses("0x28", 1) + kEnter + "until 20000 text Position\n" + kEnter +
           "until 20000 text WPT001\n" + kEnter + kDeclineGoto + "until 20000 text Edit WPT\ntap 176 299\n" +
           "until 20000 not text Edit WPT\n",
       "1.20mi", "WPT001", 4},
      {"AMapObjectsView", false, 4,
       kOpenDatabase + kEnter + "until 20000 text Cash machines\n" + KeyPresses("0x28", 6) + kEnter +
           "until 20000 text All subcategories\n" + kEnter + "until 20000 text Nearest To\n" + kEnter +
           "until 20000 text Hotel Korvenik\n" + kEnter + kDeclineGoto + "until 20000 text View\ntap 180 300\n" +
           "until 20000 not text Save\n",
       "0.20mi", "Hotel Korvenik", 6},
      {"ThePathDrawing", false, 2,
       "char m\nuntil 20000 text Menu\n" + KeyPresses("0x26", 1) + kEnter + "until 20000 text Path Check\n" +
           KeyPresses("0x28", 1) + kEnter + "until 20000 not text Track History\n",
       "1.20mi", "GOTO to Mark", 1},
  };
}

std::string Script(const Case& c) {
  std::string s = testing::kLaterStart;
  s += "key 0x6A\nuntil 20000 map-drawn\n";
  if (c.mark) {
    s += "char M\nuntil 20000 text There is no\n" + kEnter + "until 20000 text WPT001\n" + kEnter +
         "until 20000 not text Mark\nuntil 20000 map-drawn\n";
  }
  for (int i = 0; i < c.steps; ++i) s += "key 0x6B\nuntil 20000 map-drawn\n";
  s += "shot page\n" + c.open + "until 20000 map-drawn\nshot screen\n";
  for (int i = 0; i < c.escapes; ++i) s += "key 0x1B\nwait 300\nshot esc" + std::to_string(i) + "\n";
  s += "until 20000 text Speed\nuntil 20000 map-drawn\nshot back\nquit\n";
  return s;
}

class MapScreensLive : public testing::TownCentreProgram, public ::testing::WithParamInterface<Case> {};

TEST_P(MapScreensLive, AtTheMapPagesLevelTheTownIsDrawnAroundThePoint) {
  const Case& c = GetParam();
  ASSERT_EQ(Run(Script(c)), 0);
  const std::vector<uint32_t> page = Shot("page"), screen = Shot("screen"), back = Shot("back");

  // The level stays: the same scale on the map page and on the screen.
  ASSERT_TRUE(testing::ShowsTextIn(page, kScalePanel, c.scale, DefaultMapTextFont()));
  ASSERT_TRUE(testing::ShowsTextIn(screen, kScalePanel, c.scale, DefaultMapTextFont())) << "the level stays";
  ASSERT_TRUE(testing::ShowsTextIn(screen, kStrip, c.strip, DefaultTextFont())) << "the screen is open";

  // The town fills much of the map around the centre at both levels: its
  // blocks and its yellow streets.
  for (const auto& [name, shot] : {std::pair{"the map page", &page}, std::pair{"the screen", &screen},
                                   std::pair{"the map page again", &back}}) {
    const TownColours town = Count(*shot);
    EXPECT_GT(town.blocks, 2000) << name;
    EXPECT_GT(town.streets, 500) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, MapScreensLive, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace map_screens_live
}  // namespace ostrel
