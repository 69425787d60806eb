// The track log through MEMORY.DAT: a ring kept in step by appends (never
// recounted) passes the start-up check after a save and load.
#include <gtest/gtest.h>

#include <cstring>

#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "frame/settings/warm_start.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"
#include "platform/storage/device_root.h"
#include "tests/navigation/guidance_test_support.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using namespace nav_test;

class TrackMemoryDatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage::SetDeviceRoot(root_.Path());
    SetWarmStartMarker(1);
    ResetGuidanceWorld();
  }
  void TearDown() override {
    SetWarmStartMarker(0);
    ResetGuidanceWorld();
  }
  testing::TestRoot root_;
};

TEST_F(TrackMemoryDatTest, WrappedTrackSurvivesARestart) {
  for (int i = 0; i < kTrackPoints + 37; ++i) track_log::Append(MakeFix(NorthOf(0.0, i), 0.0, i), float(i));
  ASSERT_EQ(GetTrackLog().head, 36);
  ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
  const TrackLog saved = GetTrackLog();

  track_log::Clear();
  ASSERT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  InitNavigationState(0);  // keeps a log whose checksum holds
  EXPECT_EQ(std::memcmp(&GetTrackLog(), &saved, sizeof saved), 0);
  EXPECT_EQ(GetTrackLog().count, kTrackPoints);
}

TEST_F(TrackMemoryDatTest, DamagedTrackIsEmptiedAtStartUp) {
  for (int i = 0; i < 10; ++i) track_log::Append(MakeFix(i, 0.0), float(i));
  GetTrackLog().points[3].latitude += 1.0f;  // changed behind the checksum's back
  InitNavigationState(0);
  EXPECT_EQ(GetTrackLog().count, 0);
  EXPECT_EQ(GetTrackLog().head, kEmptyTrackHead);
}

}  // namespace
}  // namespace ostrel
