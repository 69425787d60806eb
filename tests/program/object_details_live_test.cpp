// End to end: the object details of the real program, headless, on the
// demonstration town (docs/demo_map_set.md), judged by content. The first
// start enters the crossing of Korvenik Ave and Dolmir Rd; four zoom steps
// show the streets and a waypoint is marked there. The map cursor tapped
// onto the crossing and ENTER list the waypoint and the streets: the
// waypoint's details offer "Edit", "Goto" and "Del"; a street's details,
// over the town's elevation layer, "Save", "Goto" and "Profile" with the
// street highlighted, and ESC goes back to the map.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/language/ui_language.h"
#include "platform/gui/base/gui_types.h"
#include "tests/program/live_program.h"
#include "tests/support/shown_text.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace object_details_live {

// The crossing of Korvenik Ave and Dolmir Rd.
using testing::kTownCentreFirstStart;
constexpr int kCentreX = 120, kCentreY = 132;
using testing::kWholeScreen;
const gui::GuiRect kButtons(0, 282, 239, 319);
const gui::GuiRect kCaption(0, 0, 239, 24);

class ObjectDetailsLiveTest : public testing::DemoRootProgram {
 protected:
  void SetUp() override {
    DemoRootProgram::SetUp();
    ApplyLanguageFonts();
  }
  static bool Shows(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const char* text) {
    return testing::ShowsTextIn(shot, area, text, DefaultTextFont()) ||
           testing::ShowsTextIn(shot, area, text, ListRowFont());
  }
  static std::string Tap(int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
};

TEST_F(ObjectDetailsLiveTest, TheWaypointAndTheStreetUnderTheCursor) {
  const std::string script = kTownCentreFirstStart +
                             "key 0x6A\nwait 1500\n"                                         // the map page
                             "key 0x6B\nwait 800\nkey 0x6B\nwait 800\nkey 0x6B\nwait 800\n"  // three steps in
                             "key 0x6B\nwait 1500\n"                                         // the fourth
                             "char M\nwait 500\nkey 13\nwait 500\nkey 13\nwait 1000\n"      // Mark: Yes, Save
                             + Tap(kCentreX, kCentreY) + "wait 1000\n"                       // cursor mode
                             "key 13\nwait 800\nkey 13\nwait 1500\nshot waypoint\n"          // the waypoint row
                             "key 27\nwait 1000\n"                                           // back on the map
                             "key 13\nwait 800\nkey 0x28\nwait 300\nkey 13\nwait 1500\n"     // the street row
                             "shot street\n"                                                  //
                             "key 27\nwait 1000\nshot back\nquit\n";
  ASSERT_EQ(Run(script), 0);

  const std::vector<uint32_t> waypoint = Shot("waypoint");
  EXPECT_TRUE(Shows(waypoint, kCaption, "User Waypoint"));
  EXPECT_TRUE(Shows(waypoint, kWholeScreen, "WPT001"));
  for (const char* button : {"Edit", "Goto", "Del"}) EXPECT_TRUE(Shows(waypoint, kButtons, button)) << button;

  const std::vector<uint32_t> street = Shot("street");
  EXPECT_TRUE(Shows(street, kCaption, "Detail Info"));
  for (const char* button : {"Save", "Goto", "Profile"}) EXPECT_TRUE(Shows(street, kButtons, button)) << button;

  const std::vector<uint32_t> back = Shot("back");
  EXPECT_FALSE(Shows(back, kCaption, "Detail Info"));
  EXPECT_FALSE(Shows(back, kButtons, "Profile"));
}

}  // namespace object_details_live
}  // namespace ostrel
