// The route list through the real kit: row texts and fonts, the totals
// against GeodSolve, the menu kind per row and state, ENTER per row and
// mode, add mode, the backtrack commands (inert under the simulator), the
// delete cases (route-only waypoint deleted, shared one kept, active route
// stopped) and "Map View Route" putting back exactly what was followed.
#include "screens/common/screen_messages.h"
#include "screens/waypoints/routes/route_list_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/language/font_roles.h"
#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "navigation/format/unit_format_distance.h"
#include "navigation/format/unit_format_tables.h"
#include "navigation/guidance/backtrack.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/track/track_logging.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "platform/gui/core/text_fit_check.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/menu_commands.h"
#include "screens/nav/profile/elevation_profile_screen.h"
#include "screens/waypoints/details/map_position_screen.h"
#include "screens/waypoints/routes/route_edit_screen.h"
#include "screens/waypoints/routes/route_leg_list_screen.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "tests/support/shown_text.h"
#include "ui/widgets/multi_line_prompt.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::Key;
using testing::Note;
using testing::TapNo;
using testing::TapYes;

// AddRoute takes one kind per point. Points stored by hand get 0, and this value marks those that
// DeleteKeepsSharedWaypointsAndStopsTheActiveRoute expects to go with their route.
constexpr uint16_t kRouteOnlyKind = 3;  // a point made for the route from a map search

// Every test starts from the same state: default fonts, an empty track log and five named
// waypoints whose slots are kept in w_. Row 0 of the list is Backtrack, so route n sits on row n +
// 1 and carries the label n + 1; the tests use record indices and row numbers side by side.
class RouteListTest : public testing::WaypointScreenTest {
 protected:
  // The fonts are reset before the language fonts are selected, so that the role comparisons do
  // not depend on an earlier test. Waypoint i lies at 46.00 + 0.01 i, 7.00 + 0.02 i: BRAVO is at
  // 46.01, 7.02 and ECHO at 46.04, 7.08. The expected leg lengths below repeat these coordinates.
  RouteListTest() {
    ResetFontAssignment();
    SelectLanguageFonts(0);
    track_log::Clear();
    desktop_->Add(new testing::StoredRecorder, true);
    const char* names[] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"};
    for (int i = 0; i < 5; ++i) w_.push_back(AddWaypoint(names[i], 46.0 + 0.01 * i, 7.0 + 0.02 * i));
  }
  // The backtrack and the track log are global and outlive the fixture. A backtrack left running
  // would change the fonts, menus and destination that the next test sees.
  ~RouteListTest() override {
    if (IsBacktrackRunning()) ClearBacktrack();
    track_log::Clear();
    ResetFontAssignment();
  }
  // The defaults open the ordinary list; addMode 1 with a waypoint slot opens it for appending
  // that waypoint. The loop has to run before the top window is read, and the result is null when
  // the list is not on top.
  RouteListScreen* Open(uint8_t addMode = 0, int16_t waypoint = -1) {
    desktop_->Add(RouteListScreen::RouteListScreenAt(0, 0, addMode, waypoint), true);
    RunLoop();
    return TopAs<RouteListScreen>();
  }
  // A failed ASSERT here leaves this helper but not the calling test, which then goes on with the
  // wrong row selected.
  void SelectRow(RouteListScreen* list, int row) {
    list->List()->SetSelected(row);
    RunLoop();
    ASSERT_EQ(list->SelectedRow(), row);
  }
  // Moves the selection as a side effect, so checks of the initially selected row have to come
  // first. The text is looked for in the font the row itself reports.
  bool RowShows(RouteListScreen* list, int row, const std::string& text) {
    list->List()->SetSelected(row);  // scrolled into view
    RunLoop();
    return testing::ShowsText(display_.Surface(), text.c_str(), list->Row(row)->Font());
  }
  // Returns -1 when the key brought up no menu. The type code is read before the menu is
  // destroyed, and the list is on top again afterwards, so calls can follow each other in a loop.
  int MenuKindAfterMenuKey() {
    PushKey(gui::kKeyMenu);
    RunLoop();
    auto* menu = TopAs<ContextMenu>();
    if (!menu) return -1;
    const int kind = menu->TypeCode();
    menu->Destroy();
    RunLoop();
    return kind;
  }
  // n track points 11 m apart going north from 46 N 7 E.
  static void LogTrack(int n) {
    // One step of 0.0001 degree of latitude is about 11.1 m, which the second argument of Append
    // adds up: point 10 of an 11-point track is at 46.001 with 111 m.
    for (int i = 0; i < n; ++i) {
      PositionFix fix{};
      fix.latitude = (46.0 + i * 0.0001) * kDeg;
      fix.longitude = 7.0 * kDeg;
      fix.fixMode = 3;
      fix.valid = 1;
      track_log::Append(fix, float(i * 11.1));
    }
  }
  // Slots in the order of the names: w_[0] is ALPHA, w_[4] is ECHO.
  std::vector<int> w_;
};

// One list holds each kind of row: the active route, a reversed one, a free slot and the Backtrack
// row.
TEST_F(RouteListTest, RowsTotalsAndFonts) {
  ASSERT_TRUE(AddRoute(0, {w_[0], w_[1], w_[2]}));
  ASSERT_TRUE(AddRoute(1, {w_[0], w_[3]}));
  ASSERT_TRUE(RouteStore::Reverse(1));
  ActivateRoute(0);
  // The same unit code 2 is handed to FormatDistanceValue below, so that the expected text and the
  // list's text are in one unit.
  WriteSetting(setting::DistanceUnits, int32_t{2});
  RouteListScreen* list = Open();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(Shows("Route List"));
  EXPECT_EQ(list->SelectedRow(), 0) << "the Backtrack row is selected first";
  EXPECT_TRUE(RowShows(list, 0, "Backtrack"));
  EXPECT_TRUE(RowShows(list, 1, "1 ALPHA .. CHARLIE"));
  EXPECT_TRUE(RowShows(list, 2, "2 DELTA .. ALPHA")) << "a reversed route's ends in travel order";
  EXPECT_TRUE(RowShows(list, 3, "3 Empty"));
  EXPECT_EQ(list->Row(0)->Font(), RoleFontOf(UnnamedFontRole::kStoredEntry));
  EXPECT_EQ(list->Row(1)->Font(), RoleFontOf(UnnamedFontRole::kActiveRow)) << "the active route";
  // Keeps the font checks meaningful: if both roles gave the same font, an unmarked active route
  // would pass as well.
  EXPECT_NE(RoleFontOf(UnnamedFontRole::kActiveRow), RoleFontOf(UnnamedFontRole::kStoredEntry));
  EXPECT_EQ(list->Row(2)->Font(), RoleFontOf(UnnamedFontRole::kStoredEntry));
  EXPECT_EQ(list->Row(3)->Font(), RoleFontOf(UnnamedFontRole::kEmptySlot));

  struct Totals {
    int row;
    std::string legs;
    // A negative value stands for a row without a route, where the legs read "- -" and the length
    // is 0.
    double metres;  // < 0: "0.00"
  };
  const double leg1 = testing::GeodSolveLeg(46.0, 7.0, 46.01, 7.02).length;
  const double leg2 = testing::GeodSolveLeg(46.01, 7.02, 46.02, 7.04).length;
  // Row 0 has no route, row 1 has three points and so two legs, and row 3 is a free slot.
  for (const Totals& t : {Totals{0, "- -", -1}, Totals{1, "2", leg1 + leg2}, Totals{3, "- -", -1}}) {
    SelectRow(list, t.row);
    EXPECT_EQ(list->LegsText(), t.legs) << "row " << t.row;
    char expected[kFieldTextSize] = "0.00";
    if (t.metres >= 0) {
      // The tolerance is relative: for these two legs, about 3.8 km together, it is roughly 4 cm.
      EXPECT_NEAR(list->TotalLength(), t.metres, t.metres * 1e-5);
      FormatDistanceValue(float(t.metres), 2, expected);
    } else {
      EXPECT_EQ(list->TotalLength(), 0.0f);
    }
    EXPECT_EQ(list->DistanceText(), std::string(expected)) << "row " << t.row;
  }
  SelectRow(list, 1);
  EXPECT_TRUE(testing::ShowsText(display_.Surface(), list->DistanceText(), ListRowFont()));

  // Backtrack running: its row in the active font, no route marked.
  LogTrack(11);
  // A backtrack needs logged points, hence the track before it. Starting it takes over from route
  // 0, which was active until here.
  ASSERT_EQ(StartBacktrack(1), 1);
  // The backtrack was started directly and not through a message to the list, so the rows are
  // rebuilt by hand before their fonts are read.
  list->BuildRows(false);
  EXPECT_EQ(list->Row(0)->Font(), RoleFontOf(UnnamedFontRole::kActiveRow));
  EXPECT_EQ(list->Row(1)->Font(), RoleFontOf(UnnamedFontRole::kStoredEntry));
}

// The menu depends on both the row and what is being followed. With route 1 active, row 1 is
// merely stored and row 2 is active.
TEST_F(RouteListTest, MenuKindPerRowAndState) {
  ASSERT_TRUE(AddRoute(0, {w_[0], w_[1]}));
  ASSERT_TRUE(AddRoute(1, {w_[2], w_[3]}));
  ActivateRoute(1);
  RouteListScreen* list = Open();
  struct Case {
    int row;
    int kind;
  };
  for (const Case c : {Case{0, kMenuBacktrackInactive}, Case{1, kMenuRouteStored}, Case{2, kMenuRouteActive},
                       Case{3, kMenuRouteEmpty}}) {
    SelectRow(list, c.row);
    EXPECT_EQ(MenuKindAfterMenuKey(), c.kind) << "row " << c.row;
  }
  LogTrack(11);
  ASSERT_EQ(StartBacktrack(1), 1);
  SelectRow(list, 0);
  EXPECT_EQ(MenuKindAfterMenuKey(), kMenuBacktrackActive);
  // The first list is closed so that the one opened next, in add mode, is the only list on the
  // desktop.
  list->Destroy();
  RunLoop();
  list = Open(1, int16_t(w_[4]));
  SelectRow(list, 1);
  EXPECT_EQ(MenuKindAfterMenuKey(), kMenuRoutePick) << "add mode: only the fallback rows";
}

// The first ENTER comes without selecting a row, because a newly opened list stands on Backtrack.
TEST_F(RouteListTest, EnterOpensTheEditorOrTheBacktrackMenu) {
  ASSERT_TRUE(AddRoute(0, {w_[0], w_[1]}));
  RouteListScreen* list = Open();
  PushKey(gui::kKeyEnter);
  RunLoop();
  ASSERT_NE(TopAs<ContextMenu>(), nullptr);
  EXPECT_EQ(TopAs<ContextMenu>()->TypeCode(), kMenuBacktrackInactive);
  TopAs<ContextMenu>()->Destroy();
  RunLoop();
  struct Case {
    int row;
    const char* title;
  };
  // The same editor class opens for both rows, so only the title tells them apart: row 1 holds
  // route 0, row 4 is a free slot.
  for (const Case c : {Case{1, "View/Edit Route"}, Case{4, "Create Route"}}) {
    SelectRow(list, c.row);
    PushKey(gui::kKeyEnter);
    RunLoop();
    ASSERT_NE(TopAs<RouteEditScreen>(), nullptr);
    EXPECT_TRUE(Shows(c.title)) << c.title;
    TopAs<RouteEditScreen>()->Destroy();
    RunLoop();
  }
  SelectRow(list, 1);
  list->Message(gui::GuiMessage(kMsgSelectLeg));
  RunLoop();
  ASSERT_NE(TopAs<RouteLegListScreen>(), nullptr);
  EXPECT_TRUE(Shows("Enter to Select"));
}

TEST_F(RouteListTest, ProfilePickOpensTheRouteProfileOnlyForAStoredRoute) {
  ASSERT_TRUE(AddRoute(0, {w_[0], w_[1]}));
  // Built with the constructor and not through Open(), which has no parameter for the profile
  // pick.
  desktop_->Add(new RouteListScreen(1), true);
  RunLoop();
  RouteListScreen* list = TopAs<RouteListScreen>();
  ASSERT_TRUE(list && list->ProfilePick());
  SelectRow(list, 2);
  PushKey(gui::kKeyEnter);
  RunLoop();
  // Comparing with the same pointer shows that ENTER opened no screen and also left the list open.
  EXPECT_EQ(TopAs<RouteListScreen>(), list) << "a free slot has no profile";
  SelectRow(list, 1);
  PushKey(gui::kKeyEnter);
  RunLoop();
  EXPECT_NE(TopAs<ElevationProfileScreen>(), nullptr) << "the route's elevation profile";
  TopAs<ElevationProfileScreen>()->Destroy();
  RunLoop();
  // Without the elevation layer the menu's "Vertical Profile" opens nothing.
  list->Message(gui::GuiMessage(kMsgVerticalProfile));
  RunLoop();
  EXPECT_EQ(TopAs<RouteListScreen>(), list);
}

TEST_F(RouteListTest, AddModeAppendsOnlyToAStoredRoute) {
  ASSERT_TRUE(AddRoute(0, {w_[0], w_[1]}));
  RouteListScreen* list = Open(1, int16_t(w_[4]));
  // Row 0 is Backtrack and row 5 the free slot of record 4; neither can take a waypoint.
  for (int row : {0, 5}) {
    SelectRow(list, row);
    // The scripted steps run in order: ENTER raises the notice, Note looks for its text while it
    // is up, and ESC closes it so that the list is on top again.
    Play({Key(gui::kKeyEnter), Note("existing"), Key(gui::kKeyEsc)});
    EXPECT_TRUE(Noted("existing")) << "row " << row << ": \"Can only$add to$existing$route\"";
    EXPECT_EQ(TopAs<RouteListScreen>(), list);
  }
  // Record 4 belongs to row 5: the refused ENTER must not have created a route there.
  EXPECT_FALSE(GetRouteRecords()[4].inUse);
  SelectRow(list, 1);
  PushKey(gui::kKeyEnter);
  RunLoop();
  EXPECT_EQ(TopAs<RouteListScreen>(), nullptr) << "the list closes after appending";
  const RouteRecord& r = GetRouteRecords()[0];
  ASSERT_TRUE(r.inUse);
  // Three points make two legs. The new point has index 2, and the leg leading to it, from BRAVO
  // to ECHO, has index 1.
  ASSERT_EQ(r.legCount, 2);
  EXPECT_EQ(r.points[2].waypoint, w_[4]);
  const LegRecord leg = testing::GeodSolveLeg(46.01, 7.02, 46.04, 7.08);
  EXPECT_NEAR(r.legs[1].length, leg.length, leg.length * 1e-5);
}

TEST_F(RouteListTest, BacktrackCommands) {
  RouteListScreen* list = Open();
  StatusFlags().fetch_or(kStatusSimulation);
  // With a track logged, the simulation flag is the only thing left that can keep the backtrack
  // from starting.
  LogTrack(11);
  const size_t windows = Windows().size();
  list->Message(gui::GuiMessage(kMsgActivateBacktrack));
  RunLoop();
  EXPECT_FALSE(IsBacktrackRunning()) << "inert under the simulator";
  EXPECT_EQ(Windows().size(), windows) << "and shows nothing";
  StatusFlags().fetch_and(~kStatusSimulation);

  // Logging is switched on first, so that starting the backtrack has something to switch off and
  // to announce.
  WriteSetting(setting::TrackMode, int32_t{1});
  // Scripts are set up before the message is sent, so that the answers are ready when the prompt
  // appears.
  Script({Note("OFF"), Key(gui::kKeyEsc)});
  list->Message(gui::GuiMessage(kMsgActivateBacktrack));
  RunLoop();
  EXPECT_TRUE(Noted("OFF")) << "\"Track History$Logging$is now$OFF\"";
  ASSERT_TRUE(IsBacktrackRunning());
  // No BuildRows call here, unlike in RowsTotalsAndFonts: handling the command has to refresh the
  // row's font itself.
  EXPECT_EQ(list->Row(0)->Font(), RoleFontOf(UnnamedFontRole::kActiveRow));

  // Advancing asks for confirmation first; the scripted tap answers Yes.
  Script({TapYes()});
  list->Message(gui::GuiMessage(kMsgAdvanceLeg));
  RunLoop();
  int leg = -1;
  ASSERT_TRUE(GetBacktrackLegIndex(leg));
  EXPECT_EQ(leg, 1) << "advanced to the next track point";

  // The flag blocks stopping as well as starting, so the backtrack has to survive this message.
  StatusFlags().fetch_or(kStatusSimulation);
  list->Message(gui::GuiMessage(kMsgDeactivateBacktrack));
  RunLoop();
  EXPECT_TRUE(IsBacktrackRunning()) << "inert under the simulator";
  StatusFlags().fetch_and(~kStatusSimulation);
  Script({Note("ON"), Key(gui::kKeyEsc)});
  list->Message(gui::GuiMessage(kMsgDeactivateBacktrack));
  RunLoop();
  EXPECT_TRUE(Noted("ON")) << "\"Track History$Logging$is now$ON\"";
  EXPECT_FALSE(IsBacktrackRunning());

  // With the log empty, both creating a backtrack and saving the track as a route must end in
  // their failure notice.
  track_log::Clear();
  Script({Note("Created"), Key(gui::kKeyEsc)});
  list->Message(gui::GuiMessage(kMsgActivateBacktrack));
  RunLoop();
  EXPECT_TRUE(Noted("Created")) << "\"Could Not$be Created$Press$Any Key\"";
  Script({Note("Saved"), Key(gui::kKeyEsc)});
  list->Message(gui::GuiMessage(kMsgSaveTrackToRoute));
  RunLoop();
  EXPECT_TRUE(Noted("Saved")) << "\"Could Not$be Saved$Press$Any Key\"";
  EXPECT_EQ(TopAs<RouteListScreen>(), list) << "the Saving popup is gone";
}

// Ends whose names do not fit beside the list's scroll bar share the row:
// both stay in view, a name cut ends in "...", and no row's text reaches
// past its box (under the bar), in the active font as in the stored one.
TEST_F(RouteListTest, LongEndNamesShareTheRowBesideTheScrollBar) {
  // The slot's own name is "MAPPT"; the long name is set as its message. The rows are expected to
  // show the message, so a row reading "MAPPT" fails.
  const auto entered = [&](const char* name, double lat, double lon) {
    const int slot = AddWaypoint("MAPPT", lat, lon, kWaypointEntered);
    EXPECT_EQ(WaypointMessageStore::Set(slot, name), 1);
    return slot;
  };
  const int hotel = entered("Hotel Korvenik", 46.5, 7.5);
  const int konoba = entered("Konoba Stari Mlin", 46.6, 7.6);
  const int wpt = AddWaypoint("WPT001", 46.7, 7.7);
  // Routes 0 and 1 put the long name first and last, route 2 has two long names, and route 3 has
  // two short ones that need no cut. Route 0 is made active so that one cut is worked out in the
  // active font.
  ASSERT_TRUE(AddRoute(0, {hotel, wpt}, {kRouteOnlyKind, 0}));
  ASSERT_TRUE(AddRoute(1, {hotel, wpt}, {kRouteOnlyKind, 0}));
  ASSERT_TRUE(RouteStore::Reverse(1));
  ASSERT_TRUE(AddRoute(2, {konoba, hotel}, {kRouteOnlyKind, kRouteOnlyKind}));
  ASSERT_TRUE(AddRoute(3, {w_[0], w_[1]}));
  ActivateRoute(0);

  gui::TextFitRecorder fit;
  // Set before the list opens, so that its first drawing is recorded too.
  gui::SetTextFitSink(&fit);
  RouteListScreen* list = Open();
  ASSERT_NE(list, nullptr);
  struct Row {
    int row;
    const char* number;
    const char* first;
    const char* last;
  };
  const Row rows[] = {{1, "1 ", "Hotel Korvenik", "WPT001"},
                      {2, "2 ", "WPT001", "Hotel Korvenik"},
                      {3, "3 ", "Konoba Stari Mlin", "Hotel Korvenik"},
                      {4, "4 ", "ALPHA", "BRAVO"}};
  // A name as the row may show it: whole, or a leading part and "...".
  const auto fitted = [](const std::string& shown, const std::string& name) {
    if (shown == name) return true;
    // A cut name must keep at least two characters before the dots: "Ho..." counts, "H..." with
    // its four characters does not. What stands before the dots has to be the beginning of the
    // full name.
    return shown.size() > 4 && shown.ends_with("...") && name.starts_with(shown.substr(0, shown.size() - 3));
  };
  bool anyCut = false;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    const std::string text = list->Row(r.row)->Text();
    EXPECT_TRUE(RowShows(list, r.row, text));
    ASSERT_TRUE(text.starts_with(r.number)) << text;
    const size_t joint = text.find(" .. ");
    ASSERT_NE(joint, std::string::npos) << text;
    // Skips the number with its blank and the joint of four characters. In "4 ALPHA .. BRAVO" the
    // joint is at 7, which gives "ALPHA" from position 2 and "BRAVO" from position 11.
    const std::string first = text.substr(2, joint - 2), last = text.substr(joint + 4);
    EXPECT_TRUE(fitted(first, r.first)) << text;
    EXPECT_TRUE(fitted(last, r.last)) << text;
    anyCut = anyCut || first != r.first || last != r.last;
  }
  // The rows have been drawn by now; what was recorded stays in fit and is checked at the end.
  gui::SetTextFitSink(nullptr);
  EXPECT_TRUE(anyCut) << "the names are too long for the row together";
  EXPECT_STREQ(list->Row(4)->Text(), "4 ALPHA .. BRAVO") << "names that fit stay whole";
  // Compares only the tail of the row from the joint on, since where "Hotel Korvenik" is cut
  // depends on the font.
  EXPECT_STREQ(list->Row(1)->Text() + std::string(list->Row(1)->Text()).find(" .. "), " .. WPT001")
      << "a short end keeps its name whole beside a long one";
  for (const gui::CutText& cut : fit.cuts) ADD_FAILURE() << cut.screen << ": \"" << cut.text << "\" drawn past its box";
}

TEST_F(RouteListTest, DeleteKeepsSharedWaypointsAndStopsTheActiveRoute) {
  const int routeOnly = AddWaypoint("MAPPT", 46.5, 7.5, 2);
  const int shared = AddWaypoint("SHARED", 46.6, 7.6, 2);
  ASSERT_TRUE(AddRoute(0, {w_[0], routeOnly, shared}, {0, kRouteOnlyKind, kRouteOnlyKind}));
  // This second listing is what must keep "shared" alive when route 0 is deleted.
  ASSERT_TRUE(AddRoute(1, {w_[1], shared}, {0, kRouteOnlyKind}));
  ASSERT_TRUE(AddRoute(2, {w_[2], w_[3]}));
  ActivateRoute(0);
  // The destination is itself one of the waypoints about to be deleted, so navigation cannot
  // simply go on afterwards.
  ASSERT_EQ(GetDestinationWaypoint(), routeOnly) << "heading for the route-only point";
  RouteListScreen* list = Open();
  SelectRow(list, 1);
  Script({Note("route ?"), TapNo()});
  list->Message(gui::GuiMessage(kMsgDeleteRoute));
  RunLoop();
  EXPECT_TRUE(Noted("route ?")) << "\"Delete$route ?\"";
  EXPECT_TRUE(GetRouteRecords()[0].inUse) << "No keeps it";
  EXPECT_EQ(list->SelectedRow(), 1);

  Script({TapYes()});
  list->Message(gui::GuiMessage(kMsgDeleteRoute));
  RunLoop();
  EXPECT_FALSE(GetRouteRecords()[0].inUse);
  EXPECT_EQ(Stored(routeOnly).status, 0) << "the route-only waypoint goes";
  EXPECT_NE(Stored(shared).status, 0) << "a waypoint another route lists stays";
  EXPECT_NE(Stored(w_[0]).status, 0) << "a user waypoint stays";
  int active = -1;
  EXPECT_FALSE(GetActiveRoute(active)) << "the active route was stopped";
  EXPECT_TRUE(RowShows(list, 1, "1 Empty"));

  // Row 2 is route 1, while route 2 is the one being followed.
  ActivateRoute(2);
  SelectRow(list, 2);
  Script({TapYes()});
  list->Message(gui::GuiMessage(kMsgDeleteRoute));
  RunLoop();
  EXPECT_FALSE(GetRouteRecords()[1].inUse);
  EXPECT_TRUE(GetActiveRoute(active) && active == 2) << "deleting another route leaves navigation alone";
}

// Route 0 is the one viewed; route 1, a Goto or a backtrack is what was followed before. The view
// makes route 0 active for a time, so each test records its navigation state first and compares it
// afterwards.
class MapViewTest : public RouteListTest {
 protected:
  // gtest's ASSERT macros cannot be used in a constructor, hence EXPECT. The base constructor has
  // already filled w_.
  MapViewTest() {
    SetFix(45.9, 6.9, 400.0f, 3, true);
    EXPECT_TRUE(AddRoute(0, {w_[0], w_[1], w_[2]}));
    EXPECT_TRUE(AddRoute(1, {w_[3], w_[4], w_[0], w_[1]}));
  }
  // "Map View Route" of route 0, the map screen left with ESC, then any
  // key on the list.
  void ViewRouteZero(RouteListScreen* list) {
    SelectRow(list, 1);
    list->Message(gui::GuiMessage(kMsgMapViewRoute));
    RunLoop();
    ASSERT_NE(TopAs<MapPositionScreen>(), nullptr);
    EXPECT_STREQ(TopAs<MapPositionScreen>()->Title().c_str(), "Map View Route");
    EXPECT_TRUE(TopAs<MapPositionScreen>()->IsRoute()) << "fitted to the route";
    EXPECT_NEAR(list->TotalLength(), testing::GeodSolveLeg(46.0, 7.0, 46.01, 7.02).length +
                                         testing::GeodSolveLeg(46.01, 7.02, 46.02, 7.04).length, 1.0);
    // This takeover is why the earlier navigation has to be put back when the list returns.
    int active = -1;
    EXPECT_TRUE(GetActiveRoute(active) && active == 0) << "the map draws it as the active route";
    PushKey(gui::kKeyEsc);
    RunLoop();
    ASSERT_EQ(TopAs<RouteListScreen>(), list);
    // Once the list is on top again, nothing may be left waiting to be restored.
    EXPECT_FALSE(list->MapViewPending());
  }
};

TEST_F(MapViewTest, AGotoComesBackWithItsStart) {
  ASSERT_EQ(StartGoto(w_[4]), 1);
  LegRecord before{}, after{};
  RoutePointRef from{}, to{};
  ASSERT_TRUE(GetGotoLeg(before, from, to));
  const WaypointRecord start = Stored(kGotoStartWaypoint);
  // About 120 km from the first fix, so a Goto started afresh would differ clearly in both length
  // and start point.
  SetFix(45.0, 6.0, 400.0f, 3, true);  // moved on meanwhile: a new Goto would start here
  ViewRouteZero(Open());
  ASSERT_TRUE(GetGotoLeg(after, from, to));
  EXPECT_EQ(to.waypoint, w_[4]);
  // Compared exactly and without a tolerance: the leg has to be the stored one, not one computed
  // again.
  EXPECT_EQ(after.length, before.length) << "the same leg, not a new Goto from here";
  EXPECT_EQ(Stored(kGotoStartWaypoint).latitude, start.latitude);
  EXPECT_EQ(ReadSetting(setting::NavigationMode), 1u);
  int active = -1;
  EXPECT_FALSE(GetActiveRoute(active));
}

TEST_F(MapViewTest, AnActiveRouteComesBackWithItsLeg) {
  ActivateRoute(1);
  // Route 1 has four points, so leg 2 is its last. A route merely activated again would be on its
  // first leg and fail the check below.
  ASSERT_TRUE(RouteStore::SetActiveLeg(1, 2));
  RouteListScreen* list = Open();
  ViewRouteZero(list);
  int active = -1, leg = -1;
  ASSERT_TRUE(GetActiveRoute(active));
  EXPECT_EQ(active, 1);
  ASSERT_TRUE(RouteStore::GetActiveLeg(1, leg));
  EXPECT_EQ(leg, 2);
  EXPECT_EQ(list->Row(2)->Font(), RoleFontOf(UnnamedFontRole::kActiveRow));
}

TEST_F(MapViewTest, ABacktrackComesBackOnItsLeg) {
  LogTrack(11);
  ASSERT_EQ(StartBacktrack(1), 1);
  // Moved off the starting leg, so that a backtrack restarted from the beginning would be noticed.
  ASSERT_TRUE(SetBacktrackLeg(2));
  WriteSetting(setting::SavedTrackMode, int32_t{0});
  ViewRouteZero(Open());
  ASSERT_TRUE(IsBacktrackRunning());
  int leg = -1;
  ASSERT_TRUE(GetBacktrackLegIndex(leg));
  EXPECT_EQ(leg, 2);
  EXPECT_EQ(ReadSetting(setting::TrackMode), 0) << "no track logged while it runs";
  EXPECT_EQ(GetDestinationWaypoint(), kBacktrackEndWaypoint);
  int active = -1;
  EXPECT_FALSE(GetActiveRoute(active));
}

TEST_F(MapViewTest, NoNavigationStaysOffAndTheActiveRouteIsLeftAlone) {
  RouteListScreen* list = Open();
  ViewRouteZero(list);
  int active = -1;
  EXPECT_FALSE(GetActiveRoute(active));
  // -1 means no destination: with nothing followed before, the viewed route must not stay active.
  EXPECT_EQ(GetDestinationWaypoint(), -1);

  // Now the viewed route is the followed one, on its second leg, so there is nothing to exchange
  // or to put back.
  ActivateRoute(0);
  ASSERT_TRUE(RouteStore::SetActiveLeg(0, 1));
  SelectRow(list, 1);
  list->Message(gui::GuiMessage(kMsgMapViewRoute));
  RunLoop();
  // Checked while the map may still be open; ViewRouteZero looks at this only after returning to
  // the list.
  EXPECT_FALSE(list->MapViewPending()) << "viewing the active route changes nothing";
  PushKey(gui::kKeyEsc);
  RunLoop();
  int leg = -1;
  ASSERT_TRUE(GetActiveRoute(active) && active == 0);
  ASSERT_TRUE(RouteStore::GetActiveLeg(0, leg));
  EXPECT_EQ(leg, 1);
}

}  // namespace
}  // namespace ostrel
