// The New Feature list through the real kit: its rows by the job's state and
// nesting, its buttons, starting a feature (or not, without a fix or of a
// type whose record was damaged to an unknown geometry kind), the
// close-job question and the way back to a parent feature.
#include <gtest/gtest.h>

#include "gis/job/job_grid.h"
#include "screens/gis/feature/grid_setup_screen.h"
#include "screens/gis/feature/new_feature_screen.h"
#include "tests/screens/gis/gis_screen_kit.h"

namespace ostrel::testing {
namespace {

using NewFeatureTest = GisScreenTest;

// In the order of the job's type list, numbered 0 to 3 by TutorialType. The grid type comes last,
// which is why one kKeyUp from the top row reaches it in the grid setup test.
const std::vector<std::string> kAllTypes = {"Str Light", "Road", "Park", "Soil dpth"};
const std::vector<std::string> kNoGrid = {"Str Light", "Road", "Park"};

// The desktop takes the raw pointer and nothing here deletes it. The rows can be read straight
// after the call, without running the loop first.
NewFeatureScreen* OpenList(bool nested) {
  auto* screen = new NewFeatureScreen(nested);
  gui::GuiDesktop::Instance()->Add(screen, true);
  return screen;
}

// Takes one job through three states that build on each other: no features, an open parent feature
// with a nested list over it, and a finished feature. The grid type is offered only in the first.
TEST_F(NewFeatureTest, RowsButtonsAndHeadingByNestingAndJobState) {
  ASSERT_TRUE(TutorialJob());
  NewFeatureScreen* screen = OpenList(false);
  EXPECT_EQ(RowTexts(screen->List()), kAllTypes) << "a job without features lists its grid types";
  EXPECT_STREQ(screen->Caption()->Text(), "TOUR");
  EXPECT_STREQ(screen->HeadingLine()->Text(), "New Feature");
  EXPECT_STREQ(screen->Button(NewFeatureScreen::kLogId)->Text(), "Log");
  EXPECT_TRUE(screen->Button(NewFeatureScreen::kLogId)->AcceptsFocus());
  EXPECT_STREQ(screen->Button(NewFeatureScreen::kDoneId)->Text(), "Done");
  EXPECT_EQ(screen->Button(NewFeatureScreen::kCancelId), nullptr);
  EXPECT_STREQ(screen->SatelliteBox()->HeaderPrompt()->Text(), "Num Sat");
  // No fix has been given yet, so both boxes show dashes. After GiveFix the nested list shows 9
  // satellites and a PDOP of 1.5.
  EXPECT_STREQ(screen->SatelliteBox()->ValuePrompt()->Text(), "--");
  EXPECT_STREQ(screen->PdopBox()->ValuePrompt()->Text(), "--");
  // Each list is destroyed and the loop run without input before the next one opens on the same
  // desktop.
  screen->Destroy();
  RunLoop();

  GiveFix();
  // A nested list needs a parent, so Road is started and its logging begun before the list opens.
  // StartFeature comes after GiveFix because starting a feature depends on a fix.
  ASSERT_TRUE(StartFeature(kRoad, false));
  ASSERT_TRUE(BeginFeatureLogging());
  screen = OpenList(true);
  EXPECT_EQ(RowTexts(screen->List()), kNoGrid) << "nested: no grid types";
  EXPECT_STREQ(screen->HeadingLine()->Text(), "Nested Feature");
  EXPECT_STREQ(screen->Button(NewFeatureScreen::kCancelId)->Text(), "Cancel");
  EXPECT_EQ(screen->Button(NewFeatureScreen::kDoneId), nullptr);
  EXPECT_STREQ(screen->SatelliteBox()->ValuePrompt()->Text(), "9");
  EXPECT_STREQ(screen->PdopBox()->ValuePrompt()->Text(), "1.5");
  screen->Destroy();
  RunLoop();

  // Road has to be finished first. The list then opens without nesting, so it is the feature in
  // the job alone that keeps the grid type out.
  ASSERT_TRUE(FinishFeature(false));
  screen = OpenList(false);
  EXPECT_EQ(RowTexts(screen->List()), kNoGrid) << "the job has a feature: no grid types";
}

// The job holds a single type, a grid, and already one entry of it. A job with a feature lists no
// grid types and there is no other type, so no row is left.
TEST_F(NewFeatureTest, AGridOnlyJobAfterItsGridHasNoRowsAndLogIsDisabled) {
  jobwrite::JobFileWriter w;
  w.Header("SOIL", 1).JobKind(1);
  w.GridType("Soil dpth", 2, 1, 20.0, 0.0).NumericDefinition("Depth", 0, 50, 0);
  w.Entry(0, 0).Vertex(800000, -4700000);
  Put("SOIL.QVJ", w.Bytes());
  ASSERT_TRUE(OpenJob("SOIL.QVJ"));
  // With a fix present, a missing fix cannot be the reason why ENTER starts nothing below.
  GiveFix();
  NewFeatureScreen* screen = OpenList(false);
  EXPECT_TRUE(RowTexts(screen->List()).empty());
  EXPECT_FALSE(screen->HasRows());
  EXPECT_FALSE(screen->Button(NewFeatureScreen::kLogId)->AcceptsFocus());
  Run({gui::kKeyEnter});
  EXPECT_EQ(TopAs<NewFeatureScreen>(), screen) << "ENTER does nothing";
  EXPECT_EQ(GetOpenFeature(), nullptr);
}

TEST_F(NewFeatureTest, EnterWithoutAFixStartsNothingAndWithOneStartsAndLogsTheSelectedType) {
  ASSERT_TRUE(TutorialJob());
  OpenList(false);
  // Down moves from Str Light to Road, the first ENTER tries to start it, and the second is fed
  // inside the modal box and closes it. Feeder notes the top window's texts just before it gives
  // an input, so the box is noted only because an input follows it.
  Run({gui::kKeyDown, gui::kKeyEnter, gui::kKeyEnter});
  EXPECT_TRUE(Showed("Attention|Position fix|not computed!"));
  EXPECT_EQ(GetOpenFeature(), nullptr);
  EXPECT_NE(TopAs<NewFeatureScreen>(), nullptr);

  GiveFix();
  // The refusal left Road selected, so ENTER alone starts it now.
  Run({gui::kKeyEnter});
  auto* screen = TopAs<FeatureLoggingScreen>();
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(GetOpenFeature(), nullptr);
  EXPECT_EQ(GetOpenFeature()->TypeIndex(), kRoad);
  EXPECT_TRUE(IsFeatureLoggingActive());
  EXPECT_STREQ(screen->TypeNameLine()->Text(), "Road");
  EXPECT_STREQ(screen->StatusLine(0)->Text(), "Logging...");
  EXPECT_EQ(Windows().size(), 1u) << "the list closed";
  // The record is in the job file as soon as logging starts, before the feature is finished.
  EXPECT_EQ(OfType(Dump(), 6).size(), 1u) << "the entry record";
}

TEST_F(NewFeatureTest, ATypeOfUnknownGeometryKindIsRefusedByNameAndTheOthersStillLog) {
  jobwrite::JobFileWriter w;
  w.Header("DAMAGED", 3).JobKind(1);
  // Hedge is given a kind that is neither point nor line, while its name stays readable. It
  // therefore still gets a row and can be named in the error. The good types on both sides show
  // that one bad record spoils neither.
  w.FeatureType("Pole", kFeaturePoint).FeatureType("Hedge", 0x6e74).FeatureType("Fence", kFeatureLine);
  w.Entry(0, 2).Block().Line(15.0, {{800000, -4700000}, {800010, -4700000}});
  Put("DAMAGED.QVJ", w.Bytes());
  ASSERT_TRUE(OpenJob("DAMAGED.QVJ"));
  GiveFix();
  NewFeatureScreen* screen = OpenList(false);
  EXPECT_EQ(RowTexts(screen->List()), (std::vector<std::string>{"Pole", "Hedge", "Fence"}));
  // Down selects Hedge, ENTER is refused, and the second ENTER closes the error box.
  Run({gui::kKeyDown, gui::kKeyEnter, gui::kKeyEnter});
  EXPECT_TRUE(Showed("Error|Invalid|Hedge"));
  EXPECT_EQ(GetOpenFeature(), nullptr);
  EXPECT_EQ(TopAs<NewFeatureScreen>(), screen) << "the list stays";
  // The one record is the entry written into the file above. An entry made before the refusal
  // would bring the count to 2.
  EXPECT_EQ(OfType(Dump(), 6).size(), 1u) << "no entry record for it";

  // Hedge, index 1, is still selected after the refusal, so one Down reaches Fence, index 2.
  Run({gui::kKeyDown, gui::kKeyEnter});
  ASSERT_NE(GetOpenFeature(), nullptr);
  EXPECT_EQ(GetOpenFeature()->TypeIndex(), 2);
  EXPECT_NE(TopAs<FeatureLoggingScreen>(), nullptr);
  EXPECT_EQ(GetJobDocument().entries.Count(), 2) << "the job's feature and the new one";
}

TEST_F(NewFeatureTest, LogButtonStartsAsEnterDoes) {
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  NewFeatureScreen* screen = OpenList(false);
  // No key is pressed first, so the button acts on the row selected at opening. In a job without
  // features that is the top one, Str Light.
  Click(screen->Button(NewFeatureScreen::kLogId));
  ASSERT_NE(GetOpenFeature(), nullptr);
  EXPECT_EQ(GetOpenFeature()->TypeIndex(), kStrLight);
  EXPECT_NE(TopAs<FeatureLoggingScreen>(), nullptr);
}

TEST_F(NewFeatureTest, TheLastFeaturesTypeIsSelectedWhenItCanBeRepeated) {
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  ASSERT_TRUE(StartFeature(kPark, false));
  ASSERT_TRUE(BeginFeatureLogging());
  ASSERT_TRUE(FinishFeature(false));
  NewFeatureScreen* screen = OpenList(false);
  EXPECT_EQ(screen->SelectedType(), kPark);
  // Row ids are the type index plus one: Park has index 2, so its row has id 3.
  EXPECT_EQ(screen->List()->Current()->Id(), kPark + 1);
}

TEST_F(NewFeatureTest, DoneAsksToCloseTheJob) {
  ASSERT_TRUE(TutorialJob());
  NewFeatureScreen* screen = OpenList(false);
  const gui::GuiRect r = screen->Button(NewFeatureScreen::kDoneId)->Rect();
  // The tap opens the question, and Esc is fed inside its modal loop, where it counts as No.
  Run({Tap{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, gui::kKeyEsc});
  EXPECT_TRUE(Showed("Warning|Close Job?"));
  EXPECT_TRUE(IsJobOpen()) << "No";
  EXPECT_NE(TopAs<NewFeatureScreen>(), nullptr);
  // The question starts on No, so Left moves to Yes before ENTER takes it. The same spot can be
  // tapped again because the list stayed open after No.
  Run({Tap{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, gui::kKeyLeft, gui::kKeyEnter});
  EXPECT_FALSE(IsJobOpen());
  EXPECT_EQ(TopAs<NewFeatureScreen>(), nullptr);
}

TEST_F(NewFeatureTest, CancelOfTheNestedListReturnsToTheParentsLoggingScreen) {
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  ASSERT_TRUE(StartFeature(kPark, false));
  ASSERT_TRUE(BeginFeatureLogging());
  // Kept before the nested list opens, so that the check at the end proves the return to this very
  // entry and not to another feature.
  FeatureEntry* park = GetOpenFeature();
  NewFeatureScreen* screen = OpenList(true);
  Click(screen->Button(NewFeatureScreen::kCancelId));
  auto* logging = TopAs<FeatureLoggingScreen>();
  ASSERT_NE(logging, nullptr);
  EXPECT_EQ(logging->Entry(), park);
}

TEST_F(NewFeatureTest, AGridTypeGoesToTheGridSetup) {
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  OpenList(false);
  // Up from the top row wraps round to the last one, the grid type with index 3. Choosing it opens
  // the setup screen but no feature, even though there is a fix.
  Run({gui::kKeyUp, gui::kKeyEnter});
  auto* setup = TopAs<GridSetupScreen>();
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->TypeIndex(), kSoilGrid);
  EXPECT_EQ(GetOpenFeature(), nullptr);
}

}  // namespace
}  // namespace ostrel::testing
