// Whatever the engine does, the job file replays into the model it keeps in
// memory: random sequences of engine operations (the ones the screens
// offer in each state) and fixes, checked by loading the written file
// whenever no feature is open, across reopenings of the job.
#include <gtest/gtest.h>

#include <random>

#include "gis/job/job_grid.h"
#include "tests/gis/job_engine_fixture.h"

namespace ostrel::testing {
namespace {

// Drives the engine with random but repeatable operations and compares the model loaded from the
// file with the one in memory. The test body calls Operate in a loop; Operate looks at the current
// state and carries out a drawn operation only if its conditions hold. Positions come from Step,
// which Fixes runs on a thread of its own. All choices draw from one generator seeded by the test
// parameter, so an added or removed draw changes everything that follows for that seed.
class JobReplayTest : public JobEngineTest, public ::testing::WithParamInterface<uint32_t> {
 protected:
  std::mt19937 random_{GetParam()};
  double latitude_ = 45.0, longitude_ = 7.0, seconds_ = 1000.0;

  // Gives 0 to n - 1, so n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  void Step() {
    // Moves by -10 to 10 steps of 0.00003 degrees, possibly by none, while the time always
    // advances by a second.
    latitude_ += (Pick(21) - 10) * 0.00003;
    longitude_ += (Pick(21) - 10) * 0.00003;
    seconds_ += 1.0;
    SetFix(latitude_, longitude_, seconds_);
  }

  void Fixes(int n) {
    std::thread receiver([&] {
      for (int i = 0; i < n; ++i) {
        Step();
        LogFixToJob();
      }
    });
    // Joined at once, so the generator and the position are never used by two threads together.
    receiver.join();
  }

  void StartSomething() {
    bool open = GetOpenFeature() != nullptr;
    if (open && !CanStartNestedFeature()) return;
    if (open && IsAnyFeatureLogging() && Pick(2) == 0) CloseFeatureTiming();
    if (!StartFeature(Pick(3), open)) return;
    // One feature in four stays open without logging, which leaves work for case 6 of Operate.
    if (Pick(4) != 0) BeginFeatureLogging();
  }

  void Operate() {
    const bool open = GetOpenFeature() != nullptr;
    const int entries = GetJobDocument().entries.Count();
    switch (Pick(12)) {
      case 0:
      case 1: StartSomething(); break;
      case 2:
      case 3:
      case 4: Fixes(1 + Pick(4)); break;
      case 5: if (open) CloseFeatureTiming(); break;
      case 6: if (open && !IsFeatureLoggingActive()) BeginFeatureLogging(); break;
      case 7:
        if (open) {
          // Must be noted before FinishFeature, while the feature is still the open one.
          GetJobState().lastDoneFeature = GetOpenFeature();
          FinishFeature(false);
        }
        break;
      case 8: if (open && IsNewFeatureOpen()) DeleteLastFeature(); break;
      case 9: if (CanRepeatFeature() && Pick(2) == 0) RepeatLastFeature(); break;
      case 10:
        // The count is tested before Pick(entries), which cannot draw from an empty range. After a
        // successful resume, logging starts in half the cases.
        if (!open && entries > 0 && ResumeFeature(&GetJobDocument().entries[size_t(Pick(entries))]) && Pick(2)) {
          BeginFeatureLogging();
        }
        break;
      case 11:
        if (Pick(4) == 0) {
          CloseJob(true);
          ASSERT_TRUE(OpenJob("REPLAY.QVJ"));
          ASSERT_TRUE(ReopenJobFile());
        } else if (Pick(8) == 0 && open && IsFeatureLoggingActive()) {
          Fixes(1000 + Pick(200));  // a long line continues in further parts
        } else if (entries == 0 && !open) {
          auto& grid = static_cast<GridFeatureTypeRecord&>(*GetJobDocument().featureTypes[kGridType]);
          grid.columns = uint16_t(1 + Pick(3));
          grid.rows = uint16_t(1 + Pick(3));
          CreateGridFeatures(kGridType);
        }
        break;
    }
  }
};

TEST_P(JobReplayTest, TheFileReplaysIntoTheModelInMemory) {
  ASSERT_TRUE(NewJob("REPLAY"));
  Step();
  int checks = 0;
  for (int op = 0; op < 160; ++op) {
    Operate();
    ASSERT_FALSE(IsLoggingStopped());
    if (GetOpenFeature() == nullptr && GetJobState().level == 0) {
      ASSERT_EQ(Reloaded(), InMemory()) << "after operation " << op;
      ++checks;
    }
  }
  CloseJob(false);  // finishes what is open
  EXPECT_EQ(Reloaded(), InMemory());
  // Makes sure that the loop itself compared at least once, and not just the final check after
  // closing.
  EXPECT_GT(checks, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, JobReplayTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
}  // namespace ostrel::testing
