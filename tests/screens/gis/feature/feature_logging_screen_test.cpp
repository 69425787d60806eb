// The feature logging screen through the real kit: what it shows of the
// feature (type, attribute rows, the three status lines, the fix boxes),
// its editors, Done in its cases (refused, finished, nested, grid points),
// its keys, and the view-only mode with Goto and Edit.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "gis/job/job_grid.h"
#include "screens/gis/feature/attribute_choice_screen.h"
#include "screens/gis/feature/new_feature_screen.h"
#include "screens/gis/feature/numeric_attribute_screen.h"
#include "screens/gis/feature/logging_options_screen.h"
#include "navigation/guidance/goto_target.h"
#include "frame/time/gps_clock.h"
#include "platform/gui/core/text_fit_check.h"
#include "screens/nav/menu/context_menu.h"
#include "tests/screens/gis/gis_screen_kit.h"
#include "frame/window/main_window.h"
#include "tests/support/maths_constants.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"
#include "ui/entry/text_entry_dialog.h"

namespace ostrel::testing {
namespace {

// Drives the feature logging screen with keys, taps and clock ticks on a tutorial job, then
// compares its texts with the job's state. The job comes first in each test, because features are
// started by an index into its types. Start gives a fix, starts the feature and begins logging
// before it opens the screen. Changes in the geometry reach the status lines at the next Tick,
// changes in the values at a list rebuild or when focus returns. The fixture's page lies beneath,
// so finding it on top means the screen has closed. The measure tests at the end reuse all this
// for the units.
class FeatureLoggingTest : public GisScreenTest {
 protected:
  FeatureLoggingTest() {
    auto* page = new gui::GuiWindow(gui::GuiRect(0, 0, 239, 319), 0, gui::kFrameNone);
    desktop_->Add(page, false);
    page_ = page;
  }
  // A feature of the type started, logged from the fix, and its screen.
  FeatureLoggingScreen* Start(int type, bool nested = false) {
    GiveFix();
    // Logging is begun only if the feature was started; when either fails the result is null and
    // no screen is opened.
    if (!StartFeature(type, nested) || !BeginFeatureLogging()) return nullptr;
    return Open(GetOpenFeature(), true);
  }
  FeatureLoggingScreen* Open(FeatureEntry* entry, bool editable) {
    auto* screen = new FeatureLoggingScreen(entry, editable);
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  gui::GuiTextButton* ButtonOf(int id) {
    auto* screen = TopAs<FeatureLoggingScreen>();
    return screen ? screen->Button(uint16_t(id)) : nullptr;
  }
  bool PageOnTop() const { return desktop_->TopWindow() == page_; }
  // A street light logged at one fix and finished, without a screen.
  void LogLight() {
    GiveFix();
    // An ASSERT that fails here leaves this helper only: the failure is recorded and the calling
    // test goes on.
    ASSERT_TRUE(StartFeature(kStrLight, false));
    ASSERT_TRUE(BeginFeatureLogging());
    LogFix(47.001, 8.0, 1001.0);
    ASSERT_TRUE(FinishFeature(false));
  }
  gui::GuiWidget* page_;
};

TEST_F(FeatureLoggingTest, ShowsTheFeatureItsValuesStateAndFix) {
  ASSERT_TRUE(TutorialJob());
  FeatureLoggingScreen* screen = Start(kRoad);
  ASSERT_NE(screen, nullptr);
  EXPECT_STREQ(screen->Caption()->Text(), "TOUR");
  EXPECT_STREQ(screen->TypeNameLine()->Text(), "Road");
  // A row is the attribute's name, a space and the value. Pavement has no item chosen yet, so its
  // row ends with the space.
  EXPECT_EQ(RowTexts(screen->List()), (std::vector<std::string>{"Name Unknown", "Pavement ", "# of lanes 2"}));
  EXPECT_EQ(screen->List()->Rect().bottom, screen->ClientRect().bottom - 168);
  EXPECT_STREQ(screen->StatusLine(0)->Text(), "Logging...");
  EXPECT_STREQ(screen->StatusLine(1)->Text(), "") << "no length yet";
  EXPECT_EQ(screen->StatusPanel()->Rect().top, 151);
  EXPECT_EQ(screen->StatusPanel()->Rect().bottom, 219);
  EXPECT_STREQ(screen->SatelliteBox()->HeaderPrompt()->Text(), "Num Sat");
  EXPECT_STREQ(screen->SatelliteBox()->ValuePrompt()->Text(), "9");
  EXPECT_STREQ(screen->PdopBox()->HeaderPrompt()->Text(), "PDOP");
  EXPECT_STREQ(screen->PdopBox()->ValuePrompt()->Text(), "1.5");
  EXPECT_STREQ(screen->Button(FeatureLoggingScreen::kOptionsId)->Text(), "Options");
  EXPECT_STREQ(screen->Button(FeatureLoggingScreen::kDoneId)->Text(), "Done");
  EXPECT_EQ(screen->Button(FeatureLoggingScreen::kGotoId), nullptr);
  EXPECT_TRUE(ShowsText(screen->TypeNameLine()->Rect(), "Road", DefaultTextFont()));

  // A fix logged 100 m further north: the length shows at the next tick.
  LogFix(47.0 + 100.0 / testing::kMetresPerDegree, 8.0, 1001.0);
  // Taken away only after the position was logged: the length is kept with the feature and still
  // shows, while the satellite box follows the current fix.
  TakeFixAway();
  Tick();
  // 100 m / 1609.344 = 0.0621, written with three decimals as 0.062. The \x01 is the character
  // that stands for statute miles, as in the unit cases further down. Only the start of the line
  // is compared.
  EXPECT_EQ(std::string(screen->StatusLine(1)->Text()).rfind("Length: 0.062 \x01", 0), 0u)
      << screen->StatusLine(1)->Text() << ": statute miles by factory setting";
  EXPECT_STREQ(screen->SatelliteBox()->ValuePrompt()->Text(), "--") << "no fix now";
}

TEST_F(FeatureLoggingTest, RowsShowEmptyMenuValuesOutsideTheItemsAndNumbersWithTheirDecimals) {
  ASSERT_TRUE(TutorialJob());
  FeatureLoggingScreen* screen = Start(kStrLight);
  {
    // The braces release the model before the screen is asked to rebuild its list; the other edits
    // of the model in these tests do the same.
    JobModelGuard lock;
    auto& values = GetFeatureAttributeValues(GetOpenFeature());
    // One past the last item: index 2, set further down, still gives "Needs paint".
    static_cast<MenuAttributeValue&>(*values[0]).index = 3;
    static_cast<NumericAttributeValue&>(*values[1]).value = 2.0;
    // The decimals belong to the definition in the feature type, not to the value, so 2.0 shows as
    // "2.00" without the value changing.
    static_cast<NumericAttributeDefinition&>(*GetJobDocument().featureTypes[kStrLight]->definitions[1]).decimals = 2;
    static_cast<TextAttributeValue&>(*values[2]).text.clear();
  }
  screen->RebuildAttributeList();
  EXPECT_EQ(RowTexts(screen->List()), (std::vector<std::string>{"Condition ", "# of bulbs 2.00", "Closest Ad "}));
  {
    JobModelGuard lock;
    static_cast<MenuAttributeValue&>(*GetFeatureAttributeValues(GetOpenFeature())[0]).index = 2;
  }
  screen->RebuildAttributeList();
  EXPECT_EQ(RowTexts(screen->List())[0], "Condition Needs paint");
}

TEST_F(FeatureLoggingTest, AValueListShorterThanTheDefinitionsShowsEmptyValues) {
  ASSERT_TRUE(TutorialJob());
  FeatureLoggingScreen* screen = Start(kRoad);
  {
    JobModelGuard lock;
    // Cut down to a single value while the type keeps its three definitions. The rows follow the
    // definitions, so the two without a value still show their names.
    auto& values = GetFeatureAttributeValues(GetOpenFeature());
    while (values.Count() > 1) values.RemoveAt(uint16_t(values.Count() - 1));
  }
  screen->RebuildAttributeList();
  EXPECT_EQ(RowTexts(screen->List()), (std::vector<std::string>{"Name Unknown", "Pavement ", "# of lanes "}));
  Run({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_EQ(TopAs<FeatureLoggingScreen>(), screen) << "no value to edit";
}

TEST_F(FeatureLoggingTest, EnterOpensTheEditorOfTheSelectedKindAndTheTextLandsInTheValue) {
  ASSERT_TRUE(TutorialJob());
  FeatureLoggingScreen* screen = Start(kRoad);
  Run({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_EQ(screen->CurrentAttribute(), 1);
  EXPECT_NE(TopAs<AttributeChoiceScreen>(), nullptr);
  // A menu without a choice opens on its top row, so one Down is enough to reach Concrete.
  Run({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_EQ(RowTexts(screen->List())[1], "Pavement Concrete") << "the list follows on focus gain";
  EXPECT_EQ(screen->CurrentAttribute(), 1) << "the row stays selected";

  Run({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_NE(TopAs<NumericAttributeScreen>(), nullptr);
  // The first ESC closes the number screen with its old value. The second reaches the logging
  // screen, which ignores ESC while it is editable.
  Run({gui::kKeyEsc, gui::kKeyEsc});

  // Down from the last of the three rows wraps round to the first, the text attribute Name.
  Run({gui::kKeyDown, gui::kKeyEnter});
  auto* dialog = TopAs<TextEntryDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->Text(), "Unknown");
  EXPECT_EQ(dialog->MaxLength(), 20);
  dialog->EditField()->SetText("Main St");
  Run({gui::kKeyEnter});
  EXPECT_EQ(TopAs<FeatureLoggingScreen>(), screen);
  EXPECT_EQ(RowTexts(screen->List())[0], "Name Main St");
  {
    JobModelGuard lock;
    EXPECT_EQ(static_cast<TextAttributeValue&>(*GetFeatureAttributeValues(GetOpenFeature())[0]).text, "Main St");
  }
  // ESC in the dialog delivers nothing; a later text from elsewhere is not
  // taken for the attribute.
  Run({gui::kKeyEnter});
  ASSERT_NE(TopAs<TextEntryDialog>(), nullptr);
  TopAs<TextEntryDialog>()->EditField()->SetText("Other");
  Run({gui::kKeyEsc});
  // Sent by hand after the dialog was left with ESC: by then the screen must no longer be waiting
  // for a text.
  screen->Message(gui::GuiMessage(kMsgTextEntered, 0, screen));
  EXPECT_EQ(RowTexts(screen->List())[0], "Name Main St");
}

TEST_F(FeatureLoggingTest, AnOverlongTextLimitIsClampedForTheDialog) {
  ASSERT_TRUE(TutorialJob());
  // Changed in the type's definition before the dialog opens. The dialog takes 119 at most, while
  // a limit of 20, as in the test above, passes unchanged.
  static_cast<TextAttributeDefinition&>(*GetJobDocument().featureTypes[kRoad]->definitions[0]).maxLength = 5000;
  Start(kRoad);
  Run({gui::kKeyEnter});
  ASSERT_NE(TopAs<TextEntryDialog>(), nullptr);
  EXPECT_EQ(TopAs<TextEntryDialog>()->MaxLength(), 119);
}

TEST_F(FeatureLoggingTest, DoneIsRefusedBeforeTheFirstLoggedPositionThenFinishesAndOffersTheNextFeature) {
  ASSERT_TRUE(TutorialJob());
  FeatureLoggingScreen* screen = Start(kRoad);
  FeatureEntry* road = GetOpenFeature();
  // Start gives a fix and begins logging but logs no position itself, so Done has nothing to
  // finish yet. The ENTER dismisses the error.
  Run({TapOn(screen->Button(FeatureLoggingScreen::kDoneId)), gui::kKeyEnter});
  EXPECT_TRUE(Showed("Error|Position fix|not computed!"));
  EXPECT_EQ(GetOpenFeature(), road) << "the feature stays open";
  EXPECT_EQ(TopAs<FeatureLoggingScreen>(), screen);

  LogFix(47.001, 8.0, 1001.0);
  Click(screen->Button(FeatureLoggingScreen::kDoneId));
  EXPECT_EQ(GetOpenFeature(), nullptr);
  EXPECT_EQ(GetJobState().lastDoneFeature, road);
  EXPECT_NE(TopAs<NewFeatureScreen>(), nullptr);
  EXPECT_EQ(OfType(Dump(), 21).size(), 1u) << "the line reached the file";
}

TEST_F(FeatureLoggingTest, DoneOfANestedFeatureReturnsToItsParentsScreen) {
  ASSERT_TRUE(TutorialJob());
  Start(kPark);
  FeatureEntry* park = GetOpenFeature();
  LogFix(47.001, 8.0, 1001.0);
  // Stops the park's timing before the nested light starts. This is why the park's screen reads
  // "Pause" after the light is done: the feature is open again but not logging.
  CloseFeatureTiming();
  FeatureLoggingScreen* light = Start(kStrLight, true);
  ASSERT_NE(light, nullptr);
  EXPECT_STREQ(light->StatusLine(0)->Text(), "Logging nested feature...");
  LogFix(47.002, 8.0, 1002.0);
  Click(light->Button(FeatureLoggingScreen::kDoneId));
  // The screen is looked up anew and recognised by the feature it shows, so it need not be the
  // object that Start opened for the park.
  auto* parent = TopAs<FeatureLoggingScreen>();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->Entry(), park);
  EXPECT_EQ(GetOpenFeature(), park);
  EXPECT_STREQ(parent->StatusLine(0)->Text(), "Pause");
}

TEST_F(FeatureLoggingTest, DoneOnGridPointsAsksForTheNextUntilTheLast) {
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  GridLayout(2, 1);
  ASSERT_TRUE(CreateGridFeatures(kSoilGrid));
  ASSERT_TRUE(BeginFeatureLogging());
  // One of the two grid points counts as visited, so one remains and Done has a next point to
  // offer. With the count at 2, further down, the question is left out.
  GetJobState().gridPointsVisited = 1;
  Open(GetOpenFeature(), true);
  LogFix(47.0, 8.0, 1001.0);
  // The question: No finishes the point where it is.
  Run({Tap{178, 294}, gui::kKeyEsc});
  EXPECT_TRUE(Showed("Attention|Go to next|grid point?"));
  EXPECT_EQ(GetOpenFeature(), nullptr);
  EXPECT_TRUE(Entry(0).IsRevisited());

  // Reopen it: Yes goes on through the posted signal to the next point.
  ASSERT_TRUE(ResumeFeature(&Entry(0)));
  ASSERT_TRUE(BeginFeatureLogging());
  LogFix(47.0, 8.0, 1002.0);
  Open(&Entry(0), true);
  // The same question was shown in the first round; without this the check below would be met by
  // the old text.
  shown_.clear();
  // Left moves from No to Yes and ENTER accepts it. In the first round ESC stood for No.
  Run({Tap{178, 294}, gui::kKeyLeft, gui::kKeyEnter});
  EXPECT_TRUE(Showed("Go to next|grid point?"));
  EXPECT_EQ(GetOpenFeature(), nullptr);
  EXPECT_EQ(GetJobState().gotoFeature, &Entry(1)) << "the goto to the next point";
  EXPECT_TRUE(PageOnTop());

  // The last point: no question.
  ASSERT_TRUE(ResumeFeature(&Entry(1)));
  ASSERT_TRUE(BeginFeatureLogging());
  GetJobState().gridPointsVisited = 2;
  LogFix(47.0, 8.0, 1003.0);
  Open(&Entry(1), true);
  // Needed for the check that no question appears, since shown_ still holds the one from the round
  // before.
  shown_.clear();
  Run({Tap{178, 294}});
  EXPECT_FALSE(Showed("grid point?"));
  EXPECT_EQ(GetOpenFeature(), nullptr);
  EXPECT_TRUE(Entry(1).IsRevisited());
  // The Yes in the second round had set this goto to the point; finishing the point clears it.
  EXPECT_EQ(GetJobState().gotoFeature, nullptr) << "the goto to it ended";
}

TEST_F(FeatureLoggingTest, EscIsIgnoredWhileEditableKeyFiveClosesWithoutFinishingAndMenuOpensTheMenu) {
  ASSERT_TRUE(TutorialJob());
  FeatureLoggingScreen* screen = Start(kRoad);
  Run({gui::kKeyEsc, gui::kKeyLog, gui::kKeyMark});
  EXPECT_EQ(TopAs<FeatureLoggingScreen>(), screen);
  Run({gui::kKeyMenu});
  auto* menu = TopAs<ContextMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->TypeCode(), 38);
  Run({gui::kKeyEsc, gui::kKeyPage});
  EXPECT_TRUE(PageOnTop());
  // Closing the screen does not finish the feature: it stays open and goes on logging with no
  // window showing it.
  EXPECT_NE(GetOpenFeature(), nullptr);
  EXPECT_TRUE(IsFeatureLoggingActive());
}

TEST_F(FeatureLoggingTest, ViewOnlyShowsGotoAndEditAndEscCloses) {
  ASSERT_TRUE(TutorialJob());
  LogLight();
  FeatureLoggingScreen* screen = Open(&Entry(0), false);
  EXPECT_FALSE(screen->IsEditable());
  EXPECT_EQ(screen->Button(FeatureLoggingScreen::kDoneId), nullptr);
  EXPECT_STREQ(screen->Button(FeatureLoggingScreen::kGotoId)->Text(), "Goto");
  EXPECT_STREQ(screen->Button(FeatureLoggingScreen::kEditId)->Text(), "Edit");
  EXPECT_TRUE(screen->Button(FeatureLoggingScreen::kGotoId)->HasFocus());
  EXPECT_STREQ(screen->StatusLine(0)->Text(), "");
  // The bit is set directly on the entry, and rebuilding the list refreshes the first status line
  // along with the rows.
  Entry(0).typeField |= kRevisitedBit;
  screen->RebuildAttributeList();
  EXPECT_STREQ(screen->StatusLine(0)->Text(), "Updated");
  EXPECT_EQ(RowTexts(screen->List()), (std::vector<std::string>{"Condition ", "# of bulbs 1", "Closest Ad Unknown"}))
      << "values read back from the file";
  // Sent straight to the screen because the Goto button has the focus, and an ENTER from the
  // keyboard would press it.
  screen->Message(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEnter, screen));
  RunLoop();
  EXPECT_EQ(GetOpenFeature(), nullptr) << "ENTER edits nothing in view-only mode";
  EXPECT_EQ(TopAs<FeatureLoggingScreen>(), screen);
  Run({gui::kKeyEsc});
  EXPECT_TRUE(PageOnTop());

  // Set before the screen is opened again. The Edit button is still there but cannot take the
  // focus.
  GetJobState().loggingStopped = 1;
  screen = Open(&Entry(0), false);
  EXPECT_FALSE(screen->Button(FeatureLoggingScreen::kEditId)->AcceptsFocus()) << "no Edit while logging is stopped";
}

TEST_F(FeatureLoggingTest, EditReopensTheFeatureAndLogStartsLoggingIt) {
  ASSERT_TRUE(TutorialJob("EDIT"));
  LogLight();
  // The job is closed and opened again so that Edit meets a feature loaded with the job, not one
  // still in memory from logging.
  CloseJob(true);
  ASSERT_TRUE(OpenJob("EDIT.QVJ"));
  FeatureLoggingScreen* viewed = Open(&Entry(0), false);
  Click(viewed->Button(FeatureLoggingScreen::kEditId));
  auto* edited = TopAs<FeatureLoggingScreen>();
  ASSERT_NE(edited, nullptr);
  // Edit brings up a second screen on the same entry instead of switching the view-only one over,
  // so the checks from here on use the new pointer.
  ASSERT_NE(edited, viewed);
  EXPECT_TRUE(IsJobFileOpen()) << "reopened";
  EXPECT_EQ(GetOpenFeature(), &Entry(0));
  EXPECT_EQ(GetJobState().editedFeature, &Entry(0));
  EXPECT_STREQ(edited->StatusLine(0)->Text(), "") << "reopened, not logging";
  // The same button has two roles: it reads Log while the feature is merely open and Options once
  // it is being logged.
  EXPECT_STREQ(edited->Button(FeatureLoggingScreen::kOptionsId)->Text(), "Log");

  TakeFixAway();
  // Without a fix the button only brings the notice, which ENTER dismisses; logging does not begin
  // and the button keeps its role for the next try.
  Run({TapOn(edited->Button(FeatureLoggingScreen::kOptionsId)), gui::kKeyEnter});
  EXPECT_TRUE(Showed("Attention|Position fix|not computed!"));
  EXPECT_FALSE(IsFeatureLoggingActive());

  GiveFix(47.002, 8.0, 1100.0);
  Click(edited->Button(FeatureLoggingScreen::kOptionsId));
  EXPECT_TRUE(IsFeatureLoggingActive());
  // Set while the feature is reopened for editing, and cleared as soon as logging begins.
  EXPECT_EQ(GetJobState().editedFeature, nullptr);
  EXPECT_STREQ(edited->Button(FeatureLoggingScreen::kOptionsId)->Text(), "Options");
  EXPECT_STREQ(edited->StatusLine(0)->Text(), "Logging...");
  EXPECT_TRUE(edited->Button(FeatureLoggingScreen::kDoneId)->HasFocus());
  Click(edited->Button(FeatureLoggingScreen::kOptionsId));
  EXPECT_NE(TopAs<LoggingOptionsScreen>(), nullptr) << "the button reads Options again";
}

// The time on point fits its status line in every language.
TEST_F(FeatureLoggingTest, TheTimeOnPointShowsWholeInEveryLanguage) {
  ASSERT_TRUE(TutorialJob());
  FeatureLoggingScreen* screen = Start(kStrLight);
  SetGpsClock(1000.0 + 3725.0, kWeek);
  testing::EveryLanguage([&](int language) {
    // The tick writes the line in the language just set; the window is then marked invalid and
    // drawn, so that the text is really laid out on the screen.
    Tick();
    screen->Invalidate();
    desktop_->DrawInvalid();
    // Only the digits are looked for, since the words before them change with the language.
    EXPECT_NE(std::string(screen->StatusLine(1)->Text()).find("01:02:05"), std::string::npos) << language;
  });
}

TEST_F(FeatureLoggingTest, GotoClosesAndGoesToThePickedPoint) {
  ASSERT_TRUE(TutorialJob());
  LogLight();
  // Goto leads to the picked feature, so one is picked before the button is pressed.
  GetJobState().pickedFeature = &Entry(0);
  FeatureLoggingScreen* screen = Open(&Entry(0), false);
  Click(screen->Button(FeatureLoggingScreen::kGotoId));
  EXPECT_TRUE(PageOnTop());
  LegRecord leg;
  RoutePointRef from, to;
  EXPECT_NE(GetGotoLeg(leg, from, to), 0);
  EXPECT_EQ(GetJobState().gotoFeature, &Entry(0));
  // The test only taps a button, so the PAGE key found here comes from the goto itself.
  EXPECT_EQ(GetLastKeyCode(), gui::kKeyPage);
}

TEST_F(FeatureLoggingTest, TimeOnPointCountsWhileAPointIsLogged) {
  ASSERT_TRUE(TutorialJob());
  FeatureLoggingScreen* screen = Start(kStrLight);
  // The count starts at second 1000, the time of the fix from Start. 3725 s are 1 hour (3600), 2
  // minutes (120) and 5 seconds.
  SetGpsClock(1000.0 + 3725.0, kWeek);
  Tick();
  EXPECT_STREQ(screen->StatusLine(1)->Text(), "Time on Point: 01:02:05");
  // Across the end of the week.
  CloseFeatureTiming();
  // A GPS week has 604800 seconds, so logging starts 10 s before its end. Second 20 of the next
  // week makes 10 + 20 = 30 s; without the week number the difference would be negative.
  SetGpsClock(604790.0, kWeek);
  ASSERT_TRUE(BeginFeatureLogging());
  SetGpsClock(20.0, int16_t(kWeek + 1));
  Tick();
  EXPECT_STREQ(screen->StatusLine(1)->Text(), "Time on Point: 00:00:30");
  CloseFeatureTiming();
  // The line is emptied at the tick after the timing closes; the last count does not stay on the
  // screen.
  Tick();
  EXPECT_STREQ(screen->StatusLine(1)->Text(), "") << "not logging";
}

}  // namespace
}  // namespace ostrel::testing

namespace ostrel::testing {
namespace {

// Lengths in the large unit of each DistanceUnits value (nautical miles,
// statute miles, kilometres, miles, miles; a value outside 0..4 is metric)
// and areas in each AreaUnit row (a value outside 0..8 is square metres),
// from the units' definitions.
struct MeasureCase {
  int32_t distanceUnits;
  int32_t areaUnit;
  double metresPerUnit;
  // Character code that the status line shows as the unit: 1 for statute miles, 2 for nautical
  // miles, 3 for kilometres.
  char glyph;
  double squareMetresPerUnit;
  const char* areaName;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const MeasureCase& c, std::ostream* os) {
  *os << "distance units " << c.distanceUnits << ", area " << c.areaName;
}

// About 0.3048006 m against 0.3048 m for the ordinary foot. The difference shows in the area used
// below: 20000 square metres are 215278.208 square feet but 215277.347 square survey feet.
constexpr double kSurveyFoot = 1200.0 / 3937.0;
// The two settings are paired freely, as neither depends on the other. An acre is 43560 square
// feet of its own kind of foot. The rows with 9, -1 and -3 hold the values outside the tables.
const MeasureCase kMeasureCases[] = {
    {0, 0, 1852.0, 2, 1.0, "sq. meters"},
    {1, 1, 1609.344, 1, 10000.0, "hectares"},
    {2, 2, 1000.0, 3, 1e6, "sq. kilometers"},
    {3, 3, 1609.344, 1, kFoot * kFoot, "sq. feet"},
    {4, 4, 1609.344, 1, kSurveyFoot * kSurveyFoot, "sq. survey feet"},
    {9, 5, 1000.0, 3, 43560.0 * kFoot * kFoot, "acres"},
    {-1, 6, 1000.0, 3, 43560.0 * kSurveyFoot * kSurveyFoot, "survey acres"},
    {1, 7, 1609.344, 1, 1609.344 * 1609.344, "sq. miles"},
    {1, 8, 1609.344, 1, 1852.0 * 1852.0, "sq. naut. miles"},
    {1, 9, 1609.344, 1, 1.0, "sq. meters"},
    {1, -3, 1609.344, 1, 1.0, "sq. meters"},
};

// FeatureLoggingTest already brings the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring that base in a second time.
class MeasureLinesTest : public FeatureLoggingTest, public ::testing::WithParamInterface<MeasureCase> {};

std::string Expected(const char* format, double value, const char* unit) {
  char text[80];
  std::snprintf(text, sizeof text, format, value, unit);
  return text;
}

TEST_P(MeasureLinesTest, LengthPerimeterAndAreaInTheChosenUnits) {
  const MeasureCase& c = GetParam();
  WriteSetting(setting::DistanceUnits, c.distanceUnits);
  WriteSetting(setting::AreaUnit, c.areaUnit);
  ASSERT_TRUE(TutorialJob());
  // The glyph is a single character, made into a string here for the %s in the format.
  const char glyph[2] = {c.glyph, 0};

  FeatureLoggingScreen* park = Start(kPark);
  {
    JobModelGuard lock;
    // Two parts: the last part's measures are shown; negative areas as
    // their size.
    auto parts = std::make_unique<MultiPartGeometry>();
    // The first part's 99 must not show. Were the parts added up, the perimeter would come from
    // 1333.3 m instead of 1234.3 m.
    auto first = std::make_unique<AreaGeometryRecord>();
    first->length = 99.0;
    first->area = 99.0;
    auto last = std::make_unique<AreaGeometryRecord>();
    last->length = 1234.3;
    last->area = -20000.0;
    parts->parts.Append(std::move(first));
    parts->parts.Append(std::move(last));
    GetOpenFeature()->geometry = std::move(parts);
  }
  Tick();
  // With statute miles 1234.3 / 1609.344 = 0.76696, so the line reads 0.767; in hectares the area
  // is 20000 / 10000 = 2.000.
  EXPECT_EQ(park->StatusLine(1)->Text(), Expected("Perimeter: %.3lf %s", 1234.3 / c.metresPerUnit, glyph));
  EXPECT_EQ(park->StatusLine(2)->Text(), Expected("Area: %.3lf %s", 20000.0 / c.squareMetresPerUnit, c.areaName));
  // Closed before its feature is finished, so that no screen is left showing the park when the
  // road gets its own.
  park->Destroy();

  ASSERT_TRUE(FinishFeature(false));
  FeatureLoggingScreen* road = Start(kRoad);
  {
    JobModelGuard lock;
    auto line = std::make_unique<LineGeometryRecord>();
    // A negative length shows as its size, like the area: -4321 m in kilometres reads 4.321.
    line->length = -4321.0;
    GetOpenFeature()->geometry = std::move(line);
  }
  Tick();
  EXPECT_EQ(road->StatusLine(1)->Text(), Expected("Length: %.3lf %s", 4321.0 / c.metresPerUnit, glyph));
  // A line has no area, so the third status line stays empty.
  EXPECT_STREQ(road->StatusLine(2)->Text(), "");
  {
    JobModelGuard lock;
    static_cast<LineGeometryRecord&>(*GetOpenFeature()->geometry).length = 0.0;
  }
  Tick();
  EXPECT_STREQ(road->StatusLine(1)->Text(), "") << "a length of 0 leaves the line empty";
}

INSTANTIATE_TEST_SUITE_P(Units, MeasureLinesTest, ::testing::ValuesIn(kMeasureCases));

}  // namespace
}  // namespace ostrel::testing
