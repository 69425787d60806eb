// The observation monitor's update step on its own (nothing in the program
// feeds it): restart, 30-second windows across the week's end, tracked
// satellites and the published result.
#include <gtest/gtest.h>

#include <bit>

#include "frame/settings/settings_store.h"
#include "gis/raw/observation_monitor.h"

namespace ostrel::testing {
namespace {

// The monitor is global state, fed one epoch at a time through UpdateObservationMonitor, which
// returns 1 when an epoch opens a new window and a result is published. Tests then read that
// result with GetObservationResult, while the running count is read from the monitor itself.
class ObservationMonitorTest : public ::testing::Test {
 protected:
  // A restart request alone keeps the last window's values until the next
  // epoch: the monitor starts empty, with no result published, whatever an
  // earlier test left in it.
  ObservationMonitorTest() {
    ResetSettingsToFactory();
    // Each counted epoch adds this interval, 5 seconds, to the minutes, whatever time really lies
    // between the epochs.
    WriteSetting(setting::SurveyRecordInterval, uint8_t(5));
    ResetObservationMonitor();
    // Publishing a null result withdraws the one held for this kind.
    PublishObservationResult(kResultKind, nullptr);
    UpdateObservationMonitor(true, nullptr);
  }
  // The monitor, the published result and the settings outlive the test, so they are put back for
  // whichever test runs next.
  ~ObservationMonitorTest() override {
    ResetObservationMonitor();
    PublishObservationResult(kResultKind, nullptr);
    ResetSettingsToFactory();
  }
  static constexpr int kResultKind = 1;  // the kind the monitor keeps

  // Word 0 marks a measurement epoch, the kind that counts into the minutes.
  static ObservationEpoch Epoch(double time, uint32_t word = 0) {
    ObservationEpoch e{};
    e.time = time;
    e.word = word;
    return e;
  }
  static void Satellite(ObservationEpoch& e, int slot, int32_t id, float signal, uint32_t flags = 1) {
    // The values and the first word are derived from the id, so a result slot can be traced to its
    // satellite: id 5 gives 5000, -10000 and word 5. The 1 after the id marks the entry as
    // present, and flags of 0 make it unusable.
    e.entries[slot] = {id, 1, flags, signal, {1000.0 * id, -2000.0 * id}, {uint32_t(id), 7}};
  }
  // The count is returned as a 32-bit integer that carries the bits of a float, so it must be
  // reinterpreted, not converted.
  static float Minutes() { return std::bit_cast<float>(GetObservationMonitorCount()); }
};

TEST_F(ObservationMonitorTest, ARestartWithoutEpochsLeavesBothValuesAtZero) {
  EXPECT_EQ(UpdateObservationMonitor(true, nullptr), 0);
  ObservationEpoch e = Epoch(100.0);
  EXPECT_EQ(UpdateObservationMonitor(true, &e), 0) << "a restart request takes no epoch";
  EXPECT_EQ(GetObservationMonitorFlag(), 0);
  EXPECT_EQ(GetObservationMonitorCount(), 0u);
}

TEST_F(ObservationMonitorTest, MeasurementEpochsCountIntoMinutesOfTheRecordInterval) {
  for (int i = 0; i < 6; ++i) {
    ObservationEpoch e = Epoch(1000.0 + 5 * i);
    UpdateObservationMonitor(false, &e);
  }
  EXPECT_FLOAT_EQ(Minutes(), 0.5f) << "6 epochs of 5 s";
  // At 1030 the window that began at 1000 is 30 seconds old, so this epoch publishes although its
  // word keeps it out of the count. The published minutes are 0 while the monitor's own count
  // stays at 0.5.
  ObservationEpoch other = Epoch(1030.0, 1);
  EXPECT_EQ(UpdateObservationMonitor(false, &other), 1);
  EXPECT_FLOAT_EQ(Minutes(), 0.5f) << "an epoch of another kind is not counted";
  ObservationResult result{};
  ASSERT_TRUE(GetObservationResult(result));
  EXPECT_EQ(result.minutes, 0.0f) << "nor published with minutes";
  EXPECT_EQ(GetObservationMonitorFlag(), 0);
}

TEST_F(ObservationMonitorTest, WindowsOpenEvery30SecondsAcrossTheWeeksEnd) {
  struct Step {
    double time;
    int published;
  };
  // The first epoch starts the window; the week wraps after 604799.
  const Step steps[] = {{604780.0, 0}, {604799.0, 0}, {9.0, 0}, {10.0, 1}, {39.5, 0}, {40.0, 1}};
  // Second 9 lies 9 + 604800 - 604780 = 29 seconds into the window, and second 10 completes the
  // 30. The next window starts at 10, so 39.5 is still too early and 40 publishes.
  for (const Step& step : steps) {
    ObservationEpoch e = Epoch(step.time);
    EXPECT_EQ(UpdateObservationMonitor(false, &e), step.published) << step.time;
  }
}

TEST_F(ObservationMonitorTest, PublishingUpdatesTrackUsableSatellitesWithStrongSignals) {
  ObservationEpoch first = Epoch(0.0);
  Satellite(first, 0, 5, 40.0f);
  EXPECT_EQ(UpdateObservationMonitor(false, &first), 0) << "only a new window tracks";

  ObservationEpoch e = Epoch(30.0);
  Satellite(e, 0, 5, 40.0f);
  // The limit for a strong signal is 15 inclusive: 14.9 is refused here, while 15.0 is taken
  // below.
  Satellite(e, 1, 9, 14.9f);     // too weak
  Satellite(e, 2, 12, 30.0f, 0);  // not usable
  Satellite(e, 3, 17, 15.0f);
  e.entries[4] = {21, 0, 1, 50.0f, {0, 0}, {0, 0}};  // not present
  ASSERT_EQ(UpdateObservationMonitor(false, &e), 1);
  ObservationResult result{};
  ASSERT_TRUE(GetObservationResult(result));
  // Accepted satellites fill the result slots without gaps, so satellite 17 from entry 3 lands in
  // slot 1.
  ASSERT_EQ(result.tracked, 2);
  // Both epochs so far count, including the first one, which tracked nothing.
  EXPECT_FLOAT_EQ(result.minutes, 2 * 5 / 60.0f);
  EXPECT_EQ(result.slots[0].tracked, 1u);
  EXPECT_EQ(result.slots[0].observations, 1);
  EXPECT_FLOAT_EQ(result.slots[0].signalSum, 40.0f);
  EXPECT_DOUBLE_EQ(result.slots[0].scaled[0], 5000.0 * kObservationScale);
  EXPECT_DOUBLE_EQ(result.slots[0].scaled[1], -10000.0 * kObservationScale);
  EXPECT_EQ(result.slots[0].words[0], 5u);
  EXPECT_EQ(result.slots[1].words[0], 17u);

  // The next window: satellite 5 seen again, 17 seen but not usable.
  ObservationEpoch next = Epoch(60.0);
  Satellite(next, 0, 5, 41.0f);
  // An unusable sighting keeps the satellite's slot and its earlier sums but adds no observation,
  // and its tracked mark goes to 0.
  Satellite(next, 1, 17, 20.0f, 0);
  ASSERT_EQ(UpdateObservationMonitor(false, &next), 1);
  ASSERT_TRUE(GetObservationResult(result));
  EXPECT_EQ(result.slots[0].observations, 2);
  EXPECT_FLOAT_EQ(result.slots[0].signalSum, 81.0f);
  EXPECT_EQ(result.slots[1].tracked, 0u) << "cleared with the window";
  EXPECT_EQ(result.slots[1].observations, 1);
}

TEST_F(ObservationMonitorTest, AtMostTwelveSatellitesAreTracked) {
  ObservationEpoch first = Epoch(0.0);
  UpdateObservationMonitor(false, &first);
  ObservationEpoch a = Epoch(30.0);
  for (int i = 0; i < kMonitoredSatellites; ++i) Satellite(a, i, i + 1, 30.0f);
  UpdateObservationMonitor(false, &a);
  ObservationEpoch b = Epoch(60.0);
  // Ids 20 to 31 find the slots taken. Satellites 1 to 12 keep their places even though none of
  // them is in this epoch.
  for (int i = 0; i < kMonitoredSatellites; ++i) Satellite(b, i, i + 20, 30.0f);
  UpdateObservationMonitor(false, &b);
  ObservationResult result{};
  ASSERT_TRUE(GetObservationResult(result));
  EXPECT_EQ(result.tracked, kMonitoredSatellites);
  for (int i = 0; i < kMonitoredSatellites; ++i) EXPECT_EQ(result.slots[i].words[0], uint32_t(i + 1));
}

TEST_F(ObservationMonitorTest, ARestartForgetsTheTrackedSatellites) {
  ObservationEpoch first = Epoch(0.0);
  UpdateObservationMonitor(false, &first);
  ObservationEpoch a = Epoch(30.0);
  Satellite(a, 0, 3, 30.0f);
  UpdateObservationMonitor(false, &a);
  UpdateObservationMonitor(true, nullptr);
  // Second 500 is far beyond 30 seconds after the last window, so it would publish if the restart
  // had kept the old window start.
  ObservationEpoch b = Epoch(500.0);
  EXPECT_EQ(UpdateObservationMonitor(false, &b), 0) << "the window starts again at the restart";
  EXPECT_FLOAT_EQ(Minutes(), 5 / 60.0f) << "the count starts again";
  ObservationEpoch c = Epoch(530.0);
  // A different id shows that slot 0 was emptied: satellite 4 takes the place that satellite 3
  // held.
  Satellite(c, 0, 4, 30.0f);
  ASSERT_EQ(UpdateObservationMonitor(false, &c), 1);
  ObservationResult result{};
  ASSERT_TRUE(GetObservationResult(result));
  ASSERT_EQ(result.tracked, 1);
  EXPECT_EQ(result.slots[0].words[0], 4u);
}

}  // namespace
}  // namespace ostrel::testing
