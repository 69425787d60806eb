// Logging Options and the logging interval chain through the real kit: the
// rows by the feature's kind and state, what each command does to the job
// and which screen follows, and the type, preset and value steps through
// the settings (a refused value keeps its leading zeros behind the box).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "screens/gis/feature/feature_offset_screen.h"
#include "screens/gis/feature/log_interval_screens.h"
#include "screens/gis/feature/logging_options_screen.h"
#include "screens/gis/feature/new_feature_screen.h"
#include "tests/screens/gis/gis_screen_kit.h"

namespace ostrel::testing {
namespace {

// Opens the Logging Options popup over a feature's logging screen, picks a row by its id and
// checks the job state, the boxes shown and the screen that ends up on top. Logging() must come
// before Options() or Choose(), because the rows depend on the open feature and whether it is
// being logged. The LogIntervalTest cases follow the interval popups from type to preset menu to
// typed value. Those steps share their state through the settings, so each test writes the
// settings before it builds the first popup.
class LoggingOptionsTest : public GisScreenTest {
 protected:
  // A feature started and logging, with its screen; no options yet.
  FeatureLoggingScreen* Logging(int type, bool nested = false) {
    // Needs a loaded job. With nested set, the feature starts inside the one already open, whose
    // logging screen stays underneath.
    GiveFix();
    if (!StartFeature(type, nested) || !BeginFeatureLogging()) return nullptr;
    auto* screen = new FeatureLoggingScreen(GetOpenFeature(), true);
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  // The rows can be read straight after the popup is added, without running the loop.
  LoggingOptionsScreen* Options() {
    auto* options = new LoggingOptionsScreen;
    desktop_->Add(options, true);
    return options;
  }
  // Ids name commands, not positions, so they stay the same when other rows come or go.
  std::vector<int> RowIds(const gui::GuiVerticalList* list) {
    std::vector<int> ids;
    for (gui::GuiWidget* row : list->Rows()) ids.push_back(row->Id());
    return ids;
  }
  // ENTER on the options row with the id.
  void Choose(int id, std::vector<Input> then = {}) {
    // Each call opens its own popup and counts the Downs from the top row to the wanted one. The
    // id must be among the rows that the feature's current state offers; for a missing id the loop
    // would run through the whole list without a match.
    LoggingOptionsScreen* options = Options();
    std::vector<Input> inputs;
    const std::vector<int> ids = RowIds(options->List());
    for (int id2 : ids) {
      if (id2 == id) break;
      inputs.push_back(gui::kKeyDown);
    }
    inputs.push_back(gui::kKeyEnter);
    // The extra keys go into the same Run, so they reach a box that the command opens.
    inputs.insert(inputs.end(), then.begin(), then.end());
    Run(inputs);
  }
};

TEST_F(LoggingOptionsTest, APointFeatureOffersOffsetAndWhatItsStateAllows) {
  ASSERT_TRUE(TutorialJob());
  Logging(kStrLight);
  LoggingOptionsScreen* options = Options();
  EXPECT_STREQ(options->Caption()->Text(), "Options");
  EXPECT_EQ(RowTexts(options->List()), (std::vector<std::string>{"Offset", "Delete Str Light"}));
  EXPECT_EQ(options->SelectedRow(), LoggingOptionsScreen::kOffsetRow) << "the top row";
  Run({gui::kKeyEsc});

  // A finished light: the next one may repeat its attributes; a reopened
  // one is not new and cannot be deleted.
  LogFix(47.0, 8.0, 1001.0);
  ASSERT_TRUE(FinishFeature(false));
  // The test names the finished light as the last one done, which brings in the Repeat Attributes
  // row. It must be finished before it can be resumed, and being resumed it loses the Delete row.
  GetJobState().lastDoneFeature = &Entry(0);
  ASSERT_TRUE(ResumeFeature(&Entry(0)));
  options = Options();
  EXPECT_EQ(RowTexts(options->List()), (std::vector<std::string>{"Repeat Attributes", "Offset"}));
}

TEST_F(LoggingOptionsTest, ALineOffersPauseOrResumeNestingAndTheInterval) {
  ASSERT_TRUE(TutorialJob());
  Logging(kRoad);
  LoggingOptionsScreen* options = Options();
  EXPECT_EQ(RowTexts(options->List()), (std::vector<std::string>{"Pause Road", "Offset", "Nest Feature",
                                                                  "Logging Interval", "Delete Road"}));
  Run({gui::kKeyEsc});
  // Closing the timing pauses the road, so Resume takes the place of Pause at the top. It has an
  // id of its own, 4, while the rows below keep theirs.
  CloseFeatureTiming();
  options = Options();
  EXPECT_EQ(RowIds(options->List()), (std::vector<int>{4, 2, 5, 8, 9}));
  EXPECT_EQ(RowTexts(options->List())[0], "Resume Road");
}

TEST_F(LoggingOptionsTest, WithNoOpenFeatureTheListIsEmpty) {
  ASSERT_TRUE(TutorialJob());
  // No feature has been started, so there is nothing for a command to act on.
  EXPECT_TRUE(RowTexts(Options()->List()).empty());
}

TEST_F(LoggingOptionsTest, PauseAndResumeShowOnTheLoggingScreen) {
  ASSERT_TRUE(TutorialJob());
  FeatureLoggingScreen* screen = Logging(kRoad);
  Choose(LoggingOptionsScreen::kPauseRow);
  EXPECT_FALSE(IsFeatureLoggingActive());
  EXPECT_EQ(TopAs<FeatureLoggingScreen>(), screen) << "the popup closed first";
  EXPECT_STREQ(screen->StatusLine(0)->Text(), "Pause");
  EXPECT_EQ(OfType(Dump(), 11).size(), 1u) << "the timing record of the pause";
  // Down moves the attribute from 0 to 1, which works only if the focus went back to the logging
  // screen's list after the popup closed.
  Run({gui::kKeyDown});
  EXPECT_EQ(screen->CurrentAttribute(), 1) << "the list still has the focus";

  // Resuming needs a position fix. Without one a box appears, which the extra ENTER answers, and
  // the feature stays paused; the same command succeeds once the fix is back.
  TakeFixAway();
  Choose(LoggingOptionsScreen::kResumeRow, {gui::kKeyEnter});
  EXPECT_TRUE(Showed("Attention|Position fix|not computed!"));
  EXPECT_FALSE(IsFeatureLoggingActive());
  GiveFix();
  Choose(LoggingOptionsScreen::kResumeRow);
  EXPECT_TRUE(IsFeatureLoggingActive());
  EXPECT_STREQ(screen->StatusLine(0)->Text(), "Logging...");
}

TEST_F(LoggingOptionsTest, OffsetIntervalAndNestOpenTheirScreens) {
  ASSERT_TRUE(TutorialJob());
  Logging(kPark);
  Choose(LoggingOptionsScreen::kOffsetRow);
  EXPECT_NE(TopAs<FeatureOffsetScreen>(), nullptr);
  Run({gui::kKeyEsc});
  Choose(LoggingOptionsScreen::kIntervalRow);
  EXPECT_NE(TopAs<LogIntervalTypeScreen>(), nullptr);
  Run({gui::kKeyEsc});
  // The offset and interval popups lie over the logging screen, so ESC returns to it. Nesting
  // instead replaces it with the list of new features.
  ASSERT_NE(TopAs<FeatureLoggingScreen>(), nullptr);
  Choose(LoggingOptionsScreen::kNestRow);
  auto* nested = TopAs<NewFeatureScreen>();
  ASSERT_NE(nested, nullptr);
  EXPECT_TRUE(nested->IsNested());
  EXPECT_EQ(Windows().size(), 1u) << "the parent's logging screen closed";
}

TEST_F(LoggingOptionsTest, DeleteAsksThenRemovesTheFeatureAndGoesToTheParentOrTheList) {
  ASSERT_TRUE(TutorialJob());
  Logging(kPark);
  FeatureEntry* park = GetOpenFeature();
  // Starts the light inside the park, so two logging screens are now open, one above the other.
  Logging(kStrLight, true);
  // A snapshot of the job, to prove that answering No leaves it untouched.
  const std::string before = InMemory();
  Choose(LoggingOptionsScreen::kDeleteRow, {gui::kKeyEsc});
  EXPECT_TRUE(Showed("Warning|Delete|Str Light?"));
  EXPECT_EQ(InMemory(), before) << "No changes nothing";

  // Left moves to Yes before ENTER confirms. With the light gone, the park is the open feature
  // again and gets a new logging screen above its first one.
  Choose(LoggingOptionsScreen::kDeleteRow, {gui::kKeyLeft, gui::kKeyEnter});
  EXPECT_EQ(GetOpenFeature(), park);
  EXPECT_EQ(GetJobDocument().entries.Count(), 1);
  auto* parent = TopAs<FeatureLoggingScreen>();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->Entry(), park);
  EXPECT_EQ(Windows().size(), 2u) << "the nested screen closed; the parent's and the first";

  // The park has no parent, so deleting it leaves no open feature and leads to the plain, not
  // nested, list of new features.
  Choose(LoggingOptionsScreen::kDeleteRow, {gui::kKeyLeft, gui::kKeyEnter});
  EXPECT_EQ(GetOpenFeature(), nullptr);
  EXPECT_TRUE(GetJobDocument().entries.IsEmpty());
  EXPECT_NE(TopAs<NewFeatureScreen>(), nullptr);
  EXPECT_FALSE(TopAs<NewFeatureScreen>()->IsNested());
}

TEST_F(LoggingOptionsTest, RepeatAttributesCopiesTheLastFeaturesValues) {
  ASSERT_TRUE(TutorialJob());
  Logging(kRoad);
  {
    // The guard is held just while the attribute is written and released before the next fix is
    // logged.
    JobModelGuard lock;
    static_cast<TextAttributeValue&>(*GetFeatureAttributeValues(GetOpenFeature())[0]).text = "Elm St";
  }
  LogFix(47.001, 8.0, 1001.0);
  ASSERT_TRUE(FinishFeature(false));
  // Repeat copies from this entry, so it must be set before the second road's popup is built.
  GetJobState().lastDoneFeature = &Entry(0);
  FeatureLoggingScreen* screen = Logging(kRoad);
  Choose(LoggingOptionsScreen::kRepeatRow);
  // The logging screen below the popup must show the copied name by itself; nothing reopens it.
  EXPECT_EQ(RowTexts(screen->List())[0], "Name Elm St");
}

// ---- the interval chain -------------------------------------------------------

class LogIntervalTest : public GisScreenTest {};

TEST_F(LogIntervalTest, TheTypeRowFollowsTheSettingAndItsMenuThePresets) {
  // Type 1 is distance and unit 2 is metres, so the menu must offer distance presets in metres and
  // start at the stored 50.
  WriteSetting(setting::LogIntervalType, uint8_t{1});
  WriteSetting(setting::DistanceUnits, int32_t{2});
  WriteSetting(setting::LogDistanceInterval, int16_t{50});
  auto* type = new LogIntervalTypeScreen;
  desktop_->Add(type, true);
  EXPECT_STREQ(type->Caption()->Text(), "Log intrvl type");
  EXPECT_EQ(RowTexts(type->List()), (std::vector<std::string>{"By Time", "By Distance"}));
  EXPECT_EQ(type->SelectedRow(), LogIntervalTypeScreen::kByDistanceRow);
  Run({gui::kKeyEnter});
  auto* menu = TopAs<LogIntervalMenuScreen>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Windows().size(), 1u) << "the type popup closed when the menu took the focus";
  EXPECT_EQ(RowTexts(menu->List()), (std::vector<std::string>{"1 Meters", "5 Meters", "10 Meters", "20 Meters",
                                                               "50 Meters", "100 Meters", "Other"}));
  // Not a position: 50 Meters is the fifth row, yet its number is 6. The Down that follows reaches
  // 100 Meters, which shows that 50 was selected.
  EXPECT_EQ(menu->SelectedRow(), 6);
  Run({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_EQ(ReadSetting(setting::LogDistanceInterval), 100);
  EXPECT_EQ(TopAs<LogIntervalMenuScreen>(), nullptr);
}

TEST_F(LogIntervalTest, AnIntervalWithoutPresetSelectsOtherAndTheValueScreenKeepsToItsRange) {
  WriteSetting(setting::LogIntervalType, uint8_t{0});
  WriteSetting(setting::LogTimeInterval, int16_t{7});
  auto* type = new LogIntervalTypeScreen;
  desktop_->Add(type, true);
  Run({gui::kKeyEnter});
  auto* menu = TopAs<LogIntervalMenuScreen>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(RowTexts(menu->List()).front(), "1 sec");
  EXPECT_EQ(menu->SelectedRow(), menu->OtherRow()) << "7 is no preset";
  // Other leads on to the value popup, which shows the stored 7 filled up to its two digits and is
  // already in edit mode.
  Run({gui::kKeyEnter});
  auto* value = TopAs<LogIntervalValueScreen>();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(Windows().size(), 1u);
  EXPECT_STREQ(value->RangeLine()->Text(), "Range (1 - 20)");
  EXPECT_STREQ(value->Field()->Text(), "07");
  EXPECT_TRUE(value->Field()->IsEditing());

  // The range is 1 to 20: 00 falls just below it, 21 just above, and 01 is its lowest value.
  struct Typed {
    char tens, ones;
    bool accepted;
  };
  for (const Typed t : {Typed{'0', '0', false}, Typed{'2', '1', false}, Typed{'0', '1', true}}) {
    shown_.clear();
    // The digits fill tens, then ones. The first ENTER submits them and the second answers the
    // range box; for the accepted 01 there is no box and the popup has already closed.
    Run({gui::kKeyLeft, t.tens, t.ones, gui::kKeyEnter, gui::kKeyEnter});
    EXPECT_EQ(Showed("Range error|Enter|a number|in range|(1 - 20)"), !t.accepted) << t.tens << t.ones;
    if (!t.accepted) {
      ASSERT_EQ(TopAs<LogIntervalValueScreen>(), value) << "the popup stays through its box";
      EXPECT_TRUE(value->Field()->IsEditing()) << "editing again";
      EXPECT_EQ(ReadSetting(setting::LogTimeInterval), 7);
    }
  }
  EXPECT_EQ(ReadSetting(setting::LogTimeInterval), 1);
  EXPECT_EQ(TopAs<LogIntervalValueScreen>(), nullptr);

  // The upper limit itself is accepted: 20 in a range of 1 to 20.
  auto* again = new LogIntervalValueScreen(7, 1, 20, "nn", "sec");
  desktop_->Add(again, true);
  Run({gui::kKeyLeft, '2', '0', gui::kKeyEnter});
  EXPECT_EQ(ReadSetting(setting::LogTimeInterval), 20);
}

// Runs with two and three digits, since a field refilled from the number 0 could lose its zeros at
// either width.
TEST_F(LogIntervalTest, ARefusedValueKeepsItsLeadingZerosBehindTheRangeBox) {
  const struct {
    const char* mask;
    int maximum;
    const char* typed;
  } cases[] = {{"nn", 20, "00"}, {"nnn", 100, "000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    auto* value = new LogIntervalValueScreen(7, 1, c.maximum, c.mask, "sec");
    desktop_->Add(value, true);
    std::vector<Input> keys(c.typed, c.typed + std::strlen(c.typed));
    std::string behindTheBox;
    keys.push_back(gui::kKeyEnter);
    // This step runs between the ENTER that raises the box and the one that answers it, so it
    // reads the field while the box is still up.
    keys.push_back(std::function<void()>([&] { behindTheBox = value->Field()->Text(); }));
    keys.push_back(gui::kKeyEnter);
    // The field is being edited again after the box, and a single ESC still closes the whole
    // popup.
    keys.push_back(gui::kKeyEsc);
    shown_.clear();
    Run(keys);
    EXPECT_TRUE(Showed("Range error")) << "0 is refused";
    EXPECT_EQ(behindTheBox, c.typed) << "the field as it writes its values";
    EXPECT_EQ(TopAs<LogIntervalValueScreen>(), nullptr);
  }
}

TEST_F(LogIntervalTest, EscInTheMenuAfterByDistanceLeavesTheTypeAtDistance) {
  WriteSetting(setting::LogIntervalType, uint8_t{0});
  WriteSetting(setting::LogDistanceInterval, int16_t{10});
  desktop_->Add(new LogIntervalTypeScreen, true);
  // Choosing By Distance stores the type at once, before an interval is picked. ESC in the menu
  // therefore keeps the new type, and the old interval of 10 stays.
  Run({gui::kKeyDown, gui::kKeyEnter});
  ASSERT_NE(TopAs<LogIntervalMenuScreen>(), nullptr);
  Run({gui::kKeyEsc});
  EXPECT_EQ(TopAs<LogIntervalMenuScreen>(), nullptr);
  EXPECT_EQ(ReadSetting(setting::LogIntervalType), 1);
  EXPECT_EQ(ReadSetting(setting::LogDistanceInterval), 10);
}

TEST_F(LogIntervalTest, DistanceUnitNamesAndEscOfTheValue) {
  const char* names[] = {"yards", "Feet", "Meters", "yards", "Srv Feet", ""};
  // Units 0 and 3 share the name yards. A number outside the table, such as 5 or -1, gives an
  // empty name.
  for (int units = 0; units <= 5; ++units) EXPECT_STREQ(DistanceUnitName(units), names[units]) << units;
  EXPECT_STREQ(DistanceUnitName(-1), "");
  WriteSetting(setting::LogIntervalType, uint8_t{1});
  // 500 lies beyond the limit of 100 passed below, so what the field shows and what is stored
  // differ.
  WriteSetting(setting::LogDistanceInterval, int16_t{500});
  auto* value = new LogIntervalValueScreen(ReadSetting(setting::LogDistanceInterval), 1, 100, "nnn", "Feet");
  desktop_->Add(value, true);
  EXPECT_STREQ(value->Field()->Text(), "100") << "a stored value beyond the range shows as its limit";
  // A digit is typed first, so ESC has a started edit to drop; neither it nor the shown 100 may
  // replace the stored 500.
  Run({'0', gui::kKeyEsc});
  EXPECT_EQ(TopAs<LogIntervalValueScreen>(), nullptr);
  EXPECT_EQ(ReadSetting(setting::LogDistanceInterval), 500) << "ESC writes nothing";
}

}  // namespace
}  // namespace ostrel::testing
