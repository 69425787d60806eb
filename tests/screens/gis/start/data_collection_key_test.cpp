// The data-collection key (OpenDataCollection) by the job's state: which
// screen comes on top, which box or question shows, and what the job engine
// holds afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "gis/job/job_grid.h"
#include "screens/gis/feature/new_feature_screen.h"
#include "screens/gis/start/open_data_collection.h"
#include "screens/gis/start/welcome_screen.h"
#include "tests/screens/gis/gis_screen_kit.h"
#include "screens/nav/pages/nav_page_screen.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel::testing {
namespace {

// Base of the key tests. A navigation page lies under whatever the key opens, so PageOnTop tells
// whether a screen, box or question is still above it. The page is handed to the desktop as a raw
// pointer and is not deleted here.
class DataCollectionKeyTest : public GisScreenTest {
 protected:
  DataCollectionKeyTest() {
    page_ = new NavPageScreen;
    desktop_->Add(page_, false);
  }
  // The flag is set through a free function, outside the fixture's own members. If it stayed set,
  // the key would do nothing in the tests that follow.
  ~DataCollectionKeyTest() override { SetReferenceStationFlag(false); }

  // Key 9 on the page, answering what shows with the keys.
  void PressLogKey(std::vector<Input> answers = {}) {
    // The key must come first. The answers are then fed to whatever it opens, also inside a modal
    // box, whose texts are noted only when at least one answer follows the key.
    answers.insert(answers.begin(), gui::kKeyLog);
    Run(answers);
  }
  bool PageOnTop() const { return desktop_->TopWindow() == page_; }

  NavPageScreen* page_;
};

TEST_F(DataCollectionKeyTest, InReferenceStationModeNothingHappens) {
  ASSERT_TRUE(TutorialJob());
  SetReferenceStationFlag(true);
  // Called directly instead of through the key, so that the return value can be checked. It is
  // nonzero although a job with feature types is open, which would otherwise bring up the New
  // Feature list.
  EXPECT_NE(OpenDataCollection(page_), 0);
  RunLoop();
  EXPECT_TRUE(PageOnTop());
}

TEST_F(DataCollectionKeyTest, WithoutAJobTheWelcomeScreenOpens) {
  PressLogKey();
  auto* welcome = TopAs<WelcomeScreen>();
  ASSERT_NE(welcome, nullptr);
  EXPECT_STREQ(welcome->Caption()->Text(), "Welcome");
  Run({gui::kKeyEsc});
  EXPECT_TRUE(PageOnTop());
}

TEST_F(DataCollectionKeyTest, AJobWithFeatureTypesOpensTheNewFeatureList) {
  ASSERT_TRUE(TutorialJob());
  PressLogKey();
  auto* list = TopAs<NewFeatureScreen>();
  ASSERT_NE(list, nullptr);
  // No feature is open in the job, so the list is not a nested one.
  EXPECT_FALSE(list->IsNested());
}

TEST_F(DataCollectionKeyTest, AnOpenFeatureOpensItsLoggingScreen) {
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  ASSERT_TRUE(StartFeature(kRoad, false));
  ASSERT_TRUE(BeginFeatureLogging());
  PressLogKey();
  auto* screen = TopAs<FeatureLoggingScreen>();
  ASSERT_NE(screen, nullptr);
  // The key opens the screen on the feature in progress and does not start a new one.
  EXPECT_EQ(screen->Entry(), GetOpenFeature());
  EXPECT_TRUE(screen->IsEditable());
}

// The job can do nothing more, or is a grid job: the key offers to close it;
// No leaves everything as it was, Yes closes it and opens the Welcome screen.
enum class CloseCase { kNoFeatureTypes, kLoggingStopped, kGridJob };

// Runs the same question once for each CloseCase. The page and PressLogKey come from the base, and
// WithParamInterface adds GetParam, by which SetUpJob chooses the job to build.
class CloseJobQuestionTest : public DataCollectionKeyTest, public ::testing::WithParamInterface<CloseCase> {
 protected:
  // Returns whether the job is open, so that the test stops at its ASSERT instead of pressing the
  // key without a job, which would lead to the Welcome screen.
  bool SetUpJob() {
    switch (GetParam()) {
      case CloseCase::kNoFeatureTypes: {
        jobwrite::JobFileWriter w;
        w.Header("EMPTY", 0).JobKind(1);
        Put("EMPTY.QVJ", w.Bytes());
        return OpenJob("EMPTY.QVJ");
      }
      case CloseCase::kLoggingStopped: {
        if (!TutorialJob()) return false;
        // The guard is held while the shared job state is written and is released on return,
        // before the key is pressed. The tutorial job has usable types, so loggingStopped alone
        // brings the question.
        JobModelGuard lock;
        GetJobState().loggingStopped = 1;
        return true;
      }
      case CloseCase::kGridJob: {
        jobwrite::JobFileWriter w;
        w.Header("SOIL", 1).JobKind(1);
        // The only type is a grid and the entry below already uses it, so there is no other type
        // left to start.
        w.GridType("Soil dpth", 2, 1, 20.0, 0.0).NumericDefinition("Depth", 0, 50, 0);
        w.Entry(0, 0).Vertex(800000, -4700000);
        Put("SOIL.QVJ", w.Bytes());
        return OpenJob("SOIL.QVJ");
      }
    }
    return false;
  }
};

TEST_P(CloseJobQuestionTest, NoChangesNothingAndYesClosesTheJob) {
  ASSERT_TRUE(SetUpJob());
  // A text of the engine's state taken before the question. Comparing it after No catches changes
  // that IsJobOpen alone would miss.
  const std::string before = InMemory();
  PressLogKey({gui::kKeyEsc});
  EXPECT_TRUE(Showed("Warning|Close Job?")) << TopTexts();
  EXPECT_TRUE(PageOnTop());
  EXPECT_TRUE(IsJobOpen());
  EXPECT_EQ(InMemory(), before);

  // The question starts on No: Left moves to Yes and ENTER takes it. The Welcome screen then
  // follows without another key.
  PressLogKey({gui::kKeyLeft, gui::kKeyEnter});
  EXPECT_FALSE(IsJobOpen());
  EXPECT_NE(TopAs<WelcomeScreen>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseJobQuestionTest,
                         ::testing::Values(CloseCase::kNoFeatureTypes, CloseCase::kLoggingStopped,
                                           CloseCase::kGridJob));

TEST_F(DataCollectionKeyTest, AGridPointGoneToIsResumedAndLoggedWithAFix) {
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  // Two columns by one row make two points. Once the first is finished, exactly one is left for
  // GotoNextGridPoint to choose.
  GridLayout(2, 1);
  ASSERT_TRUE(CreateGridFeatures(kSoilGrid));
  ASSERT_TRUE(FinishFeature(false));
  GotoNextGridPoint();
  FeatureEntry* next = GetJobState().gotoFeature;
  ASSERT_NE(next, nullptr);

  TakeFixAway();
  // ENTER closes the attention box. The refusal keeps the goto target, since the press further
  // down resumes the same point without choosing it again.
  PressLogKey({gui::kKeyEnter});
  EXPECT_TRUE(Showed("Attention|Position fix|not computed!")) << shown_.back();
  EXPECT_TRUE(PageOnTop());
  EXPECT_EQ(GetOpenFeature(), nullptr);

  GiveFix();
  // Read after the refused press, so the increase of one below belongs to the successful resume
  // alone.
  const int visited = GetJobState().gridPointsVisited;
  PressLogKey();
  auto* screen = TopAs<FeatureLoggingScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->Entry(), next);
  EXPECT_EQ(GetOpenFeature(), next);
  EXPECT_TRUE(IsFeatureLoggingActive());
  EXPECT_EQ(GetJobState().gridPointsVisited, visited + 1);
}

TEST_F(DataCollectionKeyTest, ALoggedFeatureGoneToIsReopenedForEditingOrRefusedWhenItsFileCannotBeReopened) {
  ASSERT_TRUE(TutorialJob("WALK"));
  GiveFix();
  ASSERT_TRUE(StartFeature(kStrLight, false));
  ASSERT_TRUE(BeginFeatureLogging());
  LogFix(47.0001, 8.0, 1001.0);
  ASSERT_TRUE(FinishFeature(false));
  // Closing and opening the job again leaves its file closed, as the ASSERT below checks. Only
  // then does editing the feature have to reopen the file, the step that is made to fail.
  CloseJob(true);

  ASSERT_TRUE(OpenJob("WALK.QVJ"));
  ASSERT_FALSE(IsJobFileOpen());
  // The job file is replaced by a folder of its name: it cannot be reopened.
  const std::filesystem::path file = root_.Internal() / "WALK.QVJ";
  // The contents are kept so that the real job file can be put back for the second press.
  const std::string bytes = Get("WALK.QVJ");
  // The file has to go first, as a folder cannot be created under a name that is taken.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  // Sets the target directly to the Str Light entry logged above. It is set only once: the refused
  // press keeps it, and the press after the file is restored uses it again.
  GetJobState().gotoFeature = &Entry(0);
  PressLogKey({gui::kKeyEnter});
  EXPECT_TRUE(Showed("Error|Cannot|update file|WALK.QVJ")) << shown_.back();
  EXPECT_TRUE(PageOnTop());

  std::filesystem::remove(file);
  Put("WALK.QVJ", bytes);
  PressLogKey();
  auto* screen = TopAs<FeatureLoggingScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetOpenFeature(), &Entry(0));
  // A feature reopened this way is both the open one and the edited one.
  EXPECT_EQ(GetJobState().editedFeature, &Entry(0));
  EXPECT_FALSE(IsFeatureLoggingActive()) << "its logging starts with Log";
  EXPECT_STREQ(screen->Button(FeatureLoggingScreen::kOptionsId)->Text(), "Log");
}

}  // namespace
}  // namespace ostrel::testing
