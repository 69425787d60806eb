// End to end: the map page of the real program, headless, on the
// demonstration town (docs/demo_map_set.md), judged by content. The first
// start enters a place in a block near the town's centre; four zoom steps
// show the streets, a waypoint is marked at the position, and then the map
// cursor is tapped onto the Hotel Korvenik, onto an empty block and onto
// the waypoint: the cursor panel under the map names each (where nothing
// is named, the height of the elevation layer there); between the waypoint
// and the road ENTER lists both, the waypoint on top, and ESC leaves cursor
// mode and stays on the map. The map's Customize then offers the profiles
// of the town's elevation layer: "Horiz. Profile" turns the map Track Up
// and fills the strip with the terrain; ESC goes to the previous page.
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
namespace map_page_cursor_live {

// In the block south-west of the town's centre, 150 m west of Korvenik Ave
// and 39 m south of W Dolmir Rd.
using testing::kSouthWestBlockFirstStart;

// At the fourth zoom step in from the start-up level the 58-pixel scale bar
// covers 0.2 mi: about 5.5 m a pixel around the marker at (120, 132). The
// waypoint marked there stands 7 pixels south of W Dolmir Rd (row 125).
constexpr int kHotelX = 158, kHotelY = 109;  // Hotel Korvenik, 210 m east, 129 m north
constexpr int kEmptyX = 175, kEmptyY = 152;  // the middle of the block south-east of the centre
constexpr int kWaypointX = 120, kWaypointY = 132;
constexpr int kBothY = 128;  // 4 pixels from the waypoint, 3 from the road

const gui::GuiRect kPanelLine1(6, 262, 233, 288);
const gui::GuiRect kStrip(0, 260, 239, 319);
const gui::GuiRect kPickList(0, 40, 239, 239);

// A fresh demonstration root; the script makes the first start itself.
class MapPageCursorLiveTest : public testing::DemoRootProgram {
 protected:
  void SetUp() override {
    DemoRootProgram::SetUp();
    ApplyLanguageFonts();
  }
  static bool Shows(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const char* text,
                    const gui::GuiFont* font) {
    return testing::ShowsTextIn(shot, area, text, font);
  }
  // The first row of the area at which the text shows in a band one line
  // of the font high; -1 when it shows nowhere.
  static int TextTop(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const char* text,
                     const gui::GuiFont* font) {
    const int h = int(font->height);
    for (int y = area.top; y + h <= area.bottom + 1; ++y)
      if (Shows(shot, gui::GuiRect(area.left, y, area.right, y + h + 1), text, font)) return y;
    return -1;
  }
  static int NonWhite(const std::vector<uint32_t>& shot) {
    int n = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 240; ++x) n += shot[size_t(y) * 240 + size_t(x)] != 0xFFFFFF ? 1 : 0;
    return n;
  }
  static std::string Tap(int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
};

TEST_F(MapPageCursorLiveTest, TheCursorPanelNamesWhatLiesUnderTheCursor) {
  const std::string script = kSouthWestBlockFirstStart +
                             "key 0x6A\nwait 1500\n"                                           // the map page
                             "key 0x6B\nwait 800\nkey 0x6B\nwait 800\nkey 0x6B\nwait 800\n"    // three steps in
                             "key 0x6B\nwait 1500\nshot streets\n"                             // the fourth
                             "char M\nwait 500\nkey 13\nwait 500\nkey 13\nwait 1000\n"        // Mark: Yes, Save
                             + Tap(kHotelX, kHotelY) + "wait 1000\nshot hotel\n" +             //
                             Tap(kEmptyX, kEmptyY) + "wait 1000\nshot empty\n" +               //
                             Tap(kWaypointX, kWaypointY) + "wait 1000\nshot waypoint\n" +      //
                             Tap(kWaypointX, kBothY) + "wait 1000\n"                          //
                             "key 13\nwait 800\nshot pick\n"                                   // the pick list
                             "key 27\nwait 500\nkey 27\nwait 1000\nshot left\n"                // close, leave cursor mode
                             "char m\nwait 500\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\nkey 0x28\n"  // MENU, "Customize"
                             "key 13\nwait 500\nshot customize\n"                              //
                             "key 0x28\nkey 0x28\nkey 13\nwait 500\nshot note\n"              // "Horiz. Profile"
                             "wait 5000\nshot profile\n"                                       // the note closed
                             "key 27\nwait 1000\nshot previous\nquit\n";                       // the previous page
  ASSERT_EQ(Run(script), 0);
  const gui::GuiFont* text = DefaultTextFont();
  const gui::GuiFont* header = GlobalTextFont();

  // The streets: two data fields under the map and the white separator
  // between map and strip
  const std::vector<uint32_t> streets = Shot("streets");
  EXPECT_TRUE(Shows(streets, kStrip, "Heading", header));
  EXPECT_TRUE(Shows(streets, kStrip, "Speed", header));
  // right of the scale panel (x 0..59), which keeps its text.
  int white = 0;
  for (int y = 255; y <= 257; ++y)
    for (int x = 60; x <= 238; ++x) white += streets[size_t(y) * 240 + size_t(x)] == 0xFFFFFF ? 1 : 0;
  EXPECT_EQ(white, 3 * 179) << "the separator";
  EXPECT_NE(streets[size_t(256) * 240 + 239], 0xFFFFFFu) << "it ends at x 238";

  // A tap entered cursor mode: the strip is the cursor panel with the
  // point of interest's name, and the bearing and distance under it.
  const std::vector<uint32_t> hotel = Shot("hotel");
  EXPECT_TRUE(Shows(hotel, kPanelLine1, "Hotel Korvenik", text));
  EXPECT_FALSE(Shows(hotel, kStrip, "Heading", header));
  int dark = 0;
  for (int y = 290; y < 318; ++y)
    for (int x = 6; x < 233; ++x) dark += hotel[size_t(y) * 240 + size_t(x)] == 0x000000 ? 1 : 0;
  EXPECT_GT(dark, 50) << "the bearing and distance line";
  EXPECT_FALSE(Shows(hotel, kStrip, "023M", text)) << "not the width template";

  const std::vector<uint32_t> empty = Shot("empty");
  // Nothing named there: the elevation layer's height at the cursor.
  EXPECT_TRUE(Shows(empty, kPanelLine1, "Elevation", text));
  EXPECT_FALSE(Shows(empty, kPanelLine1, "Hotel Korvenik", text));

  const std::vector<uint32_t> waypoint = Shot("waypoint");
  EXPECT_TRUE(Shows(waypoint, kPanelLine1, "WPT001", text));

  // Between the waypoint and the road, ENTER lists both, the waypoint on
  // top.
  const std::vector<uint32_t> pick = Shot("pick");
  const gui::GuiFont* rows = ListRowFont();
  EXPECT_TRUE(Shows(pick, kPickList, "Select Item", text) || Shows(pick, kPickList, "Select Item", rows));
  const int wpt = TextTop(pick, kPickList, "WPT001", rows);
  const int street = TextTop(pick, kPickList, "W Dolmir Rd", rows);
  ASSERT_GE(wpt, 0);
  ASSERT_GE(street, 0);
  EXPECT_LT(wpt, street) << "the waypoint row is on top";

  // ESC closed the list and a second left cursor mode: still the map page,
  // the data fields back; one more ESC went to the previous page.
  const std::vector<uint32_t> left = Shot("left");
  EXPECT_TRUE(Shows(left, kStrip, "Heading", header));
  EXPECT_FALSE(Shows(left, kStrip, "WPT001", text));

  // The map's Customize: with the town's elevation layer all four rows;
  // "Horiz. Profile" under North Up turns the map Track Up with a note, and
  // the strip shows the terrain along the profile line, filled green.
  const std::vector<uint32_t> customize = Shot("customize");
  const gui::GuiRect menu(46, 80, 193, 239);
  for (const char* row : {"Customize Fields", "Street info", "Horiz. Profile", "Terrain Project."})
    EXPECT_GE(TextTop(customize, menu, row, rows), 0) << row;
  EXPECT_LT(TextTop(customize, menu, "Street info", rows), TextTop(customize, menu, "Horiz. Profile", rows));
  EXPECT_TRUE(Shows(Shot("note"), testing::kWholeScreen, "Track Up", text));
  const std::vector<uint32_t> profile = Shot("profile");
  int green = 0;
  for (int y = 262; y < 318; ++y)
    for (int x = 2; x < 238; ++x) green += profile[size_t(y) * 240 + size_t(x)] == 0x008400 ? 1 : 0;
  EXPECT_GT(green, 236 * 10) << "the profile's area";
  EXPECT_FALSE(Shows(profile, kStrip, "Heading", header));

  const std::vector<uint32_t> previous = Shot("previous");
  EXPECT_FALSE(Shows(previous, kStrip, "Heading", header));
  EXPECT_GT(NonWhite(left), 240 * 240 / 2) << "the map";
  EXPECT_LT(NonWhite(previous), 240 * 240 / 4) << "a page without the map";
}

// The data-collection key in cursor mode opens data collection over the
// map, which keeps its view: back on the map page the cursor still stands
// on the hotel and the panel still names it.
TEST_F(MapPageCursorLiveTest, DataCollectionOverCursorModeLeavesTheCursorWhereItWas) {
  std::string script = kSouthWestBlockFirstStart + "key 0x6A\nuntil 20000 map-drawn\n";  // the map page
  for (int step = 0; step < 4; ++step) script += "key 0x6B\nuntil 20000 map-drawn\n";
  script += Tap(kHotelX, kHotelY) + "until 20000 cursor-named\nuntil 20000 drawn\nshot cursor\n" +
            "key 0x6F\nuntil 20000 text Create New Job\nshot welcome\n" +  // the data-collection key
            "key 27\nuntil 20000 not text Create New Job\nuntil 20000 map-drawn\nuntil 20000 step\n"
            "until 20000 drawn\nshot back\nquit\n";
  ASSERT_EQ(Run(script), 0);
  const gui::GuiFont* text = DefaultTextFont();
  const gui::GuiFont* header = GlobalTextFont();

  const std::vector<uint32_t> cursor = Shot("cursor");
  ASSERT_TRUE(Shows(cursor, kPanelLine1, "Hotel Korvenik", text));
  EXPECT_TRUE(Shows(Shot("welcome"), testing::kWholeScreen, "Create New Job", ListRowFont()));

  const std::vector<uint32_t> back = Shot("back");
  EXPECT_TRUE(Shows(back, kPanelLine1, "Hotel Korvenik", text)) << "still in cursor mode on the hotel";
  EXPECT_FALSE(Shows(back, kStrip, "Heading", header)) << "not the data fields of the position view";
  int changed = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 240; ++x) changed += cursor[size_t(y) * 240 + size_t(x)] != back[size_t(y) * 240 + size_t(x)];
  EXPECT_EQ(changed, 0) << "the map shows what it showed, the cursor included";
}

}  // namespace map_page_cursor_live
}  // namespace ostrel
