// The survey settings opened directly on the headless desktop: the site ID
// normalisation, the widgets each mode and init mode shows, the pickers and
// their answers, the time on site, the antenna height text, the focus
// table, damaged settings, OK with its waypoint, and OK when the survey
// files cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frame/base/atomic_section.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "screens/common/screen_messages.h"
#include "screens/gis/survey/point_list_screen.h"
#include "navigation/fix/position_fix.h"
#include "navigation/state/navigation_state.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/screens/gis/survey_screen_fixture.h"
#include "ui/base/program_messages.h"
#include "ui/entry/text_entry_dialog.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using Field = SurveySettingsScreen::Field;

// The settings screen, noting the waypoint-stored messages that reach it on
// top of the desktop.
class NotedSettings : public SurveySettingsScreen {
 public:
  // The message's word is the slot of the stored waypoint, which the tests pass to
  // WaypointStore::Get. The base class still receives the message, so the screen under test
  // behaves as usual.
  int Message(const gui::GuiMessage& message) override {
    if (message.type == kMsgWaypointStored) stored.push_back(int(message.word));
    return SurveySettingsScreen::Message(message);
  }
  std::vector<int> stored;
};

class SurveySettingsTest : public testing::SurveyScreenTest {
 protected:
  // Brings the navigation data to a known start. The name index refers to slots of the waypoint
  // store, so it is rebuilt after the store has been validated. The fix begins as invalid, so OK
  // marks no waypoint unless a test calls SetFix(true).
  SurveySettingsTest() {
    ClearGoto();
    InitNavigationState(2);
    WaypointStore::Validate(2);
    WaypointMessageStore::Validate(2);
    WaypointNameIndex::Rebuild();
    SetFix(false);
  }
  // The fix lives in a global block that outlasts the test, so it is made invalid again for
  // whatever runs next.
  ~SurveySettingsTest() override { SetFix(false); }

  // The position is filled in for an invalid fix as well, so the valid flag is the only difference
  // between the two cases.
  static void SetFix(bool valid) {
    PositionFix fix{};
    fix.latitude = 0.7;
    fix.longitude = -1.2;
    fix.valid = valid ? 1 : 0;
    fix.satellitesUsed = 7;
    fix.pdop = 1.8f;
    // The fix is built in a local variable first, so the atomic section covers just the copy into
    // the shared block and ends with the function.
    AtomicSection atomic;
    GetCurrentFixBlock().fix = fix;
  }

  NotedSettings* Open() {
    auto* screen = new NotedSettings();
    desktop_->Add(screen, true);
    // Runs the loop once so that the messages raised by opening the screen are handled before a
    // test looks at its fields.
    RunLoop();
    return screen;
  }
  void FocusOn(SurveySettingsScreen* screen, Field field) {
    gui::GuiWidget* widget = screen->FieldWidget(field);
    // A failed assertion leaves this helper but not the test that called it, which goes on with
    // the focus unchanged.
    ASSERT_NE(widget, nullptr) << field;
    // A drop-down field does not take the focus itself; its prompt does, so the focus goes there.
    if (auto* chooser = dynamic_cast<DropDownField*>(widget)) widget = chooser->Prompt();
    desktop_->SetFocus(widget);
  }
  // Opens a chooser and walks its list down n rows, then takes the row.
  void Choose(SurveySettingsScreen* screen, Field field, int down) {
    FocusOn(screen, field);
    Keys({gui::kKeyEnter});
    // The walk starts at the row chosen at present, so down is a distance from the current choice
    // and not a row number. With 0 the current row is taken again.
    for (int i = 0; i < down; ++i) Keys({gui::kKeyDown});
    Keys({gui::kKeyEnter});
  }
  void Type(const char* text) {
    // The mark tells typed characters apart from key codes. The whole text is queued first, and
    // the loop then runs once to work through it.
    for (const char* c = text; *c; ++c) PushKey(*c, gui::kKeyCharacterMark);
    RunLoop();
  }
  // OK; answer handles each idle moment (a question on top).
  void Ok(SurveySettingsScreen* screen, std::function<bool()> answer = nullptr) {
    // The focus is put on OK directly, so ENTER reaches that button wherever the test left the
    // focus.
    FocusOn(screen, SurveySettingsScreen::kOk);
    PushKey(gui::kKeyEnter);
    RunLoop(std::move(answer));
  }
  // A field that the present mode does not use has no widget, so a null pointer is the sign that
  // it is left out.
  static bool Has(SurveySettingsScreen* screen, Field field) { return screen->FieldWidget(field) != nullptr; }
};

// Letters become capitals and the first four characters count. Digits alone are filled with zeros
// on the left, so "12" gives "0012" in both modes shown. Other IDs are filled on the right, with
// '-' in static mode and '0' otherwise: "ab" gives "AB--" or "AB00". The same filler replaces
// characters that are not accepted inside the ID, so "a-b?" becomes "A0B?", while '?' is kept.
TEST(SurveySiteIdForm, TypedSiteIdsAreNormalised) {
  struct Case {
    const char* typed;
    int16_t mode;
    const char* id;
  } cases[] = {{"12", kSurveyStopAndGo, "0012"},  {"", kSurveyStopAndGo, "0000"},
               {"7", kSurveyStatic, "0007"},      {"ab", kSurveyStopAndGo, "AB00"},
               {"ab", kSurveyStatic, "AB--"},     {"a-b?", kSurveyKinematic, "A0B?"},
               {"a b", kSurveyStatic, "A-B-"},    {"abcdef", kSurveyStopAndGo, "ABCD"},
               {"????", kSurveyStopAndGo, "????"}, {"123456", kSurveyStopAndGo, "1234"}};
  for (const Case& c : cases) EXPECT_EQ(NormaliseSiteId(c.typed, c.mode), c.id) << c.typed << " " << c.mode;
}

// The time on site appears where an occupation is timed: in stop-and-go with or without the bar,
// but in kinematic mode with the bar alone. The check box is missing in kinematic mode and with
// the bar.
TEST_F(SurveySettingsTest, WidgetsFollowTheModeAndTheInitMode) {
  struct Case {
    int16_t mode;
    int16_t init;
    bool initChooser, timeOnSite, checkBox;
  } cases[] = {{kSurveyStatic, kSurveyInitNone, false, false, true},
               {kSurveyStopAndGo, kSurveyInitNone, true, true, true},
               {kSurveyStopAndGo, kSurveyInitBar, true, true, false},
               {kSurveyKinematic, kSurveyInitNone, true, false, false},
               {kSurveyKinematic, kSurveyInitBar, true, true, false}};
  for (const Case& c : cases) {
    // This flag is in the survey state and not in the settings, so it would carry over from one
    // case to the next. It is cleared to give the cases the same start.
    Survey().staticSiteConfirmed = false;
    WriteSetting(setting::SurveyModeSetting, c.mode);
    WriteSetting(setting::SurveyControlSetting, c.init);
    NotedSettings* screen = Open();
    EXPECT_EQ(Has(screen, SurveySettingsScreen::kInitMode), c.initChooser) << c.mode << "/" << c.init;
    EXPECT_EQ(Has(screen, SurveySettingsScreen::kTimeOnSite), c.timeOnSite) << c.mode << "/" << c.init;
    EXPECT_EQ(Has(screen, SurveySettingsScreen::kCheckBox), c.checkBox) << c.mode << "/" << c.init;
    EXPECT_TRUE(Has(screen, SurveySettingsScreen::kSurveyMode)) << "no survey runs";
    // The fixed mode text and the mode chooser replace one another, so with the chooser present
    // there must be no text.
    EXPECT_EQ(screen->ModeText(), nullptr);
    EXPECT_TRUE(Shows(gui::GuiRect(0, 0, 239, 23), "Survey Settings", gui::DefaultTextFont()));
    // Closes this case's screen, so that the next one opens on the same desktop as the first.
    Keys({gui::kKeyEsc});
  }
}

TEST_F(SurveySettingsTest, WhileASurveyRunsTheModeIsFixedText) {
  WriteSetting(setting::SurveyModeSetting, kSurveyStopAndGo);
  OpenSurvey();
  // The survey screen itself opens the settings here, so the window is a plain
  // SurveySettingsScreen and has to be looked up on top of the desktop.
  Keys({gui::kKeyLog});
  auto* screen = TopAs<SurveySettingsScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(Has(screen, SurveySettingsScreen::kSurveyMode));
  ASSERT_NE(screen->ModeText(), nullptr);
  EXPECT_STREQ(screen->ModeText()->Text(), "Stop-and-go");
  EXPECT_TRUE(Shows(screen->ModeText()->Rect(), "Stop-and-go", gui::DefaultTextFont()));
}

TEST_F(SurveySettingsTest, StaticToStopAndGoTurnsTheMovingSiteIntoTheFirst) {
  NotedSettings* screen = Open();  // factory: static, the site "????" once prepared
  EXPECT_STREQ(screen->SiteIdText(), "????");
  EXPECT_EQ(SiteSetting(), "????");
  // Opening the screen has prepared the survey data, which leaves this status bit set and the
  // moving site in both the field and the setting.
  EXPECT_NE(StatusFlags().load() & kStatusSurveyInitialised, 0u);
  Choose(screen, SurveySettingsScreen::kSurveyMode, 1);
  EXPECT_EQ(screen->Mode(), kSurveyStopAndGo);
  EXPECT_STREQ(screen->SiteIdText(), "0001");
  EXPECT_TRUE(Has(screen, SurveySettingsScreen::kInitMode));
  EXPECT_TRUE(Has(screen, SurveySettingsScreen::kTimeOnSite));
  EXPECT_TRUE(Has(screen, SurveySettingsScreen::kCheckBox));
  // The mode change has added fields to the screen, and the focus must still be on the chooser
  // that caused it.
  EXPECT_EQ(screen->FocusedField(), SurveySettingsScreen::kSurveyMode);
  Choose(screen, SurveySettingsScreen::kSurveyMode, 1);  // kinematic
  EXPECT_FALSE(Has(screen, SurveySettingsScreen::kCheckBox));
  EXPECT_FALSE(Has(screen, SurveySettingsScreen::kTimeOnSite));
  // Kinematic is the last row, so one more step down wraps round to static.
  Choose(screen, SurveySettingsScreen::kSurveyMode, 1);  // static again
  EXPECT_FALSE(Has(screen, SurveySettingsScreen::kInitMode));
  EXPECT_TRUE(Has(screen, SurveySettingsScreen::kCheckBox));
}

TEST_F(SurveySettingsTest, TypedSiteIdIsNormalisedAndAnEmptyOneKeepsTheOld) {
  WriteSetting(setting::SurveyModeSetting, kSurveyStopAndGo);
  NotedSettings* screen = Open();
  FocusOn(screen, SurveySettingsScreen::kSiteId);
  Keys({gui::kKeyEnter});
  ASSERT_NE(TopAs<TextEntryDialog>(), nullptr);
  // Four is also the length of the IDs that NormaliseSiteId returns, so the dialog leaves nothing
  // to be cut off.
  EXPECT_EQ(TopAs<TextEntryDialog>()->MaxLength(), 4);
  // The dialog opens with the present ID in it, and the four backspaces clear it before the new
  // one is typed.
  Keys({gui::kKeyBackspace, gui::kKeyBackspace, gui::kKeyBackspace, gui::kKeyBackspace});
  Type("ab");
  Keys({gui::kKeyEnter});
  EXPECT_EQ(desktop_->TopWindow(), screen);
  EXPECT_STREQ(screen->SiteIdText(), "AB00");
  // The normalised form goes into the survey state as well as the field, not the "ab" that was
  // typed.
  EXPECT_STREQ(Survey().chosenSiteId, "AB00");
  // A completed entry moves the focus on to the next field.
  EXPECT_EQ(screen->FocusedField(), SurveySettingsScreen::kDescription);
  EXPECT_TRUE(Shows(screen->FieldWidget(SurveySettingsScreen::kSiteId)->Rect(), "AB00", gui::DefaultTextFont()));

  FocusOn(screen, SurveySettingsScreen::kSiteId);
  // The entry is confirmed empty. NormaliseSiteId would turn empty text into "0000", so the
  // unchanged "AB00" shows that an empty answer is dropped before it gets there.
  Keys({gui::kKeyEnter, gui::kKeyBackspace, gui::kKeyBackspace, gui::kKeyBackspace, gui::kKeyBackspace,
        gui::kKeyEnter});
  EXPECT_STREQ(screen->SiteIdText(), "AB00");
}

// The entries' titles stand whole above their edit fields: the field's
// frame starts below the title's line.
TEST_F(SurveySettingsTest, TheSiteIdAndDescriptionEntriesShowTheirTitleAboveTheField) {
  // Rows of the display: the search for the title and the field begins at the first, and the
  // field's frame must lie below the second.
  constexpr int kTitleTop = 28, kTitleBottom = 54;
  constexpr int kFieldColumn = 14;  // inside the field, clear of the centred title
  WriteSetting(setting::SurveyModeSetting, kSurveyStopAndGo);
  NotedSettings* screen = Open();
  const std::pair<Field, TextId> entries[] = {{SurveySettingsScreen::kSiteId, text::kSiteId},
                                              {SurveySettingsScreen::kDescription, text::kDescription}};
  // Both fields are entered through the same kind of dialog, so the same measurements hold for the
  // two titles. The trace names the title when a check fails.
  for (const auto& [field, title] : entries) {
    SCOPED_TRACE(GetUiMessage(title));
    FocusOn(screen, field);
    Keys({gui::kKeyEnter});
    ASSERT_NE(TopAs<TextEntryDialog>(), nullptr);
    // The test reads pixels from the display, so the dialog has to be painted before the scan
    // below begins.
    desktop_->DrawInvalid();
    // The scan goes down one column until a pixel is no longer the dark grey of the background,
    // and that row is taken as the top of the field's frame. If none is found the value stays -1
    // and the assertion stops the test.
    int fieldTop = -1;
    for (int y = kTitleTop; y < gui::kScreenHeight && fieldTop < 0; ++y)
      if (display_.GetPixel(kFieldColumn, y) != gui::kColorDarkGray) fieldTop = y;
    ASSERT_GT(fieldTop, kTitleTop) << "the edit field";
    // The searched area ends one row above the frame, so a title that the frame cuts into would
    // not be found whole.
    EXPECT_TRUE(Shows(gui::GuiRect(6, kTitleTop, 233, fieldTop - 1), GetUiMessage(title), gui::DefaultTextFont()))
        << "the title whole above the field's frame at row " << fieldTop;
    EXPECT_GT(fieldTop, kTitleBottom) << "the field below the title's line";
    // Closes the entry without a change, so the next field can be focused on the settings screen.
    Keys({gui::kKeyEsc});
    EXPECT_EQ(desktop_->TopWindow(), screen);
  }
}

TEST_F(SurveySettingsTest, KnownOpensTheControlPointsAndFillsTheDescription) {
  // P2 stands first in the file but second in the sorted list. One step down therefore picks P2;
  // had the list kept the order of the file, the same key would have picked P1.
  WriteInternal("ctrlpnt.dat", "P2 Bench mark\r\nP1 Pillar one\r\n");
  WriteSetting(setting::SurveyModeSetting, kSurveyStopAndGo);
  NotedSettings* screen = Open();
  Choose(screen, SurveySettingsScreen::kInitMode, 2);  // <None>, Bar, Known
  EXPECT_EQ(screen->InitMode(), kSurveyInitKnown);
  // The list of points opens as soon as Known is chosen, without a further key.
  ASSERT_NE(TopAs<ControlPointListScreen>(), nullptr);
  EXPECT_FALSE(Has(screen, SurveySettingsScreen::kCheckBox));
  // With a known point the description comes from the file, so the button that offers other
  // descriptions is disabled.
  EXPECT_FALSE(screen->ChooserButton()->IsEnabled());
  Keys({gui::kKeyDown, gui::kKeyEnter});  // the sorted list: P1, P2
  EXPECT_EQ(desktop_->TopWindow(), screen);
  EXPECT_STREQ(screen->SiteIdText(), "P2");
  // The chosen ID is matched with its line in the file, and the text after the ID becomes the
  // description.
  EXPECT_STREQ(screen->DescriptionText(), "Bench mark");
  EXPECT_TRUE(Shows(screen->FieldWidget(SurveySettingsScreen::kDescription)->Rect(), "Bench mark",
                    gui::DefaultTextFont()));
  FocusOn(screen, SurveySettingsScreen::kDescription);
  Keys({gui::kKeyEnter});
  EXPECT_EQ(desktop_->TopWindow(), screen) << "no typed description with Known";
}

TEST_F(SurveySettingsTest, TheDescriptionChooserPromotesItsChoice) {
  WriteInternal("sitedesc.dat", "Fence\r\nGate\r\nTree\r\n");
  WriteSetting(setting::SurveyModeSetting, kSurveyStopAndGo);
  NotedSettings* screen = Open();
  FocusOn(screen, SurveySettingsScreen::kChooserButton);
  Keys({gui::kKeyEnter});
  // The pickers report back with the same type of message, so the screen keeps a note of which
  // answer it is waiting for. Here that must be the choice of a description.
  ASSERT_EQ(screen->PendingAnswer(), SurveySettingsScreen::kPendingChosen);
  Keys({gui::kKeyDown, gui::kKeyDown, gui::kKeyEnter});
  EXPECT_STREQ(screen->DescriptionText(), "Tree");
  // The chosen description has moved from the third place to the front of the recent ones, so it
  // will be offered first next time.
  EXPECT_STREQ(GetSiteDescription(0), "Tree");
  EXPECT_EQ(screen->FocusedField(), SurveySettingsScreen::kDescription);
}

TEST_F(SurveySettingsTest, ATimeOnSiteBelowTheIntervalIsStoredAsTheInterval) {
  WriteSetting(setting::SurveyModeSetting, kSurveyStopAndGo);
  WriteSetting(setting::SurveyRecordInterval, uint8_t(10));
  NotedSettings* screen = Open();
  // The number is set to the right in four columns, so 15 has two spaces before it.
  EXPECT_STREQ(screen->TimeOnSiteText(), "  15");
  FocusOn(screen, SurveySettingsScreen::kTimeOnSite);
  Keys({gui::kKeyEnter});
  // Four digits fill the four columns. They stand for 5 seconds, less than the recording interval
  // of 10, so the interval is taken instead.
  Type("0005");
  Keys({gui::kKeyEnter});
  EXPECT_EQ(Survey().occupationSeconds, 10);
  // This pointer is used again after OK and after the interval changes, so the test relies on the
  // screen keeping the same field throughout. The mode, which decides whether the field exists, is
  // not changed here.
  auto* entry = static_cast<MaskedEditField*>(screen->FieldWidget(SurveySettingsScreen::kTimeOnSite));
  EXPECT_STREQ(entry->Text(), "  10");
  Ok(screen);
  // The survey state took the value when the entry ended; the stored setting is checked after OK
  // has been pressed.
  EXPECT_EQ(ReadSetting(setting::SurveyTimeSetting), 10);
  EXPECT_EQ(desktop_->TopWindow(), screen) << "the screen stays open after OK";

  // Nothing is typed this time: the longer interval alone lifts the 10 seconds in the field to 30.
  Choose(screen, SurveySettingsScreen::kInterval, 3);  // from 10 sec to 30 sec
  EXPECT_STREQ(entry->Text(), "  30") << "raised to a longer interval";
}

TEST_F(SurveySettingsTest, AntennaHeightInTheDisplayUnit) {
  struct Case {
    double metres;
    int16_t unit;
    const char* text;
  } cases[] = {{1.5, 1, " 4.921"}, {1.5, 2, " 4.921"}, {1.5, 3, " 1.500"}, {40.0, 1, "99.999"},
               {-3.0, 3, " 0.000"}, {2.0, 9, " 6.562"}};
  for (const Case& c : cases) {
    WriteSetting(setting::AntennaHeight, c.metres);
    WriteSetting(setting::AntennaHeightUnit, c.unit);
    NotedSettings* screen = Open();
    EXPECT_STREQ(screen->AntennaText(), c.text) << c.metres << " " << c.unit;
    Keys({gui::kKeyEsc});
  }
  // The last case left the unit at 9, and opening the screen replaced it with 2.
  EXPECT_EQ(ReadSetting(setting::AntennaHeightUnit), 2) << "a damaged unit is US feet, written back";

  WriteSetting(setting::AntennaHeight, 1.5);
  WriteSetting(setting::AntennaHeightUnit, int16_t(1));
  NotedSettings* screen = Open();
  EXPECT_TRUE(Shows(screen->FieldWidget(SurveySettingsScreen::kAntennaHeight)->Rect(), " 4.921",
                    gui::DefaultTextFont()));
  Ok(screen);
  // OK stores what the field shows and not the height it was filled from. The text 4.921 converts
  // back to about 1.49992 metres, and the narrow tolerance tells that apart from 1.5.
  EXPECT_NEAR(ReadSetting(setting::AntennaHeight), 4.921 * testing::kFoot, 1e-9);
}

TEST_F(SurveySettingsTest, ArrowKeysFollowTheFocusTable) {
  using S = SurveySettingsScreen;
  // A row gives the mode and init mode, the field that has the focus, the key, and the field
  // expected next. Where a mode lacks a field the path skips it: down from the height type leads
  // to the init mode in stop-and-go, but to the check box in static mode. Up from the site ID
  // wraps round to OK, and left stays where it is.
  struct Case {
    int16_t mode, init;
    Field from;
    int key;
    Field to;
  } cases[] = {
      {kSurveyStopAndGo, kSurveyInitNone, S::kSiteId, gui::kKeyDown, S::kDescription},
      {kSurveyStopAndGo, kSurveyInitNone, S::kSiteId, gui::kKeyUp, S::kOk},
      {kSurveyStopAndGo, kSurveyInitNone, S::kSiteId, gui::kKeyRight, S::kSurveyMode},
      {kSurveyStopAndGo, kSurveyInitNone, S::kSiteId, gui::kKeyLeft, S::kSiteId},
      {kSurveyStopAndGo, kSurveyInitNone, S::kDescription, gui::kKeyRight, S::kChooserButton},
      {kSurveyStopAndGo, kSurveyInitNone, S::kChooserButton, gui::kKeyLeft, S::kDescription},
      {kSurveyStopAndGo, kSurveyInitNone, S::kAntennaHeight, gui::kKeyRight, S::kUnits},
      {kSurveyStopAndGo, kSurveyInitNone, S::kHeightType, gui::kKeyDown, S::kInitMode},
      {kSurveyStatic, kSurveyInitNone, S::kHeightType, gui::kKeyDown, S::kCheckBox},
      {kSurveyKinematic, kSurveyInitNone, S::kInitMode, gui::kKeyDown, S::kOk},
      {kSurveyStopAndGo, kSurveyInitNone, S::kInitMode, gui::kKeyDown, S::kCheckBox},
      {kSurveyStopAndGo, kSurveyInitNone, S::kInitMode, gui::kKeyRight, S::kTimeOnSite},
      {kSurveyStatic, kSurveyInitNone, S::kCheckBox, gui::kKeyUp, S::kHeightType},
      {kSurveyStopAndGo, kSurveyInitNone, S::kCheckBox, gui::kKeyUp, S::kInitMode},
      {kSurveyStopAndGo, kSurveyInitNone, S::kOk, gui::kKeyUp, S::kCheckBox},
      {kSurveyKinematic, kSurveyInitNone, S::kOk, gui::kKeyUp, S::kInitMode},
      {kSurveyStopAndGo, kSurveyInitNone, S::kOk, gui::kKeyDown, S::kSiteId},
      {kSurveyStopAndGo, kSurveyInitNone, S::kSurveyMode, gui::kKeyLeft, S::kSiteId},
      {kSurveyStopAndGo, kSurveyInitNone, S::kUnits, gui::kKeyLeft, S::kAntennaHeight},
      {kSurveyStopAndGo, kSurveyInitNone, S::kInterval, gui::kKeyDown, S::kTimeOnSite},
      {kSurveyStatic, kSurveyInitNone, S::kInterval, gui::kKeyDown, S::kCheckBox},
      {kSurveyStopAndGo, kSurveyInitNone, S::kInterval, gui::kKeyLeft, S::kHeightType},
      {kSurveyStopAndGo, kSurveyInitNone, S::kTimeOnSite, gui::kKeyLeft, S::kInitMode},
      {kSurveyStopAndGo, kSurveyInitNone, S::kTimeOnSite, gui::kKeyDown, S::kTimeOnSite},
  };
  for (const Case& c : cases) {
    WriteSetting(setting::SurveyModeSetting, c.mode);
    WriteSetting(setting::SurveyControlSetting, c.init);
    // The screen is opened anew and the focus set directly, so a wrong step in one case does not
    // shift the start of the next.
    NotedSettings* screen = Open();
    FocusOn(screen, c.from);
    Keys({c.key});
    EXPECT_EQ(screen->FocusedField(), c.to) << "mode " << c.mode << " from " << c.from << " key " << c.key;
    Keys({gui::kKeyEsc});
  }
}

TEST_F(SurveySettingsTest, DamagedSettingsAreRepairedWhenTheSettingsOpen) {
  WriteSetting(setting::SurveyModeSetting, int16_t(99));
  // Zero is not one of the init modes and is replaced with the value for none.
  WriteSetting(setting::SurveyControlSetting, int16_t(0));
  // 200 fits the eight bits of the setting but is not an accepted interval, so it is replaced with
  // 10.
  WriteSetting(setting::SurveyRecordInterval, uint8_t(200));
  WriteSetting(setting::SurveyTimeSetting, int16_t(-4));
  NotedSettings* screen = Open();
  EXPECT_EQ(ReadSetting(setting::SurveyModeSetting), kSurveyStatic);
  EXPECT_EQ(ReadSetting(setting::SurveyControlSetting), kSurveyInitNone);
  EXPECT_EQ(ReadSetting(setting::SurveyRecordInterval), 10);
  EXPECT_EQ(ReadSetting(setting::SurveyTimeSetting), 15);
  // The repaired time must reach the survey state too, because the occupation is timed from there.
  EXPECT_EQ(Survey().occupationSeconds, 15);
  EXPECT_EQ(screen->Mode(), kSurveyStatic);
}

// The question lines of a yes/no window, joined with '$'.
std::string QuestionOf(gui::GuiWidget* window) {
  // Children that are not prompts are passed over. A '$' follows the last line as well, so a
  // question of two lines ends in one.
  std::string lines;
  for (gui::GuiWidget* child : window->Children()) {
    if (auto* line = dynamic_cast<gui::GuiPrompt*>(child)) lines += std::string(line->Text()) + "$";
  }
  return lines;
}

// With a fix, OK wants to mark the site as a waypoint. As the name 0007 is taken it has to ask
// first, and the answer No must leave the waypoints alone.
TEST_F(SurveySettingsTest, AnExistingWaypointNameAndNoStoreNothing) {
  WriteSetting(setting::SurveyModeSetting, kSurveyStopAndGo);
  WriteSettingText(setting::SurveySiteId, "0007");
  WaypointRecord existing{};
  // The record starts out zeroed and just the four characters are copied, so the rest of the name
  // stays zero.
  std::memcpy(existing.name, "0007", 4);
  existing.status = 1;
  const int slot = WaypointStore::Add(existing);
  // The store and the name index are separate. The record has to be entered in both, with the same
  // slot, for a search by name to find it.
  WaypointNameIndex::Insert(existing.name, int16_t(slot));
  SetFix(true);
  NotedSettings* screen = Open();
  Choose(screen, SurveySettingsScreen::kUnits, 0);  // Meters, not yet stored
  std::vector<std::string> questions;
  // A question on top is recorded and answered with ESC; without one the callback returns false
  // and the loop ends. Since each question is noted, the count below shows that it was asked once.
  Ok(screen, [&]() {
    auto* window = dynamic_cast<YesNoWindow*>(desktop_->TopWindow());
    if (!window) return false;
    questions.push_back(QuestionOf(window));
    PushKey(gui::kKeyEsc);  // No
    return true;
  });
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("0007"), std::string::npos) << questions[0];
  EXPECT_EQ(ReadSetting(setting::AntennaHeightUnit), 1);
  EXPECT_TRUE(screen->stored.empty());
  // The site reference becomes active together with a stored waypoint, so it must stay off after
  // No.
  EXPECT_FALSE(Survey().siteReferenceActive);
  EXPECT_EQ(desktop_->TopWindow(), screen);
}

// The first write fails short, every later one with another error.
int writesTried = 0;
// The count has to live outside the function, because the hook is a plain function pointer.
// Returning two different errors makes the two boxes distinguishable, so the test can tell in
// which order they came.
StorageError FailShortThenOtherwise(StorageFile*, const void*, size_t) {
  return ++writesTried == 1 ? kStorageShortWrite : kStorageCreateFailed;
}

TEST_F(SurveySettingsTest, FailedSavesShowTheirFileErrorBoxesInTurnAndOkStillTakesTheSettings) {
  // Both files have contents beforehand, so the checks at the end can show that the failed saves
  // left them as they were.
  WriteInternal("sitedesc.dat", "Fence\r\n");
  WriteInternal("ctrlpnt.dat", "P1 Pillar one\r\n");
  NotedSettings* screen = Open();  // static
  FocusOn(screen, SurveySettingsScreen::kSiteId);
  Keys({gui::kKeyEnter, gui::kKeyBackspace, gui::kKeyBackspace, gui::kKeyBackspace, gui::kKeyBackspace});
  Type("ab");
  Keys({gui::kKeyEnter});
  ASSERT_STREQ(screen->SiteIdText(), "AB--");
  // With the box ticked, OK also adds the site to the control points. That is where the second
  // save comes from.
  FocusOn(screen, SurveySettingsScreen::kCheckBox);
  Keys({gui::kKeyEnter});
  ASSERT_TRUE(screen->ControlPointBox()->IsChecked());
  // The count is reset just before the hook goes in, so the first write of OK is the one that
  // fails short.
  writesTried = 0;
  SetSurveyFileWriteForTesting(&FailShortThenOtherwise);
  std::vector<std::string> boxes;
  // Closing the first box lets OK carry on to the second save and its box. The loop ends when no
  // box is on top any more.
  Ok(screen, [&]() {
    auto* box = TopAs<MessageBoxWindow>();
    if (!box) return false;
    boxes.push_back(Describe(box));
    PushKey(gui::kKeyEsc);
    return true;
  });
  // The site descriptions are saved first, then the site is added to the
  // control points as the static site's occupation is set.
  EXPECT_EQ(boxes, (std::vector<std::string>{"File Error|Error writing$file.$Not enough$space",
                                             "File Error|Error writing$file.$General error"}));
  EXPECT_EQ(ReadInternal("sitedesc.dat"), "Fence\r\n");
  EXPECT_EQ(ReadInternal("ctrlpnt.dat"), "P1 Pillar one\r\n");
  // One point came from the file and the other is "AB--". The failed save does not take the new
  // one out of the table again.
  EXPECT_EQ(CountControlPoints(), 2) << "added to the table all the same";
  // The request to add the site is used up by this OK, even though the save failed.
  EXPECT_FALSE(IsAddSiteAsControlPoint());
  EXPECT_EQ(SiteSetting(), "AB--");
  EXPECT_TRUE(Survey().staticSiteConfirmed);
}

TEST_F(SurveySettingsTest, OkWithAFixMarksTheSiteAsAWaypoint) {
  WriteSetting(setting::SurveyModeSetting, kSurveyStopAndGo);
  // The ID goes straight into the setting and not through the entry dialog, so it is not filled up
  // to "0012". The waypoint below is named "12" for that reason.
  WriteSettingText(setting::SurveySiteId, "12");
  WriteSettingText(setting::SurveySiteDescription, "(null)");
  SetFix(true);
  NotedSettings* screen = Open();
  FocusOn(screen, SurveySettingsScreen::kCheckBox);
  Keys({gui::kKeyEnter});
  EXPECT_TRUE(screen->ControlPointBox()->IsChecked());
  Ok(screen);
  // One message arrived, and its slot leads to the record that OK has just stored. No question
  // came up because no waypoint had that name yet.
  ASSERT_EQ(screen->stored.size(), 1u);
  WaypointRecord stored{};
  ASSERT_NE(WaypointStore::Get(stored, screen->stored[0]), 0);
  // The comparison covers the eight bytes of the name, zeros included, so characters left over
  // behind the "12" would be noticed.
  EXPECT_EQ(std::string(stored.name, 8), std::string("12\0\0\0\0\0\0", 8));
  // The ticked box decides the icon: 105 for a site that is to be a control point, against 88
  // further down once the tick is gone.
  EXPECT_EQ(stored.icon, 105);
  EXPECT_TRUE(IsAddSiteAsControlPoint());
  EXPECT_EQ(ReadSettingText(setting::SurveySiteDescription), "") << "(null) is stored empty";
  EXPECT_EQ(SiteSetting(), "12");
  EXPECT_TRUE(Survey().siteReferenceActive);

  // The screen has stayed open after OK, so the box is still ticked and one more ENTER clears it.
  FocusOn(screen, SurveySettingsScreen::kCheckBox);
  Keys({gui::kKeyEnter});  // unticked: the plain site icon
  // Remembers the window that has been answered. If it is still on top at the next call, the
  // callback ends the loop and does not send a second ENTER.
  YesNoWindow* answered = nullptr;
  Ok(screen, [&]() {
    auto* window = dynamic_cast<YesNoWindow*>(desktop_->TopWindow());
    if (!window || window == answered) return false;
    answered = window;
    PushKey(gui::kKeyEnter);  // Yes: the waypoint of that name exists now
    return true;
  });
  // After Yes the waypoint is stored again, and a second message reports its slot.
  ASSERT_EQ(screen->stored.size(), 2u);
  ASSERT_NE(WaypointStore::Get(stored, screen->stored[1]), 0);
  EXPECT_EQ(stored.icon, 88);
  EXPECT_FALSE(IsAddSiteAsControlPoint());

  // The fix is withdrawn while the screen is open. OK must look at its present state, so no third
  // message arrives.
  SetFix(false);
  Ok(screen);
  EXPECT_EQ(screen->stored.size(), 2u) << "no fix: no waypoint";
}

}  // namespace
}  // namespace ostrel
