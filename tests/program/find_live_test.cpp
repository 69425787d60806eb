// End to end: the Find By lists and the nearest search in the real program,
// headless, on the demonstration town Korvenik (docs/demo_map_set.md) after
// a first start at its centre, 45 00.000 N, 16 00.000 E.
//
// - MENU, "GOTO": the Find By list (the town's map group, "User Waypoint",
//   the "Find By" line on "Nearest To"); "User Waypoint" asks what to be
//   near to; "Position" lists the stored waypoints nearest first (the order
//   of the distances worked out here, not of their slots or names), the
//   first one selected; Down selects the next; ENTER starts the Goto to it
//   and the next navigation page shows "To:" and its name; MEMORY.DAT keeps
//   the Goto as the navigation mode. (Before, the list made after the Nearest
//   To choice never took the focus: no row showed as selected and the arrow
//   keys did not move the selection.)
// - The town's map group, "Streets, Roads", "Position": the street segments
//   nearest first (the four main roads that start at the centre before the
//   streets 300 m away), the selection shown and moved by Down (the rows
//   are made behind the search's busy popup, which held the focus), ENTER
//   starts the Goto to the selected segment and the next page names it.
// - A waypoint that a route uses, deleted from the nearest list (reached as
//   the reference of "Other"): MENU offers "Delete WPT", the question names
//   the waypoint and its route, Yes removes it from the list and from
//   MEMORY.DAT, and the route keeps its other two points joined by one leg.
// - The map's category switches: a start with the sixth and fifth
//   switches off (in the categories' name order, restaurants and
//   pharmacies) draws neither kind, while hotels and cash machines stay on
//   the map. (The icons judged are ones no name covers at 0.20 mi: an icon
//   gives way to a label, so the Town Museum's, under a contour value
//   there, is left out with every switch on.)
// Shots are judged by content: texts found with our fonts, the list's
// highlight, the colours of the map's icons; MEMORY.DAT is read back with
// Python's struct.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "frame/language/font_roles.h"
#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/maths_constants.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/shown_text.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace find_live {

using gui::BuiltInFontId;
using testing::TextTop;

using testing::kDeg;
using testing::kEarthRadius;
using testing::kMapCategoryDisplayFlags;
using testing::kNavigationMode;
using testing::kWaypointRecordSize;
using testing::kWaypointStore;
using testing::RouteRecord;

const gui::GuiRect kTitle(0, 0, 239, 22);
const gui::GuiRect kRows(0, 22, 239, 220);
using testing::kHighlightBlue;

// Metres east and north of the town centre as degrees (the demonstration
// set's own conversion: 78,847 m a degree of longitude, 111,132 m of
// latitude).
struct Place {
  const char* name;
  double east, north;
  double Latitude() const { return 45.0 + north / 111132.0; }
  double Longitude() const { return 16.0 + east / 78847.0; }
};

// In slot order: neither the slots nor the names are in distance order.
const std::vector<Place> kPlaces = {{"FAR", -1500, -1500}, {"NEAR", 0, 200}, {"MIDDLE", 600, 0}};

// Great-circle distance from the centre on the sphere, metres.
double DistanceFromCentre(const Place& p) {
  const double f1 = 45.0 * kDeg, f2 = p.Latitude() * kDeg, dl = (p.Longitude() - 16.0) * kDeg;
  const double a = std::pow(std::sin((f2 - f1) / 2), 2) + std::cos(f1) * std::cos(f2) * std::pow(std::sin(dl / 2), 2);
  return 2 * kEarthRadius * std::asin(std::sqrt(a));
}

int BlueIn(const std::vector<uint32_t>& shot, int top, int bottom) {
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < 240; ++x) n += (shot[size_t(y) * 240 + size_t(x)] & 0xFFFFFF) == kHighlightBlue;
  return n;
}

class FindLive : public testing::DemoRootProgram {
 protected:
  void SetUp() override {
    DemoRootProgram::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Run(testing::FirstStartScript("4500000", "01600000", "00787") + "quit\n"), 0);
  }
  void StorePlaces() {
    for (size_t i = 0; i < kPlaces.size(); ++i) {
      const std::vector<uint8_t> w =
          testing::UserWaypointBytes(kPlaces[i].name, kPlaces[i].Latitude(), kPlaces[i].Longitude());
      ASSERT_TRUE(testing::PatchMemoryDatRecord(MemoryDat(), kWaypointStore, uint32_t(kWaypointRecordSize * i), w.data(),
                                                w.size()));
    }
  }
  // The list rows' tops, in the order of the names given: the first row of
  // each name's ink (-1 for a name not shown).
  static std::vector<int> Tops(const std::vector<uint32_t>& shot, const std::vector<std::string>& names) {
    std::vector<int> tops;
    for (const std::string& name : names) tops.push_back(testing::TextInk(shot, kRows, name, BuiltInFontId::kArial15).top);
    return tops;
  }
  static bool Shows(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const char* text, BuiltInFontId font) {
    return testing::Shows(shot, area, text, font);
  }
};

// From a page: MENU, "GOTO" (third row), ENTER.
const std::string kOpenGoto = "char m\nwait 300\nkey 0x28\nkey 0x28\nkey 13\nwait 500\n";

TEST_F(FindLive, NearestWaypointsComeInDistanceOrderAndEnterStartsTheGoto) {
  StorePlaces();
  ASSERT_EQ(Run(testing::kLaterStart + kOpenGoto +
                "shot find\nkey 0x28\nkey 13\nwait 500\nshot chooser\nkey 13\nwait 800\nshot nearest\n"
                "key 0x28\nwait 300\nshot second\nkey 13\nwait 1000\nkey 0x6A\nwait 1000\nshot page\nquit\n"),
            0);

  // The Find By list: the town's map group above "User Waypoint", the mode
  // line below.
  const std::vector<uint32_t> find = Shot("find");
  EXPECT_TRUE(Shows(find, kTitle, "Goto", BuiltInFontId::kBArial16));
  const std::vector<int> sources = Tops(find, {"Korvenik", "User Waypoint"});
  ASSERT_GE(sources[0], 0);
  EXPECT_GT(sources[1], sources[0]);
  ResetFontAssignment();
  SelectLanguageFonts(0);
  EXPECT_TRUE(testing::ShowsTextIn(find, gui::GuiRect(0, 240, 239, 319), "Find By", DefaultTextFont()));
  EXPECT_TRUE(testing::ShowsTextIn(find, gui::GuiRect(0, 240, 239, 319), "Nearest To", DefaultTextFont()));

  // "User Waypoint": what to be near to.
  const std::vector<uint32_t> chooser = Shot("chooser");
  const std::vector<int> kinds = Tops(chooser, {"Position", "Cities", "Other"});
  ASSERT_GE(kinds[0], 0);
  EXPECT_GT(kinds[1], kinds[0]);
  EXPECT_GT(kinds[2], kinds[1]);

  // "Position": nearest first.
  std::vector<Place> byDistance = kPlaces;
  std::sort(byDistance.begin(), byDistance.end(),
            [](const Place& a, const Place& b) { return DistanceFromCentre(a) < DistanceFromCentre(b); });
  std::vector<std::string> names;
  for (const Place& p : byDistance) names.push_back(p.name);
  ASSERT_EQ(names, (std::vector<std::string>{"NEAR", "MIDDLE", "FAR"})) << "the places are chosen so";
  const std::vector<uint32_t> nearest = Shot("nearest");
  const std::vector<int> tops = Tops(nearest, names);
  ASSERT_GE(tops[0], 0);
  EXPECT_GT(tops[1], tops[0]);
  EXPECT_GT(tops[2], tops[1]);
  // The first row is selected and shows it; Down selects the second.
  EXPECT_GT(BlueIn(nearest, tops[0], tops[0] + 8), 100);
  EXPECT_EQ(BlueIn(nearest, tops[1], tops[1] + 8), 0);
  const std::vector<uint32_t> second = Shot("second");
  EXPECT_EQ(BlueIn(second, tops[0], tops[0] + 8), 0);
  EXPECT_GT(BlueIn(second, tops[1], tops[1] + 8), 100);

  // ENTER: the Goto to MIDDLE; the next page names it.
  EXPECT_TRUE(Shows(Shot("page"), kTitle, "To:MIDDLE", BuiltInFontId::kBArial16));
  EXPECT_EQ(testing::StoredInts(MemoryDat(), kNavigationMode, 1), (std::vector<int>{1})) << "a Goto";
  EXPECT_EQ(testing::UnwrittenWaypointBytes(MemoryDat()), std::vector<std::string>{})
      << "the Goto's start and end hold no byte that nobody wrote";
}

TEST_F(FindLive, DeletingAWaypointThatARouteUses) {
  StorePlaces();
  // Route 0: NEAR (slot 1), MIDDLE (slot 2), FAR (slot 0).
  std::vector<uint8_t> route(490, 0);
  const int16_t points[6] = {0, 1, 0, 2, 0, 0};
  std::memcpy(route.data(), points, sizeof points);
  const float legs[6] = {700.0f, float(110 * kDeg), float(290 * kDeg), 2600.0f, float(225 * kDeg), float(45 * kDeg)};
  std::memcpy(&route[124], legs, sizeof legs);
  route[484] = 2;  // two legs
  route[489] = 1;  // in use
  ASSERT_TRUE(testing::PatchMemoryDatRecord(MemoryDat(), RouteRecord(0), 0, route.data(), route.size()));

  // MENU, "GOTO", "User Waypoint"; its "Other" (the fourth kind) asks for
  // the reference: "User Waypoint" again, "Position". Down selects MIDDLE;
  // MENU, "Delete WPT" (the second row); the question's focus starts on
  // "No", Down moves it to "Yes".
  ASSERT_EQ(Run(testing::kLaterStart + kOpenGoto +
                "key 0x28\nkey 13\nwait 500\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\nwait 500\n"
                "key 0x28\nkey 13\nwait 500\nkey 13\nwait 800\nshot reference\nkey 0x28\nwait 300\n"
                "char m\nwait 300\nshot menu\nkey 0x28\nkey 13\nwait 500\nshot question\nkey 0x28\nkey 13\nwait 800\n"
                "shot deleted\nquit\n"),
            0);
  const std::vector<int> before = Tops(Shot("reference"), {"NEAR", "MIDDLE", "FAR"});
  ASSERT_GE(before[0], 0);
  EXPECT_GT(before[1], before[0]);
  EXPECT_GT(before[2], before[1]);
  const std::vector<uint32_t> menu = Shot("menu");
  const int edit = TextTop(menu, kRows, "Edit WPT", BuiltInFontId::kArial15);
  const int remove = TextTop(menu, kRows, "Delete WPT", BuiltInFontId::kArial15);
  ASSERT_GE(edit, 0);
  EXPECT_GT(remove, edit);
  const std::vector<uint32_t> question = Shot("question");
  // The question names the waypoint and its route.
  ResetFontAssignment();
  SelectLanguageFonts(0);
  for (const char* line : {"Delete", "MIDDLE", "used in", "route."})
    EXPECT_TRUE(testing::ShowsTextIn(question, gui::GuiRect(23, 50, 215, 268), line, DefaultTextFont())) << line;

  // The list without MIDDLE, the others in their order.
  const std::vector<uint32_t> deleted = Shot("deleted");
  const std::vector<int> after = Tops(deleted, {"NEAR", "MIDDLE", "FAR"});
  ASSERT_GE(after[0], 0);
  EXPECT_EQ(after[1], -1);
  EXPECT_GT(after[2], after[0]);

  // MEMORY.DAT: MIDDLE's slot is free, the route runs NEAR to FAR on one leg.
  std::istringstream waypoints(testing::MemoryDatReport("memory_dat_waypoints.py", MemoryDat()));
  std::vector<std::string> stored;
  for (std::string line; std::getline(waypoints, line);) {
    std::istringstream fields(line);
    std::string slot, name;
    fields >> slot >> name;
    stored.push_back(slot + " " + name);
  }
  EXPECT_EQ(stored, (std::vector<std::string>{"0 FAR", "1 NEAR"}));
  // "route legs reversed active points: kind:waypoint ... legs: ..."
  std::istringstream routes(testing::MemoryDatReport("memory_dat_routes.py", MemoryDat()));
  std::string line;
  ASSERT_TRUE(std::getline(routes, line));
  std::istringstream fields(line);
  int r = -1, legCount = -1, reversed = -1, active = -1;
  std::string label, first, last, next;
  fields >> r >> legCount >> reversed >> active >> label >> first >> last >> next;
  EXPECT_EQ(r, 0);
  EXPECT_EQ(legCount, 1);
  EXPECT_EQ(first, "0:1") << "NEAR";
  EXPECT_EQ(last, "0:0") << "FAR";
  EXPECT_EQ(next, "legs:");
  EXPECT_FALSE(std::getline(routes, line)) << "route 0 alone";
}

// The town's map group, "Streets, Roads" (its second category), "Position":
// the street segments nearest first, the four main roads that start at the
// centre before the streets 300 m away (twelve segments there, the main
// roads' next ones among them: a street the first page of rows cannot hold
// shows further down); Down moves the selection; ENTER starts the Goto to
// the selected row, which the next page names.
TEST_F(FindLive, NearestStreetsOfTheTownAndTheGotoToOne) {
  // Down to the sixteenth row, up to the first and down to the second again
  // before ENTER.
  ASSERT_EQ(Run(testing::kLaterStart + kOpenGoto +
                "key 13\nwait 500\nkey 0x28\nkey 13\nwait 800\nkey 13\nwait 2500\nshot streets\n"
                "key 0x28\nwait 300\nshot second\n" + testing::KeyPresses("0x28", 14) + "wait 300\nshot further\n" +
                testing::KeyPresses("0x26", 15) +
                "key 0x28\nwait 300\nshot back\nkey 13\nwait 1000\nkey 0x6A\nwait 1000\nshot page\nquit\n"),
            0);
  const std::vector<uint32_t> streets = Shot("streets"), further = Shot("further");
  const std::vector<std::string> mainRoads = {"E Dolmir Rd", "W Dolmir Rd", "N Korvenik Ave", "S Korvenik Ave"};
  const std::vector<std::string> nearStreets = {"Kesten St", "Lipa St", "Sunce Ln", "Kamen Ln"};
  const std::vector<int> roads = Tops(streets, mainRoads);
  const std::vector<int> near = Tops(streets, nearStreets), nearFurther = Tops(further, nearStreets);
  int lastRoad = -1, firstRow = 320;
  for (size_t i = 0; i < roads.size(); ++i) {
    ASSERT_GE(roads[i], 0) << mainRoads[i];
    lastRoad = std::max(lastRoad, roads[i]);
    firstRow = std::min(firstRow, roads[i]);
  }
  for (size_t i = 0; i < near.size(); ++i) {
    if (near[i] >= 0)
      EXPECT_GT(near[i], lastRoad) << nearStreets[i] << ": 300 m away, after the roads at the centre";
    else
      EXPECT_GE(nearFurther[i], 0) << nearStreets[i] << ": not on the first page, so further down";
  }
  // The first row is selected and shows it; Down selects the next one.
  EXPECT_GT(BlueIn(streets, firstRow, firstRow + 8), 100);
  const std::vector<uint32_t> second = Shot("second");
  EXPECT_EQ(BlueIn(second, firstRow, firstRow + 8), 0);
  int selected = -1;
  for (size_t i = 0; i < roads.size(); ++i)
    if (roads[i] != firstRow && BlueIn(second, roads[i], roads[i] + 8) > 100) selected = int(i);
  ASSERT_GE(selected, 0) << "the second row is one of the main roads";
  EXPECT_GT(BlueIn(Shot("back"), roads[size_t(selected)], roads[size_t(selected)] + 8), 100)
      << "back on the second row, shown where it was";

  // ENTER: the Goto to that road's segment; the next page names it.
  const std::vector<uint32_t> page = Shot("page");
  const std::string caption = "To:" + mainRoads[size_t(selected)];
  EXPECT_TRUE(Shows(page, kTitle, caption.c_str(), BuiltInFontId::kBArial16)) << caption;
  EXPECT_EQ(testing::StoredInts(MemoryDat(), kNavigationMode, 1), (std::vector<int>{1})) << "a Goto";
  EXPECT_EQ(testing::UnwrittenWaypointBytes(MemoryDat()), std::vector<std::string>{})
      << "the Goto's start and end hold no byte that nobody wrote";
}

// The map page at 0.20 mi around the centre (four steps in from the
// start-up view).
std::string TownMapScript() {
  return std::string(testing::kLaterStart) +
         "key 0x6A\nwait 1500\nkey 0x6B\nwait 1000\nkey 0x6B\nwait 1000\nkey 0x6B\nwait 1000\n"
         "key 0x6B\nwait 1500\nshot map\nquit\n";
}

// Pixels of the colour in the 17 x 17 box around a point of interest at
// 0.20 mi (5.78 m a pixel about the marker at 120, 132).
int IconPixels(const std::vector<uint32_t>& shot, const Place& poi, uint32_t colour) {
  const double metresPerPixel = 500 * 0.67 / 58;
  const int cx = 120 + int(std::lround(poi.east / metresPerPixel));
  const int cy = 132 - int(std::lround(poi.north / metresPerPixel));
  int n = 0;
  for (int y = std::max(cy - 8, 0); y <= std::min(cy + 8, 239); ++y)
    for (int x = std::max(cx - 8, 0); x <= std::min(cx + 8, 239); ++x) n += (shot[size_t(y) * 240 + size_t(x)] & 0xFFFFFF) == colour;
  return n;
}

TEST_F(FindLive, SwitchedOffCategoriesAreNotDrawn) {
  // The second run starts from the same stores, page and zoom level.
  const std::filesystem::path saved = root_.Path() / "MEMORY.DAT.first";
  std::filesystem::copy_file(MemoryDat(), saved);
  ASSERT_EQ(Run(TownMapScript()), 0);
  const std::vector<uint32_t> all = Shot("map");
  std::filesystem::copy_file(saved, MemoryDat(), std::filesystem::copy_options::overwrite_existing);
  // The switches follow the category list sorted by name (Cash machines,
  // Fuel, Hotels, Museums, Pharmacies, Restaurants, Stations): switch 5 is
  // the restaurants, switch 4 the pharmacies.
  const uint8_t off = 0;
  ASSERT_TRUE(testing::PatchMemoryDatSettings(MemoryDat(), kMapCategoryDisplayFlags + 5, &off, 1));
  ASSERT_TRUE(testing::PatchMemoryDatSettings(MemoryDat(), kMapCategoryDisplayFlags + 4, &off, 1));
  ASSERT_EQ(Run(TownMapScript()), 0);
  const std::vector<uint32_t> some = Shot("map");

  // Each kind's icon by its badge colour.
  constexpr uint32_t kRestaurantOrHotel = 0x0000FF, kPharmacy = 0xFF0000, kAtm = 0x008400;
  struct Icon {
    Place poi;
    uint32_t colour;
    int least;
    bool switchedOff;
  };
  const Icon icons[] = {
      {{"Konoba Stari Mlin", 160, 340}, kRestaurantOrHotel, 50, true},
      {{"Bistro Sunce", -640, -320}, kRestaurantOrHotel, 50, true},
      {{"Central Pharmacy", 330, 560}, kPharmacy, 20, true},
      {{"Lipnik Pharmacy", -640, 330}, kPharmacy, 20, true},
      {{"Hotel Korvenik", 60, 90}, kRestaurantOrHotel, 50, false},
      {{"ATM Town Square", 40, 320}, kAtm, 40, false},
  };
  for (const Icon& icon : icons) {
    SCOPED_TRACE(icon.poi.name);
    EXPECT_GE(IconPixels(all, icon.poi, icon.colour), icon.least) << "drawn with every switch on";
    if (icon.switchedOff) {
      EXPECT_EQ(IconPixels(some, icon.poi, icon.colour), 0);
    } else {
      EXPECT_GE(IconPixels(some, icon.poi, icon.colour), icon.least);
    }
  }
}

}  // namespace find_live
}  // namespace ostrel
