// The fix pipeline: smoothing, odometers, the fix history spacing, the
// current-fix block and the start-up check.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "frame/settings/settings_store.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/base/status_flags.h"
#include "navigation/fix/fix_history_store.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/state/navigation_state.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"
#include "tests/navigation/nav_test_support.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kPi;

// Feeds invented fixes and velocities through ProcessNewFix and reads the results back from global
// state: the current-fix block, trip computer, fix history, status flags and track log. Fix()
// gives the same position each time, so distance here comes from smoothed speed multiplied by the
// time between fixes, not from movement. The first fix after a reset only supplies a starting
// time, which is why tests send one before expecting distance. InitNavigationState(2) starts
// afresh, while 0 checks the stored state and keeps what is sound.
class FixPipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nav_test::ResetNavigationWorld();
    InitNavigationState(2);
    // Cleared last, so that a flag seen in a test was set by that test and not by the resets
    // above.
    StatusFlags().store(0);
  }
  void TearDown() override { InitNavigationState(2); }

  static PositionFix Fix(int16_t week, double seconds, uint32_t mode = 3) {
    PositionFix fix{};
    fix.latitude = 0.9;
    fix.longitude = 0.1;
    fix.week = week;
    fix.secondsOfWeek = seconds;
    fix.fixMode = mode;
    return fix;
  }
  static VelocityRecord Velocity(double north, double east) {
    VelocityRecord v{};
    v.north = north;
    v.east = east;
    return v;
  }
  static void Process(int16_t week, double seconds, double north, double east) {
    ProcessNewFix(Fix(week, seconds), FixHeader{1, 2, 3}, Velocity(north, east));
  }
  static double Total() { return GetCurrentFixBlock().totalOdometer; }
  static double Trip() { return GetCurrentFixBlock().tripOdometer; }
  // Recomputes the XOR over the live block, so a change to a checked field that did not renew the
  // check word shows up here.
  static bool BlockChecksumHolds() {
    return GetCurrentFixBlock().checksum == WordXorChecksum(&GetCurrentFixBlock(), kCurrentFixCheckedHalfwords);
  }
};

TEST_F(FixPipelineTest, FirstFixOnlySetsTheTimeSecondAddsDistance) {
  // There is no earlier time to measure from, so 2 m/s adds nothing yet, but the position already
  // counts as available. One second later the step is 1 s x 2 m/s = 2 m.
  Process(2000, 100.0, 2.0, 0.0);
  EXPECT_EQ(Total(), 0.0);
  EXPECT_NE(StatusFlags().load() & kStatusPositionAvailable, 0u);
  Process(2000, 101.0, 2.0, 0.0);
  EXPECT_DOUBLE_EQ(Total(), 2.0);
  EXPECT_DOUBLE_EQ(Trip(), 2.0);
  EXPECT_DOUBLE_EQ(GetTripComputer().movingTime, 1.0);
  EXPECT_TRUE(BlockChecksumHolds());
  PositionFix fix{};
  FixHeader header{};
  EXPECT_EQ(GetCurrentFix(fix, header), 1);
  EXPECT_EQ(fix.secondsOfWeek, 101.0);
  EXPECT_EQ(header.y, 2.0);
}

// Each new speed moves the average by (new - old) / n, where n is the smoothing count and the
// weight settles at 1/3. From 3.0, a speed of 0 gives 1.5, and then 3.0 gives 1.5 + 1.5 / 3 = 2.0.
TEST_F(FixPipelineTest, SmoothingWeightsAndRestart) {
  Process(2000, 100.0, 0.0, 0.0);
  Process(2000, 101.0, 3.0, 0.0);  // count 1: raw
  EXPECT_FLOAT_EQ(GetTripComputer().smoothedNorth, 3.0f);
  Process(2000, 102.0, 0.0, 0.0);  // weight 1/2
  EXPECT_FLOAT_EQ(GetTripComputer().smoothedNorth, 1.5f);
  Process(2000, 103.0, 3.0, 0.0);  // weight 1/3
  EXPECT_FLOAT_EQ(GetTripComputer().smoothedNorth, 2.0f);
  for (int i = 0; i < 5; ++i) Process(2000, 104.0 + i, 2.0, 0.0);
  // The count was 3 before these five fixes and stops at 6 instead of reaching 8. The average
  // stays at 2.0, so the next fix gives 2 + (5 - 2) / 3 = 3.0; a weight of 1/6 would give 2.5.
  EXPECT_EQ(GetTripComputer().smoothingCount, 6);
  Process(2000, 109.0, 5.0, 0.0);  // steady weight 1/3
  EXPECT_FLOAT_EQ(GetTripComputer().smoothedNorth, 3.0f);
  // A gap this long drops the old average: north falls straight to 0 and the count starts again at
  // 1.
  Process(2000, 121.0, 0.0, 7.0);  // 12 s later: unweighted
  EXPECT_FLOAT_EQ(GetTripComputer().smoothedEast, 7.0f);
  EXPECT_FLOAT_EQ(GetTripComputer().smoothedNorth, 0.0f);
  EXPECT_EQ(GetTripComputer().smoothingCount, 1);
}

TEST_F(FixPipelineTest, LongStepsAreDiscardedExactLimitCounts) {
  Process(2000, 100.0, 2.0, 0.0);
  Process(2000, 1000.0, 2.0, 0.0);  // 900 s at 2 m/s: 1800 m
  // The step exceeds 1609.344 m, so it adds no distance and restarts the smoothing, yet the speed
  // itself still counts towards the maximum.
  EXPECT_EQ(Total(), 0.0);
  EXPECT_EQ(GetTripComputer().smoothingCount, 0);
  EXPECT_FLOAT_EQ(GetTripComputer().maximumSpeed, 2.0f);
  ResetTripComputer();
  InitNavigationState(2);
  Process(2000, 100.0, 0.0, 0.0);
  // The long gap restarts the smoothing, so the raw 2 m/s applies: 804.672 s x 2 = 1609.344 m. A
  // step equal to the limit is accepted; only longer ones are dropped.
  ProcessNewFix(Fix(2000, 100.0 + 804.672), FixHeader{}, Velocity(2.0, 0.0));  // exactly 1609.344 m
  EXPECT_NEAR(Total(), 1609.344, 1e-9);
}

TEST_F(FixPipelineTest, WeekRolloverGivesPositiveStep) {
  Process(2000, 604799.0, 2.0, 0.0);
  // A week has 604800 s, so the step is 604800 + 1 - 604799 = 2 s, or 4 m at 2 m/s. Seconds of
  // week alone would give a large negative step.
  Process(2001, 1.0, 2.0, 0.0);  // 2 s later
  EXPECT_DOUBLE_EQ(Total(), 4.0);
}

TEST_F(FixPipelineTest, TripOdometerResetKeepsTotalAndChecksum) {
  Process(2000, 100.0, 2.0, 0.0);
  Process(2000, 101.0, 2.0, 0.0);
  // Both odometers sit in the block covered by the checksum, so clearing one must renew the check
  // word; otherwise the next start-up check would discard the total as well.
  ResetTripOdometer();
  EXPECT_EQ(Trip(), 0.0);
  EXPECT_DOUBLE_EQ(Total(), 2.0);
  EXPECT_TRUE(BlockChecksumHolds());
  ResetTripComputer();
  EXPECT_EQ(GetTripComputer().distance, 0.0);
  EXPECT_EQ(GetTripComputer().maximumSpeed, 0.0f);
}

TEST_F(FixPipelineTest, HistoryKeepsOneFixPerInterval) {
  for (int t = 0; t <= 3000; ++t) Process(2000, 1000.0 + t, 0.0, 0.0);
  PositionFix newest{}, e1{}, e2{};
  ASSERT_EQ(GetFixHistoryEntry(newest, 0), 1);
  // Entry 0 follows the latest fix, while older entries settle about 601 s apart. Its gap to entry
  // 1 therefore varies from 1 s to about 602 s, depending on when the walk stops.
  EXPECT_EQ(newest.secondsOfWeek, 4000.0);
  ASSERT_EQ(GetFixHistoryEntry(e1, 1), 1);
  ASSERT_EQ(GetFixHistoryEntry(e2, 2), 1);
  const double gap01 = newest.secondsOfWeek - e1.secondsOfWeek;
  EXPECT_GE(gap01, 1.0);
  EXPECT_LE(gap01, 602.0);
  EXPECT_NEAR(e1.secondsOfWeek - e2.secondsOfWeek, 601.0, 1.0);
  EXPECT_TRUE(fix_history::ChecksumHolds());
  EXPECT_EQ(GetFixHistoryEntry(e1, 21), 0);
  EXPECT_EQ(GetFixHistoryEntry(e1, -1), 0);
}

TEST_F(FixPipelineTest, InvalidateAndResetHistory) {
  for (int t = 0; t < 3; ++t) Process(2000, 1000.0 + t, 0.0, 0.0);
  // Invalidating keeps the checksum in step, so one dropped entry does not make the whole history
  // look damaged at start-up.
  EXPECT_EQ(InvalidateFixHistoryEntry(0), 1);
  EXPECT_EQ(InvalidateFixHistoryEntry(21), 0);
  PositionFix e{};
  EXPECT_EQ(GetFixHistoryEntry(e, 0), 0);
  EXPECT_TRUE(fix_history::ChecksumHolds());
  ResetFixHistory();
  EXPECT_TRUE(fix_history::ChecksumHolds());
  EXPECT_EQ(GetFixHistoryEntry(e, 1), 0);
  Process(2000, 2000.0, 0.0, 0.0);
  EXPECT_EQ(GetFixHistoryEntry(e, 0), 1);
  // After a reset, the first fix stored goes into slot 0.
  EXPECT_EQ(GetFixHistory().head, 0);
}

TEST_F(FixPipelineTest, InitialPositionZeroesOdometersAndIsNotTracked) {
  Process(2000, 100.0, 2.0, 0.0);
  Process(2000, 101.0, 2.0, 0.0);
  SetInitialPosition(Fix(2000, 200.0), FixHeader{});
  EXPECT_EQ(Total(), 0.0);
  PositionFix fix{};
  FixHeader header{};
  GetCurrentFixForEdit(fix, header);
  // The position was handed in with mode 3 but is held with mode 0, and the velocity from the
  // earlier fixes can no longer be read.
  EXPECT_EQ(fix.fixMode, 0u);
  VelocityRecord v{};
  EXPECT_EQ(GetVelocity(v), 0);
  track_log::Clear();  // an empty log takes the next tracked fix whatever the track mode
  // Taken after the clear, so the two checks below compare against the empty log.
  const int16_t count = GetTrackLog().count;
  Process(2000, 300.0, 0.0, 0.0);  // first fix after the entered one: no track point
  EXPECT_EQ(GetTrackLog().count, count);
  Process(2000, 301.0, 0.0, 0.0);
  EXPECT_EQ(GetTrackLog().count, count + 1);
}

TEST_F(FixPipelineTest, ModeTwoFixKeepsNo3dFixBit) {
  // The bit is set by hand because the test is about who clears it: a mode 2 fix leaves it
  // standing, and the mode 3 fix removes it.
  StatusFlags().store(kStatusNo3dFix);
  ProcessNewFix(Fix(2000, 1.0, 2), FixHeader{}, Velocity(0, 0));
  EXPECT_NE(StatusFlags().load() & kStatusNo3dFix, 0u);
  ProcessNewFix(Fix(2000, 2.0, 3), FixHeader{}, Velocity(0, 0));
  EXPECT_EQ(StatusFlags().load() & kStatusNo3dFix, 0u);
}

TEST_F(FixPipelineTest, DamagedInputNeverReachesTheOdometers) {
  Process(2000, 100.0, 2.0, 0.0);
  ProcessNewFix(Fix(2000, std::numeric_limits<double>::quiet_NaN()), FixHeader{}, Velocity(2, 0));
  Process(2000, 101.0, std::numeric_limits<double>::infinity(), 0.0);
  EXPECT_EQ(Total(), 0.0);
  Process(2000, 102.0, 1.0, 0.0);
  // The 1 m is 1 m/s over the second since the fix at 101 s. An infinite speed that had entered
  // the average would have kept the total from ever being finite again.
  EXPECT_DOUBLE_EQ(Total(), 1.0);
}

TEST_F(FixPipelineTest, StartUpCheckResetsOnlyDamagedState) {
  Process(2000, 100.0, 2.0, 0.0);
  Process(2000, 101.0, 2.0, 0.0);
  EXPECT_EQ(InitNavigationState(0), 0);
  EXPECT_DOUBLE_EQ(Total(), 2.0);  // a valid block survives
  // The last fix time is not carried over a start, so the time spent switched off cannot count as
  // a step; the next fix only sets the time again.
  EXPECT_EQ(GetTripComputer().lastFixTime, -1.0);
  PositionFix e{};
  EXPECT_EQ(GetFixHistoryEntry(e, 0), 1);
  // Writing the fields directly leaves both check words stale, in the block and in the history.
  // Each part is then reset, and head 20 makes the next stored fix land in slot 0.
  GetCurrentFixBlock().totalOdometer = 5.0;  // damaged
  GetFixHistory().slots[3].height = 1.0f;
  EXPECT_EQ(InitNavigationState(0), 1);
  EXPECT_EQ(Total(), 0.0);
  EXPECT_TRUE(BlockChecksumHolds());
  EXPECT_EQ(GetFixHistoryEntry(e, 0), 0);
  EXPECT_EQ(GetFixHistory().head, 20);
}

// A fix whose position lies outside the valid ranges is no fix: the
// pipeline drops it, and stored (as MEMORY.DAT may bring it, under a sound
// check word, or in the history) it reads as invalid, so the start-up
// status has no position either.
TEST_F(FixPipelineTest, AFixOutsideTheValidRangesIsUnusableWhereverItIsRead) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    double latitude, longitude;
  } cases[] = {{"latitude not a number", nan, 0.1},
               {"longitude -2.4e307 rad", 0.9, -2.4e307},
               {"latitude past the pole", kPi / 2 + 3e-6, 0.1},
               {"longitude past 180 degrees", 0.9, -kPi - 5e-6},
               {"infinite latitude", -std::numeric_limits<double>::infinity(), 0.1}};
  EXPECT_TRUE(IsPositionInRange(kPi / 2, -kPi)) << "the pole and the 180th meridian";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InitNavigationState(2);
    StatusFlags().store(0);
    // A good fix goes in first, so that a dropped one can be told from an accepted one.
    Process(2000, 100.0, 2.0, 0.0);
    PositionFix bad = Fix(2000, 101.0);
    bad.latitude = c.latitude;
    bad.longitude = c.longitude;
    EXPECT_FALSE(IsPositionInRange(c.latitude, c.longitude));
    ProcessNewFix(bad, FixHeader{}, Velocity(2.0, 0.0));
    PositionFix read{};
    FixHeader header{};
    ASSERT_EQ(GetCurrentFix(read, header), 1);
    EXPECT_EQ(read.latitude, 0.9) << "the fix before it stays current";
    // Two of the cases keep latitude 0.9, and for those the time is what proves that the bad fix
    // was dropped.
    EXPECT_EQ(read.secondsOfWeek, 100.0);

    // Stored as MEMORY.DAT holds it: the check word holds, the valid byte is set.
    SetCurrentFix(bad, FixHeader{}, false);
    // SetCurrentFix stores the position without a range check and renews the check word, so the
    // start-up check finds nothing wrong. It is the range check on reading that keeps this fix
    // from being used.
    ASSERT_TRUE(BlockChecksumHolds());
    EXPECT_EQ(InitNavigationState(0), 0);
    EXPECT_EQ(GetCurrentFix(read, header), 0);
    EXPECT_EQ(read.valid, 0) << "the copy says so too";
    InitStatusFlags();
    // The good fix had set this bit, so InitStatusFlags must work it out anew from the unusable
    // stored fix.
    EXPECT_EQ(StatusFlags().load() & kStatusPositionAvailable, 0u);

    // Store also takes the position as it is, so the history needs its own range check when an
    // entry is read.
    fix_history::Store(bad, 1);
    EXPECT_EQ(GetFixHistoryEntry(read, 0), 0);
    EXPECT_EQ(read.valid, 0);
  }
}

}  // namespace
}  // namespace ostrel
