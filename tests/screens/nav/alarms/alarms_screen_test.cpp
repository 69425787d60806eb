// The Alarms screen through the real kit: its rows and values, the pickers
// and what they store, the anchor's need of a fix, the message list that
// follows the alarm list, and the title-variant window with Erase.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/device/alarms.h"
#include "navigation/guidance/arrival_alarm.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "navigation/stores/waypoint_store.h"
#include "frame/time/gps_clock.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/nav/alarms/alarm_pickers.h"
#include "screens/nav/alarms/alarm_window.h"
#include "screens/nav/alarms/alarms_screen.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/maths_constants.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::NavScreenTest;
using testing::kDeg;

// Drives the Alarms screen by scripted keys and checks three results: the stored settings, the
// text painted and the window left on top. Tests put settings, fixes and alarms in place, then
// call Open, which adds the screen over a plain page and runs the loop. Play takes keys and
// callbacks in one ordered list; a callback placed after a key looks at the window which that key
// opened and pushes the next key itself. Alarms, settings and waypoints live outside the screen,
// so a test can change them behind its back and then see whether the screen follows.
class AlarmsScreenTest : public NavScreenTest {
 protected:
  // The page under the screen covers 0 to 239 by 0 to 319. It gives the desktop a known window to
  // fall back to, so a test can tell a closed screen from an open one by comparing TopWindow with
  // page_.
  AlarmsScreenTest() {
    WaypointStore::Validate(2);
    page_ = new BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameThin);
    desktop_->Add(page_, false);
  }
  ~AlarmsScreenTest() override { WaypointStore::Validate(2); }

  // The loop runs before the pointer is returned, so messages queued by adding the screen are
  // handled before a test looks at rows, focus or pixels. The desktop holds the screen from then
  // on; tests keep a plain pointer and do not delete it.
  AlarmsScreen* Open() {
    auto* screen = new AlarmsScreen;
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  // Copies the texts, so a result stays usable after the list has rebuilt its rows. The rows must
  // be GuiTextItems, because the cast is used at once.
  std::vector<std::string> RowTexts(const AlarmsScreen* screen) const {
    std::vector<std::string> texts;
    for (const gui::GuiWidget* row : screen->MessageList()->Rows())
      texts.emplace_back(dynamic_cast<const gui::GuiTextItem*>(row)->Text());
    return texts;
  }
  // Looks for the text as painted inside the value's rectangle, not for the string the prompt
  // holds, so it also covers font, place and redrawing.
  bool ValueShows(const AlarmsScreen* screen, AlarmsScreen::Value v, const char* text) {
    return ShowsText(screen->ValuePrompt(v)->Rect(), text, ListRowFont());
  }

  BasicScreen* page_;
};

// Runs on untouched settings, so the four values must read "Off" and the message list must hold
// its single placeholder row.
TEST_F(AlarmsScreenTest, ShowsTheFourSettingsTheirIconsAndNoMessages) {
  AlarmsScreen* screen = Open();
  EXPECT_EQ(screen->Id(), kAlarmsScreenId);
  EXPECT_TRUE(ShowsText(screen->Caption()->Rect(), "Alarms", screen->Caption()->Font()));
  const char* labels[] = {"Anchor:", "Arrival:", "XTE:", "GPS Fix:"};
  const int iconTops[] = {40, 70, 100, 130};
  for (int v = 0; v < AlarmsScreen::kValueCount; ++v) {
    const gui::GuiRect value = screen->ValuePrompt(AlarmsScreen::Value(v))->Rect();
    // The label is looked for left of the value, in columns 34 to 162, over the same pixel rows as
    // the value, which ties label v to value v.
    EXPECT_TRUE(ShowsText(gui::GuiRect(34, value.top, 162, value.bottom), labels[v], ListRowFont())) << labels[v];
    EXPECT_TRUE(ValueShows(screen, AlarmsScreen::Value(v), "Off")) << labels[v];
    // The area is 29 by 27 pixels, 783 in all, as rectangles include their right and bottom edges.
    // Between 6 and 120 red pixels means that an icon is there but is not a filled block.
    const int red = CountIn(gui::GuiRect(4, iconTops[v], 32, iconTops[v] + 26), gui::kColorRed);
    EXPECT_GT(red, 5) << "a small red icon";
    EXPECT_LT(red, 121);
  }
  ASSERT_EQ(RowTexts(screen), std::vector<std::string>{"No Messages"});
  EXPECT_EQ(screen->MessageList()->Rect(), gui::GuiRect(4, 194, 234, 314));
  EXPECT_TRUE(ShowsText(screen->MessageList()->Rect(), "No Messages", ListRowFont()));
  // Key counts in the other tests start from this focus: one Down reaches Arrival, two XTE, three
  // GPS Fix and four the first message row.
  EXPECT_EQ(desktop_->Focus(), screen->ValuePrompt(AlarmsScreen::kAnchorValue));
  // Down to the list; ENTER on "No Messages" opens nothing.
  Play({K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyEnter)});
  EXPECT_EQ(desktop_->Focus(), screen->MessageList()->Rows()[0]);
  EXPECT_EQ(desktop_->TopWindow(), screen);
  Play({K(gui::kKeyUp)});
  EXPECT_EQ(desktop_->Focus(), screen->ValuePrompt(AlarmsScreen::kGpsFixValue)) << "up from the first row";
}

// The settings hold row numbers, not distances, and the label comes from the set that the units
// select. In the metric set row 6 is "1km" and row 2 is "30m". The set ends at row 6, so the 7
// stored for the anchor is one past its end and must read "Off".
TEST_F(AlarmsScreenTest, ValuesShowTheStoredRowsOfTheSetAndAStrangeRowAsOff) {
  WriteSetting(setting::DistanceUnits, int32_t{2});
  WriteSetting(setting::AnchorAlarmDistance, int32_t{7});
  WriteSetting(setting::ArrivalAlarmDistance, int32_t{6});
  WriteSetting(setting::XteAlarmDistance, int32_t{2});
  WriteSetting(setting::GpsFixAlarmOn, uint8_t{1});
  AlarmsScreen* screen = Open();
  EXPECT_EQ(screen->DistanceSet(), 2);
  EXPECT_TRUE(ValueShows(screen, AlarmsScreen::kAnchorValue, "Off"));
  EXPECT_TRUE(ValueShows(screen, AlarmsScreen::kArrivalValue, "1km"));
  EXPECT_TRUE(ValueShows(screen, AlarmsScreen::kXteValue, "30m"));
  EXPECT_TRUE(ValueShows(screen, AlarmsScreen::kGpsFixValue, "On"));
}

TEST_F(AlarmsScreenTest, KilometresArrivalPickerListsTheMetricRowsAndStoresTheChoice) {
  WriteSetting(setting::DistanceUnits, int32_t{2});
  AlarmsScreen* screen = Open();
  // Filled while the picker is open and compared after it has closed, hence copies of the strings.
  // If the callback never ran, the list would stay empty and the comparison below would fail.
  std::vector<std::string> listed;
  Play({K(gui::kKeyDown), K(gui::kKeyEnter),
        [&] {
          auto* picker = dynamic_cast<AlarmDistancePicker*>(desktop_->TopWindow());
          // Inside a callback ASSERT leaves just the callback, not the test; the remaining keys
          // are still played.
          ASSERT_NE(picker, nullptr);
          EXPECT_EQ(picker->Rect(), gui::GuiRect(0, 0, 239, 319));
          EXPECT_STREQ(picker->Caption()->Text(), "Arrival");
          for (const gui::GuiWidget* row : picker->List()->Rows())
            listed.emplace_back(dynamic_cast<const gui::GuiTextItem*>(row)->Text());
          EXPECT_EQ(picker->List()->CurrentIndex(), 0) << "the stored row 0";
          EXPECT_TRUE(ShowsText(picker->List()->Rows()[4]->Rect(), "250m", ListRowFont()));
          // The first of four Downs; with the three that follow, the highlight goes from row 0 to
          // row 4, "250m".
          PushKey(gui::kKeyDown);
        },
        K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyEnter)});
  EXPECT_EQ(listed, (std::vector<std::string>{"Off", " 10m", " 30m", "100m", "250m", "500m", "  1km"}));
  // A choice is stored twice: the state holds the distance in metres, the distance setting holds
  // the row. Row 4 gives 250.0 and 4, and both must change together.
  EXPECT_EQ(ReadSetting(setting::ArrivalAlarmState), 250.0f);
  EXPECT_EQ(ReadSetting(setting::ArrivalAlarmDistance), 4);
  EXPECT_EQ(desktop_->TopWindow(), screen);
  EXPECT_EQ(desktop_->Focus(), screen->ValuePrompt(AlarmsScreen::kArrivalValue)) << "the focus back on the value";
  EXPECT_TRUE(ValueShows(screen, AlarmsScreen::kArrivalValue, "250m"));
}

// In nautical units (DistanceUnits 0) the second distance is 30.48 m, and
// its label says so: "100ft", as with miles and feet, in the picker's list,
// on the screen's value and in the setting stored.
TEST_F(AlarmsScreenTest, NauticalUnitsLabelTheirSecondDistanceWithTheFeetItIs) {
  WriteSetting(setting::DistanceUnits, int32_t{0});
  AlarmsScreen* screen = Open();
  // The set is not simply the units value: units 0 give set 1, while units 2 give set 2.
  EXPECT_EQ(screen->DistanceSet(), 1);
  std::vector<std::string> listed;
  Play({K(gui::kKeyDown), K(gui::kKeyEnter),
        [&] {
          auto* picker = dynamic_cast<AlarmDistancePicker*>(desktop_->TopWindow());
          ASSERT_NE(picker, nullptr);
          for (const gui::GuiWidget* row : picker->List()->Rows())
            listed.emplace_back(dynamic_cast<const gui::GuiTextItem*>(row)->Text());
          EXPECT_TRUE(ShowsText(picker->List()->Rows()[2]->Rect(), "100ft", ListRowFont()));
          // With the Down after this callback the highlight reaches row 2.
          PushKey(gui::kKeyDown);
        },
        K(gui::kKeyDown), K(gui::kKeyEnter)});
  EXPECT_EQ(listed, (std::vector<std::string>{"Off", " 30ft", "100ft", "300ft", "0.2nm", "0.5nm", "1.0nm"}));
  EXPECT_EQ(ReadSetting(setting::ArrivalAlarmDistance), 2);
  // 100 ft times 0.3048 is 30.48 m, so label and stored metres agree.
  EXPECT_FLOAT_EQ(ReadSetting(setting::ArrivalAlarmState), 30.48f);
  EXPECT_TRUE(ValueShows(screen, AlarmsScreen::kArrivalValue, "100ft"));
  EXPECT_FALSE(ValueShows(screen, AlarmsScreen::kArrivalValue, "250ft"));
}

// Row 1 of the default set is 30 ft, or 9.144 m. After the first pick the focus is back on XTE, so
// the second script needs a single Down to reach GPS Fix.
TEST_F(AlarmsScreenTest, XteAndGpsFixPickersStoreTheirChoices) {
  AlarmsScreen* screen = Open();
  Play({K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyEnter), K(gui::kKeyDown), K(gui::kKeyEnter)});
  EXPECT_EQ(ReadSetting(setting::XteAlarmDistance), 1);
  EXPECT_FLOAT_EQ(ReadSetting(setting::XteAlarmState), 9.144f);
  Play({K(gui::kKeyDown), K(gui::kKeyEnter),
        [&] {
          auto* picker = dynamic_cast<AlarmOnOffPicker*>(desktop_->TopWindow());
          ASSERT_NE(picker, nullptr);
          EXPECT_EQ(picker->Rect(), gui::GuiRect(23, 40, 208, 140));
          EXPECT_STREQ(picker->Caption()->Text(), "GPS");
          // The list has On at index 0 and Off at index 1, the reverse of the stored 0 and 1. Up
          // therefore goes from Off to On and stores 1.
          EXPECT_EQ(picker->List()->CurrentIndex(), 1) << "Off for a value of 0";
          PushKey(gui::kKeyUp);
        },
        K(gui::kKeyEnter)});
  EXPECT_EQ(ReadSetting(setting::GpsFixAlarmOn), 1);
  EXPECT_TRUE(ValueShows(screen, AlarmsScreen::kGpsFixValue, "On"));
  Play({K(gui::kKeyEnter), K(gui::kKeyEsc)});
  EXPECT_EQ(ReadSetting(setting::GpsFixAlarmOn), 1) << "ESC changes nothing";
}

// The distance picker's answer for each way out; a stored row that the set
// lacks highlights row 0.
TEST_F(AlarmsScreenTest, DistancePickerAnswers) {
  // One run of the picker: the stored row it starts from, the keys pressed, and the answer, which
  // is a row number or -1 when nothing was chosen.
  struct Case {
    int32_t current;
    std::vector<int> keys;
    int expected;
  };
  // The list wraps: Up from row 0 lands on row 6, the last of seven. The other keys listed, from
  // ESC to MARK, must close the picker with -1, so a caller can tell leaving from choosing row 0,
  // "Off".
  const std::vector<Case> cases = {
      {2, {gui::kKeyEnter}, 2},
      {2, {gui::kKeyDown, gui::kKeyEnter}, 3},
      {9, {gui::kKeyEnter}, 0},
      {0, {gui::kKeyUp, gui::kKeyEnter}, 6},
      {2, {gui::kKeyEsc}, -1},
      {2, {gui::kKeyPage}, -1},
      {2, {gui::kKeyMenu}, -1},
      {2, {gui::kKeyLog}, -1},
      {2, {12}, -1},
      {2, {gui::kKeyMark}, -1},
  };
  for (const Case& c : cases) {
    size_t next = 0;
    // Run returns only when the picker has closed, so the keys have to come from the idle
    // callback. It pushes one key a call and returns false once they are used up. It refers to
    // locals of this loop pass, so it is removed below before they go out of scope.
    SetIdle([&] {
      if (next == c.keys.size()) return false;
      PushKey(c.keys[next++]);
      return true;
    });
    EXPECT_EQ(AlarmDistancePicker::Run("Arrival", 0, c.current), c.expected) << c.current << " " << c.keys[0];
    SetIdle(nullptr);
    RunLoop();
    EXPECT_EQ(desktop_->TopWindow(), page_) << "the picker closed";
  }
}

TEST_F(AlarmsScreenTest, AnchorWithoutAFixIsRefusedEvenWhenSwitchingOff) {
  WriteSetting(setting::AnchorAlarmDistance, int32_t{3});
  // A marker: if the refused choice stored a position after all, this latitude would change.
  WriteSetting(setting::AnchorLatitude, 0.5f);
  AlarmsScreen* screen = Open();
  // Set inside the callback and checked after the script, so the test also fails if the box never
  // came up.
  bool boxShown = false;
  Play({K(gui::kKeyEnter),
        [&] {
          EXPECT_EQ(dynamic_cast<AlarmDistancePicker*>(desktop_->TopWindow())->List()->CurrentIndex(), 3);
          // One Up here and two more after it take the highlight from row 3 to row 0.
          PushKey(gui::kKeyUp);
        },
        K(gui::kKeyUp), K(gui::kKeyUp), K(gui::kKeyEnter),  // "Off"
        [&] {
          auto* box = dynamic_cast<MessageBoxWindow*>(desktop_->TopWindow());
          boxShown = box != nullptr;
          EXPECT_TRUE(ShowsText(gui::GuiRect(23, 50, 215, 272), "Need position", DefaultTextFont()));
          PushKey(gui::kKeyEnter);
        }});
  EXPECT_TRUE(boxShown);
  EXPECT_EQ(ReadSetting(setting::AnchorAlarmDistance), 3);
  EXPECT_EQ(ReadSetting(setting::AnchorLatitude), 0.5f);
  EXPECT_EQ(desktop_->TopWindow(), screen);
}

TEST_F(AlarmsScreenTest, AnchorWithAFixStoresThePositionTheRadiusAndTheRow) {
  PositionFix fix{};
  // Fix positions are in radians; kDeg converts from degrees.
  fix.latitude = 47.25 * kDeg;
  fix.longitude = -122.5 * kDeg;
  fix.valid = 1;
  StoreFix(fix);
  AlarmsScreen* screen = Open();
  Play({K(gui::kKeyEnter), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyEnter)});
  EXPECT_EQ(ReadSetting(setting::AnchorAlarmDistance), 3);
  // Three Downs choose row 3, 300 ft, and 300 times 0.3048 is 91.44 m.
  EXPECT_FLOAT_EQ(ReadSetting(setting::AnchorAlarmState), 91.44f);
  // The settings hold floats, so the expected value is narrowed from double in the same way; that
  // makes an exact comparison possible.
  EXPECT_EQ(ReadSetting(setting::AnchorLatitude), float(47.25 * kDeg));
  EXPECT_EQ(ReadSetting(setting::AnchorLongitude), float(-122.5 * kDeg));
  EXPECT_TRUE(ValueShows(screen, AlarmsScreen::kAnchorValue, "300ft"));
}

TEST_F(AlarmsScreenTest, MessageListRowsAreTitleAndTime) {
  WriteSetting(setting::TimeFormat, int32_t{2});  // UTC
  // Three whole days plus 13:45:30. The rows drop the days and the seconds and show 13:45. The
  // clock is stored before the alarms are raised, as the rows show the alarms' time.
  StoreGpsClock(3 * 86400.0 + 13 * 3600.0 + 45 * 60.0 + 30.0, 2300);
  SetPoorCoverageAlarm(true);
  RaiseXteAlarm(true);
  AlarmsScreen* screen = Open();
  ASSERT_EQ(RowTexts(screen), (std::vector<std::string>{"GPS  13:45U ", "XTE  13:45U "}));
  EXPECT_TRUE(ShowsText(screen->MessageList()->Rows()[1]->Rect(), "XTE  13:45U", ListRowFont()));
  EXPECT_EQ(screen->MessageList()->Rows()[1]->Id(), 2);
}

// The first callback posts the change and the second runs after the message was handled. With both
// in one callback the message would still be queued when the flags are read. A covered screen
// merely notes that a refresh is due and rebuilds its list once the picker has closed.
TEST_F(AlarmsScreenTest, AlarmClearedWhileAPickerCoversTheScreenIsGoneAfterwards) {
  SetPoorCoverageAlarm(true);
  RaiseXteAlarm(true);
  AlarmsScreen* screen = Open();
  ASSERT_EQ(RowTexts(screen).size(), 2u);
  Play({K(gui::kKeyEnter),
        [&] {
          RaiseXteAlarm(false);
          PostAlarmListChanged();
        },
        [&] {
          EXPECT_FALSE(screen->IsActive());
          EXPECT_TRUE(screen->IsRefreshPending());
          PushKey(gui::kKeyEsc);
        }});
  EXPECT_EQ(RowTexts(screen).size(), 1u);
  SetPoorCoverageAlarm(false);
  PostAlarmListChanged();
  RunLoop();
  EXPECT_EQ(RowTexts(screen), std::vector<std::string>{"No Messages"}) << "active: at once";
}

// Two waypoints reached in the same second: Erase on the second one's window
// removes that alarm only, and the list shrinks.
TEST_F(AlarmsScreenTest, EraseInTheTitleVariantRemovesThatArrivalAndTheListShrinks) {
  PutWaypoint(3, "NORTH");
  PutWaypoint(4, "SOUTH");
  RaiseArrivalAlarm(3);
  RaiseArrivalAlarm(4);
  // The premise of the test: with equal times, Erase can tell the two alarms apart by their
  // waypoint but not by their time.
  ASSERT_EQ(FindAlarm(AlarmKind::kArrival, 3)->time, FindAlarm(AlarmKind::kArrival, 4)->time);
  AlarmsScreen* screen = Open();
  // Kept outside the script so that the second callback can check that the very same window is
  // still on top.
  AlarmWindow* window = nullptr;
  Play({K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyDown),
        K(gui::kKeyEnter), [&] {
          window = dynamic_cast<AlarmWindow*>(desktop_->TopWindow());
          ASSERT_NE(window, nullptr);
          EXPECT_FALSE(window->IsPopup());
          EXPECT_EQ(window->Id(), 0);
          EXPECT_STREQ(window->Caption()->Text(), "ARRIVAL");
          EXPECT_TRUE(ShowsText(window->Caption()->Rect(), "ARRIVAL", window->Caption()->Font()));
          EXPECT_STREQ(window->FirstButton()->Text(), "Erase");
          EXPECT_STREQ(window->SecondButton()->Text(), "Cancel");
          EXPECT_NE(std::string(window->TextBox()->Text()).find("SOUTH"), std::string::npos);
          PushKey('x');
        },
        [&] {
          EXPECT_EQ(desktop_->TopWindow(), window) << "the title variant does not close on any key";
          PushKey(gui::kKeyEnter);  // Erase
        }});
  EXPECT_EQ(FindAlarm(AlarmKind::kArrival, 4), nullptr);
  EXPECT_NE(FindAlarm(AlarmKind::kArrival, 3), nullptr) << "the other waypoint's alarm stays";
  EXPECT_EQ(desktop_->TopWindow(), screen);
  ASSERT_EQ(RowTexts(screen).size(), 1u);
  // rfind with position 0 tests for a prefix; the time after the title is left open because this
  // test sets no clock.
  EXPECT_EQ(RowTexts(screen)[0].rfind("ARRIVAL  ", 0), 0u);
  EXPECT_EQ(desktop_->Focus(), screen->MessageList()->Rows()[0]) << "the last remaining row";
  // Cancel leaves the alarm.
  Play({K(gui::kKeyEnter), K(gui::kKeyRight), K(gui::kKeyEnter)});
  // ENTER opened the remaining alarm, Right moved from "Erase" to "Cancel" and ENTER pressed it.
  EXPECT_NE(FindAlarm(AlarmKind::kArrival, 3), nullptr);
  EXPECT_EQ(desktop_->TopWindow(), screen);
}

// An XTE alarm has no Erase, so FirstButton is null and must be checked before use. The window
// stays open between two Play calls, which lets the test examine it outside a callback.
TEST_F(AlarmsScreenTest, OtherAlarmsOpenWithoutButtonsAndMenuClosesTheScreen) {
  RaiseXteAlarm(true);
  AlarmsScreen* screen = Open();
  Play({K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyEnter)});
  auto* window = dynamic_cast<AlarmWindow*>(desktop_->TopWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->FirstButton(), nullptr);
  EXPECT_STREQ(window->Caption()->Text(), "XTE");
  Play({K(gui::kKeyEsc)});
  EXPECT_EQ(desktop_->TopWindow(), screen);
  Play({K(gui::kKeyMenu)});
  EXPECT_EQ(desktop_->TopWindow(), page_) << "MENU closes the screen and goes no further";
}

}  // namespace
}  // namespace ostrel
