// The setup menu's Alarms screen and its PDOP popup through the real kit:
// the arrival distance picked by keys and stored, the PDOP limit shown,
// entered and brought into its field, and the popup's texts in every
// language. The arrival alarm it sets at work is the periodic step's test.
#include "screens/nav/alarms/alarms_setup_screen.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/core/text_fit_check.h"
#include "screens/nav/alarms/alarm_pickers.h"
#include "tests/screens/nav/alarms/alarms_setup_fixture.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/text_number.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"
#include "ui/screen/basic_screen.h"

namespace ostrel {
namespace {

using AlarmsSetupTest = testing::AlarmsSetupFixture;

// Checks a two-row menu whose rows lead to a distance picker and a small number popup, by playing
// keys and reading back the settings. The two ways return differently: a chosen distance is stored
// and closes the menu as well, while a cancelled picker or a finished popup leaves the menu on
// top. The popup is also built directly, without the menu, where a test needs its texts or a field
// state that is set by hand.
TEST_F(AlarmsSetupTest, ListsArrivalAbovePdop) {
  AlarmsSetupScreen* screen = Open();
  EXPECT_EQ(screen->Rect(), gui::GuiRect(0, 0, 239, 319));
  EXPECT_STREQ(screen->Caption()->Text(), "Alarms");
  const std::vector<gui::GuiWidget*> rows = screen->List()->Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->Id(), AlarmsSetupScreen::kArrivalEntry);
  EXPECT_EQ(rows[1]->Id(), AlarmsSetupScreen::kPdopEntry);
  EXPECT_TRUE(ShowsText(rows[0]->Rect(), "Arrival", ListRowFont()));
  EXPECT_TRUE(ShowsText(rows[1]->Rect(), "PDOP", ListRowFont()));
  EXPECT_EQ(screen->List()->CurrentIndex(), 0);
  EXPECT_EQ(screen->Highlighted(), AlarmsSetupScreen::kArrivalEntry);
}

// One Down in the callback and four after it reach row 5. Half a mile is 0.5 times 1609.344, or
// 804.672 m, stored next to the row number.
TEST_F(AlarmsSetupTest, HalfAMileWithMilesAndFeetStoresItsMetresAndReturns) {
  WriteSetting(setting::DistanceUnits, int32_t{1});
  Open();
  Play({K(gui::kKeyEnter),
        [&] {
          auto* picker = dynamic_cast<AlarmDistancePicker*>(desktop_->TopWindow());
          ASSERT_NE(picker, nullptr);
          EXPECT_STREQ(picker->Caption()->Text(), "Arrival");
          EXPECT_TRUE(ShowsText(picker->List()->Rows()[5]->Rect(), "0.5mi", ListRowFont()));
          PushKey(gui::kKeyDown);
        },
        K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyEnter)});
  EXPECT_EQ(ReadSetting(setting::ArrivalAlarmDistance), 5);
  EXPECT_EQ(ReadSetting(setting::ArrivalAlarmState), 804.672f);
  EXPECT_EQ(desktop_->TopWindow(), page_) << "back to the screen that opened it";
}

// Row 3 and 91.44 m, 300 ft, are a matching pair. Down moves the highlight to row 4 before the
// picker is left, so storing the highlight by mistake would show up as a 4.
TEST_F(AlarmsSetupTest, CancellingThePickerChangesNothingAndStays) {
  WriteSetting(setting::ArrivalAlarmDistance, int32_t{3});
  WriteSetting(setting::ArrivalAlarmState, 91.44f);
  AlarmsSetupScreen* screen = Open();
  for (int key : {gui::kKeyEsc, gui::kKeyPage, 12}) {
    Play({K(gui::kKeyEnter), K(gui::kKeyDown), K(key)});
    EXPECT_EQ(ReadSetting(setting::ArrivalAlarmDistance), 3) << key;
    EXPECT_EQ(ReadSetting(setting::ArrivalAlarmState), 91.44f);
    EXPECT_EQ(desktop_->TopWindow(), screen);
  }
}

TEST_F(AlarmsSetupTest, PdopPopupShowsTheStoredLimitAndStoresAnEntry) {
  WriteSetting(setting::PdopAlarmLimit, 7.0f);
  AlarmsSetupScreen* screen = Open();
  Play({K(gui::kKeyDown), K(gui::kKeyEnter),
        [&] {
          PdopEntryScreen* popup = Pdop();
          ASSERT_NE(popup, nullptr);
          EXPECT_EQ(popup->Rect(), gui::GuiRect(34, 100, 205, 219));
          EXPECT_STREQ(popup->Caption()->Text(), "PDOP");
          // The field has two places, so a limit of 7 is padded to "07".
          EXPECT_STREQ(popup->Field()->Text(), "07");
          EXPECT_TRUE(popup->Field()->IsEditing());
          EXPECT_EQ(desktop_->Focus(), popup->Field());
          EXPECT_TRUE(ShowsText(popup->ClientRect(), "Range (0 - 99)", DefaultTextFont()));
          // Pushes a typed character, not a command key. The field is already being edited, so the
          // two digits replace the old "07" without a key to start editing.
          PushKey('0', gui::kKeyCharacterMark);
        },
        C('0'), K(gui::kKeyEnter)});
  EXPECT_EQ(ReadSetting(setting::PdopAlarmLimit), 0.0f) << "0: the alarm off";
  EXPECT_EQ(desktop_->TopWindow(), screen) << "the setup screen stays";

  // The highlight is still on PDOP, so ENTER alone opens the popup again.
  Play({K(gui::kKeyEnter), C('4'), C('2'), K(gui::kKeyEnter)});
  EXPECT_EQ(ReadSetting(setting::PdopAlarmLimit), 42.0f);
  Play({K(gui::kKeyEnter), C('9'), C('9'), K(gui::kKeyEsc)});
  EXPECT_EQ(ReadSetting(setting::PdopAlarmLimit), 42.0f) << "ESC stores nothing";
  EXPECT_EQ(desktop_->TopWindow(), screen);
}

// The stored float may hold anything, but the field takes whole numbers from 0 to 99. Fractions
// are cut, so 7.9 gives 7; 150 and 1e30 give 99, and -3 gives 0. NaN and infinity both give 0, so
// infinity is not treated as a very large limit. Range and NaN must be dealt with before the
// conversion, since converting such a float to int is undefined in C++.
TEST_F(AlarmsSetupTest, StoredLimitsOutsideTheFieldAreBroughtIntoIt) {
  struct Case {
    float stored;
    int shown;
  };
  for (const Case& c : {Case{7.9f, 7}, Case{99.0f, 99}, Case{150.0f, 99}, Case{1e30f, 99}, Case{-3.0f, 0},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0},
                        Case{std::numeric_limits<float>::infinity(), 0}}) {
    WriteSetting(setting::PdopAlarmLimit, c.stored);
    EXPECT_EQ(PdopEntryScreen::StoredLimit(), c.shown) << c.stored;
  }
}

// The range and the hint that 0 is off show whole in every language.
TEST_F(AlarmsSetupTest, ThePdopPopupsTextsShowWholeInEveryLanguage) {
  // A new popup is built for each language and destroyed before the next one, so no text of the
  // previous language is left to be found.
  testing::EveryLanguage([&](int language) {
    auto* popup = new PdopEntryScreen(5, page_);
    desktop_->Add(popup, true);
    RunLoop();
    // Paints now, because the check below looks at pixels.
    desktop_->DrawInvalid();
    EXPECT_TRUE(ShowsText(popup->Rect(), GetUiMessage(testing::TextNumber(959)), DefaultTextFont())) << language;
    popup->Destroy();
    RunLoop();
  });
}

// The popup is given 5 while the setting is still 0, so the last check would notice either number
// being stored by mistake.
TEST_F(AlarmsSetupTest, AFieldThatReadsAsNoNumberShowsTheRangeBoxAndEditsAgain) {
  auto* popup = new PdopEntryScreen(5, page_);
  desktop_->Add(popup, true);
  RunLoop();
  // Two blanks under a digits mask; setting the text directly gives the popup a field it cannot
  // read as a number.
  popup->Field()->SetTextAndMask("  ", "nn");
  bool boxShown = false;
  Play({[&] {
          // Built by hand in place of the message that ends an edit with ENTER. Its source is set
          // to the popup's field, to pass for the field's own report.
          gui::GuiMessage ended(kMsgFieldEdited, gui::kKeyEnter, popup);
          ended.source = popup->Field();
          queue_.Push(ended);
        },
        [&] {
          boxShown = dynamic_cast<MessageBoxWindow*>(desktop_->TopWindow()) != nullptr;
          EXPECT_TRUE(ShowsText(gui::GuiRect(23, 50, 215, 272), "(0 - 99)", DefaultTextFont()));
          PushKey(gui::kKeyEnter);
        }});
  EXPECT_TRUE(boxShown);
  EXPECT_EQ(desktop_->TopWindow(), popup);
  EXPECT_TRUE(popup->Field()->IsEditing());
  EXPECT_EQ(ReadSetting(setting::PdopAlarmLimit), 0.0f) << "factory value kept";
}

}  // namespace
}  // namespace ostrel
