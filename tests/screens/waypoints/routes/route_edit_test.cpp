// The route legs and route edit screens through the real kit: a table of
// edits (insert, replace, append, delete at the first point, in the middle
// and on the append row) answered by the Find By lists, the full route, a
// reversed route saved in travel order, the active leg kept or restarted,
// a refused save that keeps the stored route, the leaving question, the
// focus hand-over to "Save Route" and back, and choosing the active leg.
#include "screens/common/screen_messages.h"
#include "screens/waypoints/routes/route_edit_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "geodesy/earth/magnetic_variation.h"
#include "navigation/format/unit_format_bearing.h"
#include "navigation/format/unit_format_distance.h"
#include "navigation/format/unit_format_tables.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/core/text_fit_check.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/menu_commands.h"
#include "screens/waypoints/find/find_source_list_screen.h"
#include "screens/waypoints/routes/route_leg_list_screen.h"
#include "screens/waypoints/find/select_region_screen.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::Key;
using testing::Note;
using testing::TapNo;
using testing::TapYes;

// The route slot these tests store to, edit and read back. The constructor does not fill it, so a
// test that stores nothing opens the editor on an empty route.
constexpr int kRoute = 2;

// Fixture for both route screens. Tests put a route into the store, open a screen on it, and
// compare two views: PointsOf reads the editor's working points, StoredTravelPoints reads the
// store. The two differ until a save, and several tests rely on that.
class RouteEditTest : public testing::WaypointScreenTest {
 protected:
  RouteEditTest() {
    desktop_->Add(new testing::StoredRecorder, true);
    const char* names[] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT"};
    // Latitude grows evenly but longitude grows with the square of i, so successive legs differ in
    // length and direction. BRAVO lies at 46.01, 7.013 and CHARLIE at 46.02, 7.052; tests below
    // repeat these numbers for their reference legs, so a change here must be made there too.
    for (int i = 0; i < 6; ++i) w_.push_back(AddWaypoint(names[i], 46.0 + 0.01 * i, 7.0 + 0.013 * i * i));
  }
  // The loop runs before the lookup so that the screen has settled when the test gets it. The
  // pointer is good until the screen closes; after that, tests ask TopAs again rather than use it.
  RouteEditScreen* OpenEdit(int route = kRoute) {
    desktop_->Add(new RouteEditScreen("View/Edit Route", route), true);
    RunLoop();
    return TopAs<RouteEditScreen>();
  }
  // The Find By lists open over the editor; the chosen waypoint comes back
  // as their answer.
  void Answer(int waypoint) {
    // The choice is sent straight to the list as a message with the waypoint's number in its word,
    // so no source or list row has to be picked by key. The assertion below leaves this helper
    // alone: the calling test goes on after a failure.
    auto* list = TopAs<FindSourceListScreen>();
    ASSERT_NE(list, nullptr) << "the Find By lists are open";
    gui::GuiMessage chosen(kMsgWaypointChosen, 0);
    chosen.word = uintptr_t(waypoint);
    list->Message(chosen);
    RunLoop();
  }
  // A route of n legs has n + 1 points, hence the inclusive bound. Legs() is -1 for an empty
  // route, so the loop does not run and the result is empty; 0 legs gives one point.
  static std::vector<int> PointsOf(const RouteEditScreen* s) {
    std::vector<int> points;
    for (int k = 0; k <= s->Legs(); ++k) points.push_back(s->Points()[size_t(k)].waypoint);
    return points;
  }
  // Reads the store and not the screen. The points come in the direction of travel, so a reversed
  // route and a forward one with the same course compare equal here; the reversed flag has to be
  // checked separately.
  static std::vector<int> StoredTravelPoints(int route) {
    RoutePoints points{};
    const int legs = CopyTravelPoints(route, points);
    std::vector<int> out;
    for (int k = 0; k <= legs; ++k) out.push_back(points[size_t(k)].waypoint);
    return out;
  }
  // List rows and route points share their numbering, and the row after the last point is the
  // append row: point 3 for a route of three points. The selection is checked once the loop has
  // run, so that a later action cannot silently hit another row.
  void Select(RouteEditScreen* s, int point) {
    s->List()->SetSelected(point);
    RunLoop();
    ASSERT_EQ(s->SelectedPoint(), point);
  }
  // Waypoint numbers in the order of the names: w_[0] is ALPHA, w_[5] is FOXTROT.
  std::vector<int> w_;
};

TEST_F(RouteEditTest, EditsAtTheFirstPointTheMiddleAndTheAppendRow) {
  enum Action { kEnter, kInsert, kReplace, kDelete };
  struct Case {
    Action action;
    int point;  // selected before the action
    std::vector<int> expected;  // indexes into w_
    int selectedAfter;
    bool modified;
  };
  // Each case starts from points 0, 1, 2 and answers with w_[3]. ENTER on a point replaces it and
  // keeps the selection; on the append row it adds a point and moves to the new append row, 3 to
  // 4. Insert goes before the selected point, and the selection follows that point: inserting at 1
  // gives 0, 3, 1, 2 with 2 selected. Deleting point 1 selects 0, and deleting point 0 stays at 0.
  // Replace and delete on the append row change nothing.
  const Case cases[] = {
      {kEnter, 0, {3, 1, 2}, 0, true},      {kEnter, 1, {0, 3, 2}, 1, true},     {kEnter, 3, {0, 1, 2, 3}, 4, true},
      {kInsert, 0, {3, 0, 1, 2}, 1, true},  {kInsert, 1, {0, 3, 1, 2}, 2, true}, {kInsert, 3, {0, 1, 2, 3}, 4, true},
      {kReplace, 0, {3, 1, 2}, 0, true},    {kReplace, 2, {0, 1, 3}, 2, true},   {kReplace, 3, {0, 1, 2}, 3, false},
      {kDelete, 0, {1, 2}, 0, true},        {kDelete, 1, {0, 2}, 0, true},       {kDelete, 3, {0, 1, 2}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("action " + std::to_string(c.action) + " at " + std::to_string(c.point));
    RouteStore::Delete(kRoute);
    ASSERT_TRUE(AddRoute(kRoute, {w_[0], w_[1], w_[2]}));
    RouteEditScreen* s = OpenEdit();
    ASSERT_NE(s, nullptr);
    Select(s, c.point);
    // Point 2 is the last real point, so a replace at 3 has nothing to replace and asks for no
    // waypoint. Delete needs no answer on any row.
    const bool opensList = c.action == kEnter || c.action == kInsert || (c.action == kReplace && c.point <= 2);
    switch (c.action) {
      case kEnter: PushKey(gui::kKeyEnter); break;
      case kInsert: s->Message(gui::GuiMessage(kMsgInsertRouteWaypoint)); break;
      case kReplace: s->Message(gui::GuiMessage(kMsgReplaceRouteWaypoint)); break;
      case kDelete: s->Message(gui::GuiMessage(kMsgDeleteRouteWaypoint)); break;
    }
    RunLoop();
    if (opensList) {
      Answer(w_[3]);
    } else {
      EXPECT_EQ(TopAs<RouteEditScreen>(), s) << "no list opens";
    }
    std::vector<int> expected;
    for (int i : c.expected) expected.push_back(w_[size_t(i)]);
    EXPECT_EQ(PointsOf(s), expected);
    EXPECT_EQ(s->SelectedPoint(), c.selectedAfter);
    EXPECT_EQ(s->Modified(), c.modified);
    EXPECT_EQ(StoredTravelPoints(kRoute), (std::vector<int>{w_[0], w_[1], w_[2]})) << "nothing stored yet";
    // ESC would raise the save question on a modified route, so the screen is destroyed directly;
    // the working points go with it and the next case starts afresh.
    s->Destroy();
    RunLoop();
  }
}

// The dashed rows fit beside the scroll bar in every language (the
// Japanese dash and blank are wider than the Latin ones).
TEST_F(RouteEditTest, TheDashedRowsFitTheirRowsInEveryLanguage) {
  testing::EveryLanguage([&](int) {
    // No route is stored here, so the rows are dashed. The screen is opened and drawn anew inside
    // the callback, once for each language.
    RouteEditScreen* s = OpenEdit();
    desktop_->DrawInvalid();
    s->Destroy();
    RunLoop();
  });
}

TEST_F(RouteEditTest, ANewRouteShowsDashesAndOnePointAsksNothing) {
  RouteEditScreen* s = OpenEdit();
  // Legs() is the number of points less one, so -1 stands for no points and 0 for a single one.
  EXPECT_EQ(s->Legs(), -1);
  EXPECT_EQ(s->List()->RowCount(), RouteEditScreen::kRows);
  EXPECT_EQ(s->SelectedPoint(), 0) << "the first row is the append row";
  EXPECT_TRUE(Shows("- - - -"));
  PushKey(gui::kKeyEnter);
  RunLoop();
  EXPECT_TRUE(Shows("Add WPT"));
  Answer(w_[0]);
  EXPECT_EQ(PointsOf(s), std::vector<int>{w_[0]});
  EXPECT_TRUE(Shows("ALPHA"));
  // A single point added to an empty route does not count as a change, so ESC closes at once.
  // Cutting a stored route down to one point does count, as the refused save test shows.
  EXPECT_FALSE(s->Modified()) << "one point makes no route";
  PushKey(gui::kKeyEsc);
  RunLoop();
  EXPECT_EQ(TopAs<RouteEditScreen>(), nullptr) << "left without a question";
  EXPECT_FALSE(GetRouteRecords()[kRoute].inUse);
}

TEST_F(RouteEditTest, TwentyNineLegsRefuseInsertAndIgnoreAppend) {
  std::vector<int> points;
  // 29 points make 28 legs, one short of the editing limit. The two waypoints alternate, so
  // neighbouring points differ.
  for (int i = 0; i < 29; ++i) points.push_back(i % 2 == 0 ? w_[0] : w_[1]);
  ASSERT_TRUE(AddRoute(kRoute, points));
  RouteEditScreen* s = OpenEdit();
  ASSERT_EQ(s->Legs(), 28);
  // The append row is the last row: the 30th point goes there.
  Select(s, 29);
  PushKey(gui::kKeyEnter);
  RunLoop();
  Answer(w_[2]);
  points.push_back(w_[2]);
  ASSERT_EQ(s->Legs(), RouteEditScreen::kMostEditedLegs);
  EXPECT_EQ(PointsOf(s), points);
  // A shorter route would move on to a new append row, but the 30th point fills the last row and
  // leaves none.
  EXPECT_EQ(s->SelectedRow(), RouteEditScreen::kLastRowId) << "the selection stays on the last row";

  Select(s, 5);
  s->Message(gui::GuiMessage(kMsgInsertRouteWaypoint));
  RunLoop();
  // The refusal comes after a waypoint has been chosen, not when the insert is asked for. The
  // steps are therefore set before Answer, whose own loop run brings up the note.
  Script({Note("full can't"), Key(gui::kKeyEsc)});
  Answer(w_[3]);
  EXPECT_TRUE(Noted("full can't")) << "\"Route is$full can't$add leg\"";
  EXPECT_EQ(PointsOf(s), points);

  const size_t windows = Windows().size();
  // With no append row left for ENTER, the append is called directly. Unlike insert, it is refused
  // without a note, which the window count confirms.
  s->AppendPoint(RoutePointRef{0, int16_t(w_[3])});
  RunLoop();
  EXPECT_EQ(PointsOf(s), points) << "append at 29 legs does nothing";
  EXPECT_EQ(Windows().size(), windows) << "and shows nothing";
}

TEST_F(RouteEditTest, AThirtyLegRouteKeepsItsLastPointOutOfTheList) {
  std::vector<int> points;
  for (int i = 0; i < 31; ++i) points.push_back(i % 2 == 0 ? w_[0] : w_[1]);
  // ECHO appears nowhere else in the route, so finding its name on the screen identifies the 31st
  // point.
  points.back() = w_[4];
  ASSERT_TRUE(AddRoute(kRoute, points));
  RouteEditScreen* s = OpenEdit();
  ASSERT_EQ(s->Legs(), 30);
  EXPECT_EQ(s->List()->RowCount(), RouteEditScreen::kRows);
  EXPECT_FALSE(Shows("ECHO")) << "the 31st point is kept but not listed";
  Select(s, 0);
  s->Message(gui::GuiMessage(kMsgDeleteRouteWaypoint));
  RunLoop();
  EXPECT_EQ(s->Legs(), 29);
  // After the deletion 30 points remain, numbered 0 to 29, so ECHO has moved from 30 to 29 and has
  // a row.
  s->List()->SetSelected(29);
  RunLoop();
  EXPECT_TRUE(Shows("ECHO")) << "now in the last row";
  ASSERT_TRUE(s->SaveRoute(true));
  RunLoop();
  points.erase(points.begin());
  EXPECT_EQ(StoredTravelPoints(kRoute), points);
}

TEST_F(RouteEditTest, AReversedRouteIsEditedAndSavedInTravelOrder) {
  ASSERT_TRUE(AddRoute(kRoute, {w_[0], w_[1], w_[2]}));
  ASSERT_TRUE(RouteStore::Reverse(kRoute));
  RouteEditScreen* s = OpenEdit();
  EXPECT_EQ(PointsOf(s), (std::vector<int>{w_[2], w_[1], w_[0]}));
  Select(s, 3);
  PushKey(gui::kKeyEnter);
  RunLoop();
  Answer(w_[4]);
  ASSERT_TRUE(s->Modified());
  s->Message(gui::GuiMessage(kMsgSaveRoute));
  RunLoop();
  EXPECT_EQ(TopAs<RouteEditScreen>(), nullptr) << "saving closes";
  const RouteRecord& r = GetRouteRecords()[kRoute];
  EXPECT_TRUE(r.inUse);
  // The editor loaded the points in travel order, so the save writes them forwards and clears the
  // flag. Keeping the flag would turn the route round again.
  EXPECT_EQ(r.reversed, 0);
  EXPECT_EQ(StoredTravelPoints(kRoute), (std::vector<int>{w_[2], w_[1], w_[0], w_[4]}));
  // The first saved leg must run from CHARLIE to BRAVO. This shows that lengths and bearings were
  // worked out for the new order and not carried over from the stored ALPHA to BRAVO leg.
  const LegRecord reference = testing::GeodSolveLeg(46.0 + 0.02, 7.0 + 0.013 * 4, 46.01, 7.013);
  EXPECT_NEAR(r.legs[0].length, reference.length, reference.length * 1e-5);
  EXPECT_NEAR(testing::AngleGap(r.legs[0].bearing, reference.bearing), 0.0, 1e-5);
}

TEST_F(RouteEditTest, TheActiveLegIsKeptUnlessItWasTheLast) {
  struct Case {
    int activeLeg;
    int expected;
  };
  // Five points give legs 0 to 3, and leg k runs from point k to k + 1. Replacing point 2 changes
  // both legs 1 and 2, yet either stays active; leg 3 is the last and goes back to 0 although its
  // own points are untouched.
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 0}}) {
    RouteStore::Delete(kRoute);
    ASSERT_TRUE(AddRoute(kRoute, {w_[0], w_[1], w_[2], w_[3], w_[4]}));
    ActivateRoute(kRoute);
    ASSERT_TRUE(RouteStore::SetActiveLeg(kRoute, c.activeLeg));
    RouteEditScreen* s = OpenEdit();
    Select(s, 2);
    PushKey(gui::kKeyEnter);
    RunLoop();
    Answer(w_[5]);
    ASSERT_TRUE(s->SaveRoute(true));
    RunLoop();
    int leg = -1;
    ASSERT_TRUE(RouteStore::GetActiveLeg(kRoute, leg));
    EXPECT_EQ(leg, c.expected) << "active leg " << c.activeLeg;
    int active = -1;
    EXPECT_TRUE(GetActiveRoute(active) && active == kRoute) << "still followed";
  }
}

TEST_F(RouteEditTest, ARefusedSaveKeepsTheStoredRouteAndTheScreen) {
  ASSERT_TRUE(AddRoute(kRoute, {w_[0], w_[1]}));
  ActivateRoute(kRoute);
  RouteEditScreen* s = OpenEdit();
  Select(s, 0);
  s->Message(gui::GuiMessage(kMsgDeleteRouteWaypoint));
  RunLoop();
  ASSERT_EQ(s->Legs(), 0);
  ASSERT_TRUE(s->Modified());
  // Set before the save message, because the note comes up during the save and has to be closed by
  // ESC.
  Script({Note("Need two"), Key(gui::kKeyEsc)});
  s->Message(gui::GuiMessage(kMsgSaveRoute));
  RunLoop();
  EXPECT_TRUE(Noted("Need two"));
  EXPECT_EQ(TopAs<RouteEditScreen>(), s) << "the screen stays";
  EXPECT_EQ(StoredTravelPoints(kRoute), (std::vector<int>{w_[0], w_[1]})) << "the stored route stays";
  int active = -1;
  EXPECT_TRUE(GetActiveRoute(active) && active == kRoute);
}

TEST_F(RouteEditTest, LeavingAModifiedRouteAsks) {
  ASSERT_TRUE(AddRoute(kRoute, {w_[0], w_[1]}));
  RouteEditScreen* s = OpenEdit();
  Select(s, 2);
  PushKey(gui::kKeyEnter);
  RunLoop();
  Answer(w_[2]);
  ASSERT_TRUE(s->Modified());
  Play({Key(gui::kKeyEsc), Note("Save route?"), TapNo()});
  EXPECT_TRUE(Noted("Save route?"));
  EXPECT_EQ(TopAs<RouteEditScreen>(), nullptr);
  EXPECT_EQ(StoredTravelPoints(kRoute), (std::vector<int>{w_[0], w_[1]})) << "No drops the working route";

  // The working route was dropped, so the store still holds two points and the append row is point
  // 2 once more.
  s = OpenEdit();
  Select(s, 2);
  PushKey(gui::kKeyEnter);
  RunLoop();
  Answer(w_[2]);
  Play({Key(gui::kKeyEsc), TapYes()});
  EXPECT_EQ(TopAs<RouteEditScreen>(), nullptr);
  EXPECT_EQ(StoredTravelPoints(kRoute), (std::vector<int>{w_[0], w_[1], w_[2]})) << "Yes saves";
}

TEST_F(RouteEditTest, TheFocusGoesToSaveRouteAndBack) {
  ASSERT_TRUE(AddRoute(kRoute, {w_[0], w_[1], w_[2]}));
  RouteEditScreen* s = OpenEdit();
  auto focus = [this]() { return desktop_->Focus(); };
  // UP on the first row: the last point.
  PushKey(gui::kKeyUp);
  RunLoop();
  EXPECT_EQ(s->SelectedPoint(), 2);
  // The strip numbers a leg by the point it leads to, counting from 1: point 2 ends leg "2", which
  // the store calls leg 1.
  EXPECT_EQ(s->Strip().LegText(), std::string("2"));
  // DOWN past the last usable row (the append row, point 3): the button.
  PushKey(gui::kKeyDown);
  RunLoop();
  EXPECT_EQ(s->SelectedPoint(), 3);
  PushKey(gui::kKeyDown);
  RunLoop();
  EXPECT_EQ(focus(), s->SaveButton());
  EXPECT_TRUE(s->FocusWrap());
  PushKey(gui::kKeyUp);
  RunLoop();
  EXPECT_FALSE(s->FocusWrap());
  EXPECT_EQ(s->SelectedRow(), s->LastUsableRow()) << "UP comes back on the last usable row";
  EXPECT_EQ(focus(), s->List()->Current());
  // RIGHT reaches the button from any height in the list, without passing the rows below. The way
  // back depends on the key: UP returns to the last usable row, DOWN to the first.
  PushKey(gui::kKeyRight);
  RunLoop();
  EXPECT_EQ(focus(), s->SaveButton());
  PushKey(gui::kKeyDown);
  RunLoop();
  EXPECT_EQ(s->SelectedPoint(), 0) << "DOWN comes back on the first row";
  EXPECT_EQ(focus(), s->List()->Current());
  // ENTER on the button saves and closes.
  PushKey(gui::kKeyLeft);
  RunLoop();
  PushKey(gui::kKeyEnter);
  RunLoop();
  EXPECT_EQ(TopAs<RouteEditScreen>(), nullptr);
}

TEST_F(RouteEditTest, LegStripAndMenuKinds) {
  WriteSetting(setting::DistanceUnits, int32_t{2});
  ASSERT_TRUE(AddRoute(kRoute, {w_[0], w_[1], w_[2]}));
  RouteEditScreen* s = OpenEdit();
  // No leg leads to the first point, so the strip shows blanks.
  EXPECT_EQ(s->Strip().LegText(), std::string(" - - "));
  EXPECT_EQ(s->Strip().DistanceText(), std::string("-.- -"));
  Select(s, 2);
  const LegRecord leg = testing::GeodSolveLeg(46.01, 7.013, 46.02, 7.052);
  char distance[kFieldTextSize] = {}, bearing[kFieldTextSize] = {};
  FormatDistanceValue(leg.length, 2, distance);
  // The variation is taken at BRAVO, where the leg starts, with its position in radians. The
  // distance above is formatted with unit 2 to match the setting written at the top of the test.
  FormatBearing(bearing, MagneticVariation(float(46.01 * testing::kDeg), float(7.013 * testing::kDeg)), leg.bearing,
                0);
  EXPECT_EQ(s->Strip().LegText(), std::string("2"));
  EXPECT_EQ(s->Strip().DistanceText(), std::string(distance));
  EXPECT_EQ(s->Strip().BearingText(), std::string(bearing));
  PushKey(gui::kKeyMenu);
  RunLoop();
  auto* menu = TopAs<ContextMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->TypeCode(), 23) << "a point row";
  menu->Destroy();
  RunLoop();
  Select(s, 3);
  PushKey(gui::kKeyMenu);
  RunLoop();
  ASSERT_NE(TopAs<ContextMenu>(), nullptr);
  EXPECT_EQ(TopAs<ContextMenu>()->TypeCode(), 24) << "the append row";
  // "Save Route" from the menu.
  TopAs<ContextMenu>()->CarryOut(kCmdSaveRoute);
  RunLoop();
  EXPECT_EQ(TopAs<RouteEditScreen>(), nullptr);
}

TEST_F(RouteEditTest, ALegUnderOneMetreShowsNoBearing) {
  // Half a metre over the earth's radius is an angle in radians; it is turned into degrees and
  // scaled by 1.5, which puts the point about 0.75 m north of ALPHA. The leg from ALPHA then shows
  // a distance of 0.00 but dashes for the bearing.
  const int near = AddWaypoint("NEAR", 46.0 + 0.5 / testing::kEarthRadius / testing::kDeg * 1.5, 7.0);
  ASSERT_TRUE(AddRoute(kRoute, {w_[1], w_[0], near}));
  RouteEditScreen* s = OpenEdit();
  Select(s, 2);
  EXPECT_EQ(s->Strip().BearingText(), std::string(" - - - "));
  EXPECT_EQ(s->Strip().DistanceText(), std::string("0.00"));
}

TEST_F(RouteEditTest, TheLegsScreenHighlightsAndChoosesTheActiveLeg) {
  ASSERT_TRUE(AddRoute(kRoute, {w_[0], w_[1], w_[2], w_[3]}));
  ActivateRoute(kRoute);
  ASSERT_TRUE(RouteStore::SetActiveLeg(kRoute, 1));
  desktop_->Add(new RouteLegListScreen("Enter to Select", kRoute), true);
  RunLoop();
  auto* legs = TopAs<RouteLegListScreen>();
  ASSERT_NE(legs, nullptr);
  // One row for each point and no append row, unlike the editor's fixed number of rows.
  EXPECT_EQ(legs->List()->RowCount(), 4);
  EXPECT_TRUE(Shows("CHARLIE"));
  PushKey(gui::kKeyEnter);  // the first point: nothing
  RunLoop();
  EXPECT_EQ(TopAs<RouteLegListScreen>(), legs);
  PushKey(gui::kKeyDown);
  PushKey(gui::kKeyDown);
  PushKey(gui::kKeyDown);
  RunLoop();
  EXPECT_EQ(legs->SelectedPoint(), 3);
  EXPECT_EQ(legs->Strip().LegText(), std::string("3"));
  Play({Key(gui::kKeyEnter), Note("DELTA?"), TapYes()});
  EXPECT_TRUE(Noted("DELTA?")) << "\"Select Leg$To:$DELTA?\"";
  int leg = -1;
  ASSERT_TRUE(RouteStore::GetActiveLeg(kRoute, leg));
  // Point 3 was chosen, and the leg leading to it is stored as 2, counted from 0. The first point
  // has no such leg, which is why ENTER did nothing there.
  EXPECT_EQ(leg, 2);
  PushKey(gui::kKeyMenu);
  RunLoop();
  EXPECT_EQ(TopAs<RouteLegListScreen>(), legs) << "MENU does nothing here";
  PushKey(gui::kKeyEsc);
  RunLoop();
  EXPECT_EQ(TopAs<RouteLegListScreen>(), nullptr);
}

}  // namespace
}  // namespace ostrel
