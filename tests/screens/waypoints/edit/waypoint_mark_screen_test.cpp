// The mark screen through the real kit: the focus table, a waypoint marked
// at the fix with every entry changed, the fix questions, the name, message
// and elevation entries, a refused replace, "Route" with and without room,
// a full store and a prepared waypoint.
#include "screens/waypoints/edit/waypoint_mark_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/language/font_roles.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/format/grid_defaults.h"
#include "frame/device/map_refresh_flags.h"
#include "navigation/stores/waypoint_message_store.h"
#include "platform/gui/core/text_fit_check.h"
#include "screens/waypoints/edit/icon_chooser_screen.h"
#include "screens/waypoints/routes/route_list_screen.h"
#include "mapdb/config/icons/waypoint_icon_set.h"
#include "navigation/stores/waypoint_icon_table.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "tests/support/maths_constants.h"
#include "tests/support/shown_text.h"
#include "tests/support/text_number.h"
#include "ui/base/program_messages.h"
#include "ui/entry/text_entry_dialog.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kDown;
using testing::kEnter;
using testing::Key;
using testing::kRight;
using testing::kSecondsPerWeek;
using testing::kUp;
using testing::Note;
using testing::Step;
using testing::TapNo;
using testing::TapYes;
using testing::Typed;
using testing::operator+;
using Field = WaypointForm::Field;

// Degrees, to be multiplied by kDeg wherever a record or a stored waypoint is compared, since
// those hold radians.
constexpr double kFixLat = 47.5;
constexpr double kFixLon = 8.25;
constexpr float kFixHeight = 520.0f;  // above the ellipsoid
// The value written to the elevation units setting, so that digits typed into the elevation entry
// are metres and need no conversion in the expected heights.
constexpr int32_t kMetres = 0;

// Opens the mark screen over a recorder page and works it with keys and taps as a user would. The
// fix or its absence must be set up before the screen opens, because the position, the proposed
// name and the opening questions are all settled then. When the screen ends, the page is on top
// again, its list holds the stored slot, and the stores and the map refresh flags show what was
// written.
class WaypointMarkTest : public testing::WaypointScreenTest {
 protected:
  WaypointMarkTest() {
    page_ = new testing::StoredRecorder;
    desktop_->Add(page_, true);
    // Drops flags left by earlier work, so the refresh bits checked later were raised after this
    // point.
    ClearMapRefresh(~0u);
  }
  WaypointMarkScreen* OpenMark() {
    // Questions about the fix appear during this call. A test that expects one must queue its
    // script first, and after a "No" the returned pointer is not to be used.
    desktop_->Add(new WaypointMarkScreen("Mark", nullptr), true);
    return TopAs<WaypointMarkScreen>();
  }
  testing::StoredRecorder* page_;
};

TEST_F(WaypointMarkTest, KeysMoveTheFocusByTheTable) {
  SetFix(kFixLat, kFixLon, kFixHeight, 3, true);
  WaypointMarkScreen* mark = OpenMark();
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->FocusedField(), WaypointForm::kSave) << "the form opens on Save";
  struct Case {
    Field from;
    int key;
    Field to;
  };
  // Up and Down run round in a ring through Icon, Name, Location, Elevation, Message and Save, and
  // the second button shares Save's neighbours. Left and Right swap Icon with Name and Save with
  // the second button; in the full-width fields they leave the focus alone.
  const Case cases[] = {
      {Field::kIcon, gui::kKeyDown, Field::kName},         {Field::kName, gui::kKeyDown, Field::kLocation},
      {Field::kLocation, gui::kKeyDown, Field::kElevation}, {Field::kElevation, gui::kKeyDown, Field::kMessage},
      {Field::kMessage, gui::kKeyDown, Field::kSave},       {Field::kSave, gui::kKeyDown, Field::kIcon},
      {Field::kSecond, gui::kKeyDown, Field::kIcon},        {Field::kIcon, gui::kKeyUp, Field::kSave},
      {Field::kName, gui::kKeyUp, Field::kIcon},            {Field::kLocation, gui::kKeyUp, Field::kName},
      {Field::kElevation, gui::kKeyUp, Field::kLocation},   {Field::kMessage, gui::kKeyUp, Field::kElevation},
      {Field::kSave, gui::kKeyUp, Field::kMessage},         {Field::kSecond, gui::kKeyUp, Field::kMessage},
      {Field::kSave, gui::kKeyLeft, Field::kSecond},        {Field::kSave, gui::kKeyRight, Field::kSecond},
      {Field::kSecond, gui::kKeyLeft, Field::kSave},        {Field::kSecond, gui::kKeyRight, Field::kSave},
      {Field::kName, gui::kKeyLeft, Field::kIcon},          {Field::kName, gui::kKeyRight, Field::kIcon},
      {Field::kIcon, gui::kKeyLeft, Field::kName},          {Field::kIcon, gui::kKeyRight, Field::kName},
      {Field::kLocation, gui::kKeyLeft, Field::kLocation},  {Field::kElevation, gui::kKeyRight, Field::kElevation},
      {Field::kMessage, gui::kKeyLeft, Field::kMessage},
  };
  for (const Case& c : cases) {
    // The start is set for each row, so a wrong move in one row does not carry over to the next.
    mark->FocusField(c.from);
    ASSERT_EQ(mark->FocusedField(), c.from);
    PushKey(c.key);
    RunLoop();
    EXPECT_EQ(mark->FocusedField(), c.to) << "field " << c.from << " key " << c.key;
  }
  // The focused field shows the focus colours.
  mark->FocusField(Field::kName);
  // Focus is judged by the pixels: more than half of a focused field's area is blue, and fewer
  // than ten pixels are once the focus has gone elsewhere.
  const gui::GuiRect name = mark->FieldWidget(Field::kName)->Rect();
  EXPECT_GT(CountIn(name, gui::kColorBlue), name.Width() * name.Height() / 2);
  mark->FocusField(Field::kIcon);
  EXPECT_LT(CountIn(name, gui::kColorBlue), 10);
  const gui::GuiRect icon = mark->FieldWidget(Field::kIcon)->Rect();
  EXPECT_GT(CountIn(icon, gui::kColorBlue), icon.Width() * icon.Height() / 2);
}

TEST_F(WaypointMarkTest, MarkingAtTheFixStoresEveryEntry) {
  WriteSetting(setting::ElevationUnits, kMetres);
  SetFix(kFixLat, kFixLon, kFixHeight, 3, true);
  WaypointMarkScreen* mark = OpenMark();
  EXPECT_FALSE(dynamic_cast<YesNoWindow*>(desktop_->TopWindow())) << "no question with a 3D fix";
  EXPECT_STREQ(mark->Record().name, "WPT001");
  EXPECT_TRUE(Shows("WPT001"));
  EXPECT_TRUE(Shows("CREATE MESSAGE?"));
  // The form shows heights above the geoid, so the fix height loses the geoid height here. Storing
  // adds it back, as the last height check of this test shows.
  const float aboveGeoid = kFixHeight - GeoidHeight(kFixLat * kDeg, kFixLon * kDeg);
  EXPECT_NEAR(mark->Record().position.height, aboveGeoid, 1e-3);

  // Icon: the chooser on the current icon, two to the right: "House".
  Play({kDown, kEnter, Note("Default"), kRight, kRight, kEnter});
  EXPECT_TRUE(Noted("Default")) << "the chooser names the current icon";
  // The chooser opened on the proposed icon 0, so two steps to the right give 2.
  EXPECT_EQ(mark->Record().icon, 2);
  EXPECT_EQ(mark->FocusedField(), Field::kName) << "the pick moves on to Name";
  // The cast holds for the icon field alone, whose widget is a bitmap prompt; the other fields
  // must not be read this way.
  EXPECT_EQ(static_cast<gui::GuiBitmapPrompt*>(mark->FieldWidget(Field::kIcon))->Bitmap(),
            GetWaypointIconBitmap(2));
  // Name, then on through Location to Elevation: 1234 m.
  Play(std::vector<Step>{kEnter} + Typed("HOME") + std::vector<Step>{kEnter});
  EXPECT_STREQ(mark->Record().name, "HOME");
  EXPECT_EQ(mark->FocusedField(), Field::kLocation);
  EXPECT_TRUE(Shows("HOME"));
  // Name has passed the focus to Location, so Down skips it to Elevation. In the entry, Right
  // steps past the first position before the five digits, and 01234 reads as 1234 m.
  Play(std::vector<Step>{kDown, kEnter, kRight} + Typed("01234") + std::vector<Step>{kEnter});
  EXPECT_NEAR(mark->Record().position.height, 1234.0f, 1e-3);
  EXPECT_EQ(mark->FocusedField(), Field::kMessage);
  Play(std::vector<Step>{kEnter} + Typed("BY THE GATE") + std::vector<Step>{kEnter});
  EXPECT_EQ(mark->FocusedField(), Field::kSave);
  EXPECT_TRUE(Shows("BY THE GATE"));
  // Accepting the message has moved the focus on to Save, so one Enter is enough to store.
  Play({kEnter});

  const int slot = FindWaypointByName("HOME");
  ASSERT_GE(slot, 0);
  const WaypointRecord w = Stored(slot);
  EXPECT_EQ(w.icon, 2);
  EXPECT_EQ(w.status, kWaypointInUse);
  EXPECT_NEAR(w.latitude, kFixLat * kDeg, 1e-12);
  EXPECT_NEAR(w.longitude, kFixLon * kDeg, 1e-12);
  // The typed height counts as above the geoid and is stored above the ellipsoid, so the fix
  // height of 520 m no longer plays a part.
  EXPECT_NEAR(w.height, 1234.0f + GeoidHeight(w.latitude, w.longitude), 1e-3);
  EXPECT_EQ(w.time, uint32_t(testing::kClockWeek) * kSecondsPerWeek + uint32_t(testing::kClockSeconds));
  EXPECT_EQ(MessageOf(slot), "BY THE GATE");
  EXPECT_EQ(TopAs<testing::StoredRecorder>(), page_) << "the screen ended";
  EXPECT_EQ(page_->stored, std::vector<int>{slot});
  EXPECT_NE(GetMapRefresh() & kMapRefreshFull, 0u);
}

// The labels above the fields lie wholly on the panel in every language,
// the accents of "Ic\xF4ne" or "\xCDcone" included.
TEST_F(WaypointMarkTest, TheFieldLabelsShowWholeInEveryLanguage) {
  SetFix(kFixLat, kFixLon, kFixHeight, 3, true);
  testing::EveryLanguage([&](int language) {
    WaypointMarkScreen* mark = OpenMark();
    RunLoop();
    // The search below looks at the pixels of the display surface, so the new screen must be
    // painted first.
    desktop_->DrawInvalid();
    // Looked up inside the loop so that the search uses the font that belongs to the slot while
    // the current language is set.
    const gui::GuiFont* labelFont = SlotFont(gui::BuiltInFontId::kArial11);
    for (int message : {127, 128, 131, 55, 126}) {
      EXPECT_TRUE(testing::ShowsTextIn(display_.Surface(), gui::GuiRect(0, 40, 238, 280), GetUiMessage(testing::TextNumber(message)),
                                       labelFont))
          << "language " << language << ": " << GetUiMessage(testing::TextNumber(message));
    }
    // Closes the screen and lets the loop remove it, so that the next language starts from the
    // bare page and its texts are fetched anew.
    mark->Destroy();
    RunLoop();
  });
}

TEST_F(WaypointMarkTest, WithoutAFixNoClosesAndYesMarksAtTheGridDefault) {
  ClearFix();
  // The note and the answer must be waiting before the screen opens, since the question is already
  // over when OpenMark returns.
  Script({Note("GPS FIX"), TapNo()});
  OpenMark();
  EXPECT_TRUE(Noted("GPS FIX")) << "\"There is no$GPS FIX!$$Continue$with Mark?\"";
  RunLoop();
  EXPECT_EQ(TopAs<testing::StoredRecorder>(), page_) << "\"No\" closes the screen at once";
  EXPECT_EQ(Windows().size(), 1u);

  Script({TapYes()});
  WaypointMarkScreen* mark = OpenMark();
  ASSERT_NE(mark, nullptr);
  // The expected position is looked up with the same grid setting the program uses, so the test
  // does not depend on which grid is the default.
  GridDefaultRecord grid{};
  GetGridDefaultPosition(ReadSetting(setting::PrimaryGridType), 3, grid);
  EXPECT_NEAR(mark->Record().position.latitude, grid.position.latitude, 1e-12);
  EXPECT_NEAR(mark->Record().position.longitude, grid.position.longitude, 1e-12);
  Play({kEnter});
  const int slot = FindWaypointByName("WPT001");
  ASSERT_GE(slot, 0);
  EXPECT_NEAR(Stored(slot).latitude, grid.position.latitude, 1e-12);
  EXPECT_EQ(MessageOf(slot), "(none)") << "the placeholder is never stored";
}

TEST_F(WaypointMarkTest, ATwoDimensionalFixAsksUnlessTheElevationIsFixed) {
  SetFix(kFixLat, kFixLon, kFixHeight, 2, true);
  Script({Note("2D FIX"), TapYes()});
  ASSERT_NE(OpenMark(), nullptr);
  EXPECT_TRUE(Noted("2D FIX"));
  // Closes the first screen so that the second one opens from the page again, with the same fix
  // and only the elevation mode changed.
  PushKey(gui::kKeyEsc);
  RunLoop();

  WriteSetting(setting::ElevationMode, int32_t{1});
  // The script holds a note but no answer. With a known elevation a 2D fix counts as 3D, so no
  // question may come up, and none could be answered.
  Script({Note("2D FIX")});
  ASSERT_NE(OpenMark(), nullptr);
  EXPECT_FALSE(Noted("2D FIX"));
  EXPECT_FALSE(dynamic_cast<YesNoWindow*>(desktop_->TopWindow()));
}

TEST_F(WaypointMarkTest, EmptyNameKeepsTheProposalAndAnEmptyMessageClearsTheOld) {
  SetFix(kFixLat, kFixLon, kFixHeight, 3, true);
  // Takes the first number so that the proposal is WPT002. An empty entry must bring back that
  // proposal and not the general first name.
  AddWaypoint("WPT001", 1, 1);
  WaypointMarkScreen* mark = OpenMark();
  EXPECT_STREQ(mark->Record().name, "WPT002");
  mark->FocusField(Field::kName);
  const Step home = Key(gui::kKeyHome);
  // Six deletes clear the six characters of WPT002. The empty name is accepted by the entry but
  // not taken over by the record.
  Play(std::vector<Step>{kEnter, home} + std::vector<Step>(6, Key(gui::kKeyDelete)) + std::vector<Step>{kEnter});
  EXPECT_STREQ(mark->Record().name, "WPT002");
  mark->FocusField(Field::kMessage);
  Play(std::vector<Step>{kEnter} + Typed("NOTE") + std::vector<Step>{kEnter});
  EXPECT_STREQ(mark->Record().message, "NOTE");
  mark->FocusField(Field::kMessage);
  // Four deletes clear NOTE. Here the empty text does count, unlike for the name: it removes the
  // message and the prompt to create one returns.
  Play(std::vector<Step>{kEnter, home} + std::vector<Step>(4, Key(gui::kKeyDelete)) + std::vector<Step>{kEnter});
  EXPECT_STREQ(mark->Record().message, "");
  EXPECT_TRUE(Shows("CREATE MESSAGE?"));
  Play({kEnter});
  const int slot = FindWaypointByName("WPT002");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(MessageOf(slot), "(none)");
}

TEST_F(WaypointMarkTest, ATapOnNameOrIconActsAsEnter) {
  SetFix(kFixLat, kFixLon, kFixHeight, 3, true);
  WaypointMarkScreen* mark = OpenMark();
  const gui::GuiRect name = mark->FieldWidget(Field::kName)->Rect();
  PushTap((name.left + name.right) / 2, (name.top + name.bottom) / 2);
  RunLoop();
  EXPECT_NE(TopAs<TextEntryDialog>(), nullptr) << "the name entry";
  // The name entry lies over the form and has to be closed before a tap can reach the icon.
  PushKey(gui::kKeyEsc);
  RunLoop();
  const gui::GuiRect icon = mark->FieldWidget(Field::kIcon)->Rect();
  PushTap((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
  RunLoop();
  EXPECT_NE(TopAs<IconChooserScreen>(), nullptr) << "the icon chooser";
}

TEST_F(WaypointMarkTest, AnInvalidElevationKeepsTheFocusThere) {
  WriteSetting(setting::ElevationUnits, kMetres);
  SetFix(kFixLat, kFixLon, kFixHeight, 3, true);
  WaypointMarkScreen* mark = OpenMark();
  const float before = mark->Record().position.height;
  mark->FocusField(Field::kElevation);
  // 99999 m is refused when the entry is accepted. The last Enter closes the box, and the focus
  // does not move on to Message as it does after a valid height.
  Play(std::vector<Step>{kEnter, kRight} + Typed("99999") + std::vector<Step>{kEnter, Note("elevation"), kEnter});
  EXPECT_TRUE(Noted("elevation")) << "\"Invalid$elevation\"";
  EXPECT_EQ(mark->FocusedField(), Field::kElevation);
  // Compared exactly, because a refused entry must leave the old value untouched and not convert
  // it back and forth.
  EXPECT_EQ(mark->Record().position.height, before);
}

TEST_F(WaypointMarkTest, ARefusedReplaceKeepsTheScreenAndEveryEntry) {
  SetFix(kFixLat, kFixLon, kFixHeight, 3, true);
  const int home = AddWaypoint("HOME", 45, 7);
  WaypointMarkScreen* mark = OpenMark();
  mark->FocusField(Field::kName);
  // After the name the focus is on Location, so two steps up reach Icon. One step to the right in
  // the chooser gives icon 1.
  Play(std::vector<Step>{kEnter} + Typed("HOME") + std::vector<Step>{kEnter, kUp, kUp, kEnter, kRight, kEnter});
  mark->FocusField(Field::kMessage);
  Play(std::vector<Step>{kEnter} + Typed("MINE") + std::vector<Step>{kEnter});
  ASSERT_EQ(mark->FocusedField(), Field::kSave);
  Play({kEnter, Note("Replace"), TapNo()});
  EXPECT_TRUE(Noted("Replace"));
  EXPECT_EQ(TopAs<WaypointMarkScreen>(), mark) << "still open";
  EXPECT_STREQ(mark->Record().name, "HOME");
  EXPECT_EQ(mark->Record().icon, 1);
  EXPECT_STREQ(mark->Record().message, "MINE");
  // The refusal is checked on both sides: the form keeps the name, icon and message just entered,
  // and the stored HOME keeps its old place.
  EXPECT_NEAR(Stored(home).latitude, 45 * kDeg, 1e-12) << "the old HOME stays";
  EXPECT_TRUE(page_->stored.empty());

  // The focus has stayed on Save, so Enter repeats the question without filling anything in again.
  // The new data then goes into HOME's old slot and its latitude changes from 45 to 47.5.
  Play({kEnter, TapYes()});
  EXPECT_EQ(page_->stored, std::vector<int>{home}) << "replaced in its slot";
  EXPECT_NEAR(Stored(home).latitude, kFixLat * kDeg, 1e-12);
}

TEST_F(WaypointMarkTest, RouteStoresAndOpensTheRouteListToAppendTheWaypoint) {
  SetFix(kFixLat, kFixLon, kFixHeight, 3, true);
  WaypointMarkScreen* mark = OpenMark();
  mark->FocusField(Field::kSecond);
  // One key does three things: it stores the waypoint, ends the mark screen and opens the route
  // list with the new slot to be added.
  Play({kEnter});
  const int slot = FindWaypointByName("WPT001");
  ASSERT_GE(slot, 0);
  auto* list = TopAs<RouteListScreen>();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->AddMode());
  EXPECT_EQ(list->WaypointToAdd(), slot);
  EXPECT_EQ(Windows().size(), 2u) << "the route list over the page";
  // Both bits are compared at once, so a missing one fails; other bits that may be set are masked
  // out.
  EXPECT_EQ(GetMapRefresh() & (kMapRefreshWaypoints | kMapRefreshFull), kMapRefreshWaypoints | kMapRefreshFull);
}

TEST_F(WaypointMarkTest, RouteWithAFullStoreClosesWithoutARouteList) {
  SetFix(kFixLat, kFixLon, kFixHeight, 3, true);
  // Leaves exactly one slot free. The screen needs it to propose a name on opening, otherwise it
  // would close before the button could be tried.
  for (int i = 0; i < kUserWaypointSlots - 1; ++i) ASSERT_GE(AddWaypoint("W" + std::to_string(i), 0, 0), 0);
  WaypointMarkScreen* mark = OpenMark();
  ASSERT_NE(mark, nullptr);
  AddWaypoint("LAST", 1, 1);  // the PC takes the last slot meanwhile
  mark->FocusField(Field::kSecond);
  // The store step fails only now, after the screen opened normally. There is no slot to hand to a
  // route list, so the screen must just close.
  Play({kEnter, Note("Full!"), Key(gui::kKeyEsc)});
  EXPECT_TRUE(Noted("Full!")) << "\"Waypoint$Memory$Full!\"";
  EXPECT_EQ(TopAs<testing::StoredRecorder>(), page_);
  EXPECT_EQ(Windows().size(), 1u) << "no route list";
}

TEST_F(WaypointMarkTest, AFullStoreShowsItsBoxAndTheScreenNeverShows) {
  SetFix(kFixLat, kFixLon, kFixHeight, 3, true);
  for (int i = 0; i < kUserWaypointSlots; ++i) ASSERT_GE(AddWaypoint("W" + std::to_string(i), 0, 0), 0);
  Script({Note("Full!"), Key(gui::kKeyEsc)});
  // Added directly because no mark screen is left to return: the name proposal already fails while
  // it opens. The box has been shown and closed by the time this call comes back.
  desktop_->Add(new WaypointMarkScreen("Mark", nullptr), true);
  EXPECT_TRUE(Noted("Full!"));
  RunLoop();
  EXPECT_EQ(TopAs<testing::StoredRecorder>(), page_);
  EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(WaypointMarkTest, APreparedWaypointAsksNothingAndKeepsItsMessage) {
  // Without a fix an ordinary mark screen would ask whether to continue, so the silence checked
  // below is due to the prepared position.
  ClearFix();
  PositionFix position{};
  position.latitude = 46.1 * kDeg;
  position.longitude = 7.2 * kDeg;
  position.height = 800.0f;
  Script({Note("GPS FIX")});
  desktop_->Add(WaypointMarkScreen::WaypointMarkScreenFor("Projection", "Waypoint Projection", "PROJECT001", 9,
                                                          position),
                true);
  EXPECT_FALSE(Noted("GPS FIX"));
  auto* mark = TopAs<WaypointMarkScreen>();
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(Shows("Waypoint Projection"));
  Play({kEnter});
  // The prepared name has ten characters and the store keeps eight, so PROJECT001 is found as
  // PROJECT0.
  const int slot = FindWaypointByName("PROJECT0");
  ASSERT_GE(slot, 0);
  const WaypointRecord w = Stored(slot);
  EXPECT_EQ(w.icon, 9);
  EXPECT_NEAR(w.latitude, 46.1 * kDeg, 1e-12);
  // The prepared height is taken as above the geoid, like a typed one, and gains the geoid height
  // on storing.
  EXPECT_NEAR(w.height, 800.0f + GeoidHeight(w.latitude, w.longitude), 1e-3);
  EXPECT_EQ(MessageOf(slot), "Waypoint Projection");
}

TEST_F(WaypointMarkTest, PreparedTextsAreCutToTheirFields) {
  // A zero position will do, since only the lengths of the texts matter here.
  PositionFix position{};
  const std::string message(40, 'M');
  desktop_->Add(WaypointMarkScreen::WaypointMarkScreenFor("Address", message.c_str(), "MAINSTREET12", 0, position),
                true);
  auto* mark = TopAs<WaypointMarkScreen>();
  ASSERT_NE(mark, nullptr);
  EXPECT_STREQ(mark->Record().name, "MAINSTREET") << "ten characters of a prepared name";
  // The text is cut twice. Of 40 characters the record keeps 31 and a terminator, and the store
  // keeps 30 of those. The name goes from twelve to ten in the record and to eight in the store.
  EXPECT_EQ(std::string(mark->Record().message), std::string(31, 'M')) << "the field and its terminator";
  Play({kEnter});
  const int slot = FindWaypointByName("MAINSTRE");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(std::string(Stored(slot).name, 8), "MAINSTRE");
  EXPECT_EQ(MessageOf(slot), std::string(30, 'M'));
}

}  // namespace
}  // namespace ostrel
