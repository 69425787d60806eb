// The waypoint edit screen through the real kit: what it shows of a stored
// waypoint, the keys of its buttons with and without "View", a rename onto
// another waypoint, a moved waypoint of the active route (its legs checked
// against GeographicLib's GeodSolve), the Goto target and "View".
#include "screens/waypoints/edit/waypoint_edit_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/waypoint_message_store.h"
#include "screens/waypoints/details/map_position_screen.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "ui/base/program_messages.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kEnter;
using testing::Key;
using testing::Note;
using testing::Step;
using testing::TapNo;
using testing::TapYes;
using testing::Typed;
using testing::operator+;
using FormField = WaypointForm::Field;

// Opens the edit screen over a recorder window, drives it with scripted keys and taps, and then
// checks the stores. When a save succeeds the form closes, the recorder is on top again and its
// list holds the slot that was written; after a refusal or Esc the list stays empty. The route and
// Goto tests compare the rebuilt legs with GeodSolve's instead of the program's own formulas.
class WaypointEditTest : public testing::WaypointScreenTest {
 protected:
  WaypointEditTest() {
    list_ = new testing::StoredRecorder;
    desktop_->Add(list_, true);
  }
  // The screen is fetched back through the desktop, so the result also tells whether the form
  // really came up on top.
  WaypointEditScreen* OpenEdit(int slot, bool withoutView = false) {
    desktop_->Add(new WaypointEditScreen(0, slot, 1, GetUiMessage(text::kEditWaypoint), withoutView), true);
    return TopAs<WaypointEditScreen>();
  }
  // Moves the waypoint through the Location field: the two lines typed in
  // degrees and minutes (north and east kept).
  void TypeLocation(WaypointEditScreen* edit, const std::string& latitude, const std::string& longitude) {
    // Enter opens the field, a second one passes from the latitude line to the longitude line and
    // the third accepts. The digits are degrees and thousandths of minutes without separators,
    // with two places for degrees of latitude and three for longitude: "4506000" is 45 06.000 or
    // 45.1 degrees, and "00718000" is 7 18.000 or 7.3.
    edit->FocusField(FormField::kLocation);
    Play(std::vector<Step>{kEnter} + Typed(latitude) + std::vector<Step>{kEnter} + Typed(longitude) +
         std::vector<Step>{kEnter});
  }

  // Receives the slot of a stored waypoint in its list, so an empty list means that nothing was
  // saved.
  testing::StoredRecorder* list_;
};

TEST_F(WaypointEditTest, ShowsTheStoredWaypoint) {
  const int slot = AddWaypoint("CABIN", 46.5, 8.0, kWaypointEntered, 9);
  ASSERT_EQ(WaypointMessageStore::Set(slot, "UP THE HILL"), 1);
  WaypointEditScreen* edit = OpenEdit(slot);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(Shows("Edit WPT"));
  EXPECT_TRUE(Shows("CABIN"));
  EXPECT_TRUE(Shows("UP THE HILL"));
  EXPECT_TRUE(Shows("View"));
  EXPECT_STREQ(edit->Record().message, "UP THE HILL") << "without the blanks the store pads it with";
  EXPECT_EQ(edit->Record().icon, 9);
  EXPECT_NEAR(edit->Record().position.latitude, 46.5 * kDeg, 1e-12);
  // The expected value is minus the geoid height because the waypoint was stored at height 0 above
  // the ellipsoid, while the form works above the geoid.
  EXPECT_NEAR(edit->Record().position.height, -GeoidHeight(46.5 * kDeg, 8.0 * kDeg), 1e-3);

  const int bare = AddWaypoint("BARE", 1, 1);
  // The first form is still open below, so the check for a missing "View" relies on the new form
  // covering it.
  OpenEdit(bare, true);
  EXPECT_TRUE(Shows("CREATE MESSAGE?"));
  EXPECT_FALSE(Shows("View"));
}

TEST_F(WaypointEditTest, LeftAndRightOnTheButtonsWithAndWithoutView) {
  const int slot = AddWaypoint("CABIN", 46.5, 8.0);
  // Without "View" the second button is no place for the focus: Left and Right on Save stay there,
  // and Down from Message still reaches Save.
  struct Case {
    bool withoutView;
    FormField from;
    int key;
    FormField to;
  } cases[] = {
      {false, FormField::kSave, gui::kKeyLeft, FormField::kSecond},  {false, FormField::kSave, gui::kKeyRight, FormField::kSecond},
      {false, FormField::kSecond, gui::kKeyLeft, FormField::kSave},  {false, FormField::kSecond, gui::kKeyRight, FormField::kSave},
      {false, FormField::kSecond, gui::kKeyDown, FormField::kIcon},  {false, FormField::kSecond, gui::kKeyUp, FormField::kMessage},
      {true, FormField::kSave, gui::kKeyLeft, FormField::kSave},     {true, FormField::kSave, gui::kKeyRight, FormField::kSave},
      {true, FormField::kSave, gui::kKeyDown, FormField::kIcon},     {true, FormField::kMessage, gui::kKeyDown, FormField::kSave},
      {true, FormField::kName, gui::kKeyRight, FormField::kIcon},
  };
  for (const Case& c : cases) {
    // Whether "View" exists is fixed when the screen is constructed, so a new screen is opened for
    // each row.
    WaypointEditScreen* edit = OpenEdit(slot, c.withoutView);
    edit->FocusField(c.from);
    PushKey(c.key);
    RunLoop();
    EXPECT_EQ(edit->FocusedField(), c.to) << c.withoutView << " " << c.from << " " << c.key;
    // The loop must run after Destroy so that the old form is gone before the next one opens. The
    // pointer is not used again.
    edit->Destroy();
    RunLoop();
  }
}

TEST_F(WaypointEditTest, TheMenuKeyDoesNothingAndEscLeavesWithoutSaving) {
  const int slot = AddWaypoint("CABIN", 46.5, 8.0);
  WaypointEditScreen* edit = OpenEdit(slot);
  PushKey(gui::kKeyMenu);
  RunLoop();
  EXPECT_EQ(TopAs<WaypointEditScreen>(), edit);
  edit->FocusField(FormField::kName);
  // The name entry is accepted with Enter before Esc leaves the form. The change had thus reached
  // the form's record, and CABIN still being found shows that it went no further.
  Play(std::vector<Step>{kEnter} + Typed("X") + std::vector<Step>{kEnter, Key(gui::kKeyEsc)});
  EXPECT_EQ(TopAs<testing::StoredRecorder>(), list_);
  EXPECT_EQ(FindWaypointByName("CABIN"), slot);
  EXPECT_TRUE(list_->stored.empty());
}

TEST_F(WaypointEditTest, RenamingOntoAnotherWaypointOverwritesThatOne) {
  const int edited = AddWaypoint("CABIN", 46.5, 8.0);
  const int other = AddWaypoint("HUT", 46.0, 7.0);
  ASSERT_EQ(WaypointMessageStore::Set(other, "OLD HUT"), 1);
  WaypointEditScreen* edit = OpenEdit(edited);
  edit->FocusField(FormField::kName);
  // Home and five deletes, one for each letter of CABIN, empty the entry before the new name is
  // typed.
  Play(std::vector<Step>{kEnter, Key(gui::kKeyHome)} + std::vector<Step>(5, Key(gui::kKeyDelete)) + Typed("HUT") +
       std::vector<Step>{kEnter});
  edit->FocusField(FormField::kSave);
  Play({kEnter, Note("Replace"), TapNo()});
  EXPECT_TRUE(Noted("Replace"));
  EXPECT_EQ(TopAs<WaypointEditScreen>(), edit) << "\"No\" keeps the form";
  EXPECT_NEAR(Stored(other).latitude, 46.0 * kDeg, 1e-12);

  // The focus is still on Save after the refusal, so one Enter asks the question again.
  Play({kEnter, TapYes()});
  EXPECT_EQ(TopAs<testing::StoredRecorder>(), list_);
  EXPECT_EQ(list_->stored, std::vector<int>{other});
  EXPECT_NEAR(Stored(other).latitude, 46.5 * kDeg, 1e-12) << "the other one takes the edited data";
  EXPECT_NEAR(Stored(other).longitude, 8.0 * kDeg, 1e-12);
  char message[kWaypointMessageLength];
  EXPECT_EQ(WaypointMessageStore::Get(other, message), 0) << "and loses its message";
  // Renaming onto an existing name works like a copy: the edited data goes into the other slot,
  // and the edited slot keeps its old name and position. Both waypoints now lie at 46.5 north.
  const WaypointRecord kept = Stored(edited);
  EXPECT_EQ(std::string(kept.name, 5), "CABIN") << "the edited waypoint stays as it was";
  EXPECT_NEAR(kept.latitude, 46.5 * kDeg, 1e-12);
  EXPECT_EQ(FindWaypointByName("HUT"), other);
  EXPECT_EQ(FindWaypointByName("CABIN"), edited);
}

TEST_F(WaypointEditTest, MovingAWaypointOfTheActiveRouteRebuildsItsLegs) {
  const int a = AddWaypoint("A", 45.0, 7.0);
  const int b = AddWaypoint("B", 45.1, 7.0);
  const int c = AddWaypoint("C", 45.2, 7.1);
  const int d = AddWaypoint("D", 45.3, 7.1);
  ASSERT_TRUE(AddRoute(0, {a, b, c, d}));
  ActivateRoute(0);
  // Leg 1 runs from B to C. It is neither the first nor the last, so keeping it can be told apart
  // from falling back to leg 0.
  ASSERT_EQ(RouteStore::SetActiveLeg(0, 1), 1);

  WaypointEditScreen* edit = OpenEdit(b);
  TypeLocation(edit, "4506000", "00718000");  // 45 06.000 N, 7 18.000 E
  EXPECT_EQ(edit->FocusedField(), FormField::kElevation);
  edit->FocusField(FormField::kSave);
  // Saving a waypoint in its own slot asks nothing, even though the active route uses it. A
  // replace through the store step would need two answers here.
  Play({kEnter});
  EXPECT_EQ(TopAs<testing::StoredRecorder>(), list_);
  EXPECT_NEAR(Stored(b).latitude, 45.1 * kDeg, 1e-12);
  EXPECT_NEAR(Stored(b).longitude, 7.3 * kDeg, 1e-12);

  // The route after the move, with B at its new longitude. Legs 0 and 1 touch B and must change;
  // leg 2 must come out as before.
  const double points[4][2] = {{45.0, 7.0}, {45.1, 7.3}, {45.2, 7.1}, {45.3, 7.1}};
  for (int j = 0; j < 3; ++j) {
    LegRecord leg{};
    RoutePointRef from{}, to{};
    ASSERT_EQ(RouteStore::GetLeg(0, j, leg, from, to), 1);
    const LegRecord ref = testing::GeodSolveLeg(points[j][0], points[j][1], points[j + 1][0], points[j + 1][1]);
    EXPECT_NEAR(leg.length, ref.length, ref.length * 1e-5) << "leg " << j;
    // Bearings are compared by their gap around the circle. The leg from C to D runs due north,
    // where a tiny error could otherwise look like almost a full turn.
    EXPECT_NEAR(testing::AngleGap(leg.bearing, ref.bearing), 0.0, 1e-5) << "leg " << j;
    EXPECT_NEAR(testing::AngleGap(leg.backBearing, ref.backBearing), 0.0, 1e-5) << "leg " << j;
  }
  int active = -1;
  ASSERT_EQ(RouteStore::GetActiveLeg(0, active), 1);
  EXPECT_EQ(active, 1) << "the active leg is kept";

  // On the last leg the route starts again at its first.
  ASSERT_EQ(RouteStore::SetActiveLeg(0, 2), 1);
  // The route has legs 0 to 2, so 2 is the last one. C is its starting point, and moving C to 7.2
  // east must set the active leg back to 0.
  edit = OpenEdit(c);
  TypeLocation(edit, "4512000", "00712000");
  edit->FocusField(FormField::kSave);
  Play({kEnter});
  ASSERT_EQ(RouteStore::GetActiveLeg(0, active), 1);
  EXPECT_EQ(active, 0);
}

TEST_F(WaypointEditTest, EditingTheGotoTargetRestartsTheGoto) {
  const int target = AddWaypoint("TARGET", 46.0, 7.0);
  SetFix(45.9, 7.0, 0.0f, 3, true);
  ASSERT_EQ(StartGoto(target), 1);
  // The present position now differs from the one the Goto began at, so the length of the leg
  // shows which of the two it was measured from.
  SetFix(45.95, 7.05, 0.0f, 3, true);  // walked on since the Goto started
  WaypointEditScreen* edit = OpenEdit(target);
  TypeLocation(edit, "4606000", "00706000");
  edit->FocusField(FormField::kSave);
  Play({kEnter});
  LegRecord leg{};
  RoutePointRef from{}, to{};
  ASSERT_EQ(GetGotoLeg(leg, from, to), 1);
  EXPECT_EQ(to.waypoint, target);
  // The typed 46 06.000 and 7 06.000 are 46.1 and 7.1 degrees. A leg still starting at the old fix
  // of 45.9, 7.0 would be far outside the tolerance.
  const LegRecord ref = testing::GeodSolveLeg(45.95, 7.05, 46.1, 7.1);
  EXPECT_NEAR(leg.length, ref.length, ref.length * 1e-3) << "from the present position to the new place";
}

TEST_F(WaypointEditTest, ViewShowsTheWaypointOnTheMapAboveTheForm) {
  const int slot = AddWaypoint("CABIN", 46.5, 8.0);
  WaypointEditScreen* edit = OpenEdit(slot);
  edit->FocusField(FormField::kSecond);
  PushKey(gui::kKeyEnter);
  RunLoop();
  auto* map = TopAs<MapPositionScreen>();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Title(), "CABIN");
  // The map screen gives single precision, so the expected radians are rounded to float before the
  // comparison.
  EXPECT_FLOAT_EQ(map->Latitude(), float(46.5 * kDeg));
  EXPECT_FLOAT_EQ(map->Longitude(), float(8.0 * kDeg));
  EXPECT_EQ(map->CursorOrigin(), 1);
  // The windows are listed from the bottom up: the recorder, the form and the map.
  ASSERT_EQ(Windows().size(), 3u);
  EXPECT_EQ(Windows()[1], edit) << "the edit screen stays below";
}

}  // namespace
}  // namespace ostrel
