// The receiver thread logs fix after fix while the GUI thread starts,
// pauses, finishes and deletes features and walks the geometry as the map
// does. The job model lock keeps both consistent: nothing is used after it
// was freed or moved (AddressSanitizer, ThreadSanitizer), and the file
// replays into the model in memory. The assertions hold whatever the
// interleaving.
#include <gtest/gtest.h>

#include <atomic>

#include "tests/gis/job_engine_fixture.h"

namespace ostrel::testing {
namespace {

using JobStressTest = JobEngineTest;

// Every vertex of every entry, as the map drawing walks them.
int64_t WalkGeometry() {
  JobModelGuard lock;
  int64_t sum = 0;
  for (const FeatureEntry& entry : GetJobDocument().entries) {
    const GeometryRecord* geometry = entry.geometry.get();
    if (geometry == nullptr) continue;
    auto walk = [&sum](const GeometryRecord& part) {
      if (part.Kind() == kGeometryPoint) {
        sum += static_cast<const VertexRecord&>(part).x;
      } else if (part.Kind() != kGeometryMultiPart) {
        for (const Vertex& v : static_cast<const LineGeometryRecord&>(part).vertices) sum += v.x - v.y;
      }
    };
    if (geometry->Kind() == kGeometryMultiPart) {
      for (const auto& part : static_cast<const MultiPartGeometry&>(*geometry).parts) walk(*part);
    } else {
      walk(*geometry);
    }
  }
  return sum;
}

TEST_F(JobStressTest, TheReceiverLogsWhileTheScreensChangeTheJob) {
  ASSERT_TRUE(NewJob("STRESS"));
  SetFix(45.0, 7.0, 1000.0);
  std::atomic<bool> done{false};
  std::atomic<int> logged{0};
  std::thread receiver([&] {
    for (int i = 1; !done.load() || i <= 200; ++i) {
      SetFix(45.0 + (i % 97) * 0.00001, 7.0 + i * 0.00001, 1000.0 + i);
      LogFixToJob();
      logged.fetch_add(1);
    }
  });
  int64_t walked = 0;
  for (int round = 0; round < 60; ++round) {
    int type = round % 3;
    ASSERT_TRUE(StartFeature(type, false)) << round;
    ASSERT_TRUE(BeginFeatureLogging());
    walked += WalkGeometry();
    if (type != kPointType && round % 2 == 0) {
      ASSERT_TRUE(StartFeature(kPointType, true));
      ASSERT_TRUE(BeginFeatureLogging());
      walked += WalkGeometry();
      if (round % 4 == 0) DeleteLastFeature();
      else ASSERT_TRUE(FinishFeature(false));
    }
    CloseFeatureTiming();
    walked += WalkGeometry();
    ASSERT_TRUE(BeginFeatureLogging());
    if (round % 5 == 4) DeleteLastFeature();
    else ASSERT_TRUE(FinishFeature(false));
    if (round % 7 == 6) {
      ASSERT_TRUE(ResumeFeature(&GetJobDocument().entries[0]));
      ASSERT_TRUE(BeginFeatureLogging());
      walked += WalkGeometry();
      ASSERT_TRUE(FinishFeature(false));
    }
  }
  done.store(true);
  receiver.join();
  EXPECT_GE(logged.load(), 200);
  EXPECT_NE(walked, 0);
  EXPECT_FALSE(IsLoggingStopped());
  CloseJob(false);
  EXPECT_EQ(Reloaded(), InMemory());
}

}  // namespace
}  // namespace ostrel::testing
