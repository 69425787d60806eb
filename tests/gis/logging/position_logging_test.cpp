// The per-fix logging step: which fixes the time and distance intervals log,
// the position record of a logged fix, and settings made safe.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "tests/gis/job_engine_fixture.h"

namespace ostrel::testing {
namespace {

// The fixed site has round coordinates so that expected values can be worked out by hand: 7 E 45 N
// is 700000, -4500000 in the job's vertex units of 0.00001 degree, with latitude negated.
constexpr double kLatitude = 45.0;
constexpr double kLongitude = 7.0;
// Degrees of longitude per metre east along the 45 N parallel of WGS 84, so
// that a step east is that many metres between the fixes' ECEF positions.
const double kDegreesPerMetreEast =
    1.0 / (kDeg * 6378137.0 / std::sqrt(1.0 - 0.00669437999014 * 0.5) * std::cos(kLatitude * kDeg));

// Tests drive the logging step through the live job: settings are written first, Begin opens a job
// and a feature, fixes are fed in, and the outcome is read back from the job's dumped records or
// from the shared job state.
class PositionLoggingTest : public JobEngineTest {
 protected:
  // A feature of the type started at `start` seconds and logging.
  void Begin(int type, double start) {
    // An ASSERT in a helper returns from the helper only, so after a failure here the test body
    // still runs on, without a logging feature.
    ASSERT_TRUE(NewJob());
    ASSERT_TRUE(StartFeature(type, false));
    // The fix must be in place before logging begins, because the line's first vertex is taken
    // from it. That start gives a vertex but no position record, so `start` does not appear in
    // LoggedSeconds.
    SetFix(kLatitude, kLongitude, start);
    ASSERT_TRUE(BeginFeatureLogging());
  }
  // Seconds of week of the position records written so far.
  std::vector<double> LoggedSeconds() {
    std::vector<double> seconds;
    // Records of type 10 are the position records; field 0 holds the week and field 1 the seconds.
    for (const jobwrite::DumpedRecord& r : OfType(Dump(), 10)) seconds.push_back(Real(r, 1));
    return seconds;
  }
};

TEST_F(PositionLoggingTest, TheTimeIntervalLogsWholeMultiplesOfItsSeconds) {
  WriteSetting(setting::LogTimeInterval, int16_t(5));
  Begin(kLineType, 9.0);
  // The fix's seconds are rounded to a whole second and logged when that is a multiple of 5. The
  // record keeps the unrounded time, hence 19.5 and not 20 in the expected list.
  for (double t : {10.0, 12.0, 13.6, 14.4, 15.0, 19.5}) LogFix(kLatitude, kLongitude, t);
  // 13.6 is second 14 and 14.4 second 14; 19.5 rounds to 20.
  EXPECT_EQ(LoggedSeconds(), (std::vector<double>{10.0, 15.0, 19.5}));
  // The counter rises for logged and skipped fixes alike: six fixes were fed in, three were
  // logged.
  EXPECT_EQ(GetJobState().fixCounter, 6);
  EXPECT_EQ(static_cast<LineGeometryRecord&>(*GetOpenFeature()->geometry).vertices.Count(), 4)
      << "the first vertex and one per logged fix";
}

TEST_F(PositionLoggingTest, APointLogsEveryFix) {
  WriteSetting(setting::LogTimeInterval, int16_t(5));
  Begin(kPointType, 9.0);
  // Seconds 12 and 13 are no multiples of the 5-second interval, yet a point logs them. The
  // longitude moves with t, so the last fix lies at 7.00013 degrees, which is 700013 in vertex
  // units.
  for (double t : {10.0, 12.0, 13.0}) LogFix(kLatitude, kLongitude + t * 1e-5, t);
  EXPECT_EQ(LoggedSeconds(), (std::vector<double>{10.0, 12.0, 13.0}));
  EXPECT_EQ(DescribeGeometry(GetOpenFeature()->geometry.get()), "P(700013,-4500000)") << "moved to the last fix";
}

TEST_F(PositionLoggingTest, TheDistanceIntervalLogsTheFirstFixAndThenEachStretch) {
  // Type 1 selects the distance interval; type 0 is the time interval.
  WriteSetting(setting::LogIntervalType, uint8_t(1));
  WriteSetting(setting::LogDistanceInterval, int16_t(10));
  WriteSetting(setting::DistanceUnits, int32_t(2));  // metres
  Begin(kLineType, 100.0);
  // 4.5 m steps east: the first fix is logged; after it d = accumulated +
  // half the last step is 4.5 + 2.25, then 9 + 2.25 >= 10: every second fix.
  const double step = 4.5 * kDegreesPerMetreEast;
  // The first fix passes whatever the interval is, because beginning sets the accumulated distance
  // to DBL_MAX. Logging a fix starts the sum again: 102 reaches only 6.75 m, 103 reaches 11.25 m
  // and is logged, and the same pair of steps repeats up to 107.
  for (int i = 1; i <= 7; ++i) LogFix(kLatitude, kLongitude + i * step, 100.0 + i);
  EXPECT_EQ(LoggedSeconds(), (std::vector<double>{101.0, 103.0, 105.0, 107.0}));
  EXPECT_NEAR(GetJobState().lastStep, 4.5, 1e-6);

  // In feet the same 10 units are 3.05 m: every 4.5 m step is logged.
  CloseJob(true);
  // The setting changes while no job is open. With feet, one step already gives 4.5 + 2.25 = 6.75
  // m, about 22 feet, which is past the 10.
  WriteSetting(setting::DistanceUnits, int32_t(1));
  // Begin makes a new job, so the count below holds only the records of this second run.
  Begin(kLineType, 200.0);
  for (int i = 1; i <= 3; ++i) LogFix(kLatitude, kLongitude + i * step, 200.0 + i);
  EXPECT_EQ(LoggedSeconds().size(), 3u);
}

TEST_F(PositionLoggingTest, NothingIsLoggedWhilePausedStoppedOrWithoutAFix) {
  Begin(kLineType, 1.0);
  // Closing the timing pauses logging but leaves the feature open, so BeginFeatureLogging can
  // resume it below without a new StartFeature.
  CloseFeatureTiming();
  LogFix(kLatitude, kLongitude, 2.0);
  EXPECT_TRUE(LoggedSeconds().empty());
  ASSERT_TRUE(BeginFeatureLogging());
  LogFix(kLatitude, kLongitude, 3.0);
  EXPECT_EQ(LoggedSeconds().size(), 1u);
  InitNavigationState(2);  // no current fix
  // The step is called directly, without handing it a new position, so that it meets the state
  // with no current fix.
  LogOnReceiverThread();
  EXPECT_EQ(LoggedSeconds().size(), 1u);
  CloseJob(true);
  LogFix(kLatitude, kLongitude, 4.0);  // no job open: returns at once
  EXPECT_FALSE(IsJobOpen());
}

TEST_F(PositionLoggingTest, ThePositionRecordCarriesTheFixAndItsQuality) {
  Begin(kPointType, 500.0);
  SetFix(kLatitude, kLongitude, 501.4);
  VelocityRecord velocity{};
  // 1.25 and 0.5 are exact in binary, so the float values can be compared for equality after they
  // are read back as doubles.
  velocity.speed = 1.25f;
  velocity.course = 0.5f;
  StoreVelocity(velocity);
  SetAveragingStartTime(490);
  // The fix, velocity and averaging start are all set before this call, since the record is put
  // together from them at this moment.
  LogOnReceiverThread();
  std::vector<jobwrite::DumpedRecord> positions = OfType(Dump(), 10);
  ASSERT_EQ(positions.size(), 1u);
  const jobwrite::DumpedRecord& p = positions[0];
  PositionFix fix;
  FixHeader header;
  // The current fix is still the one that was logged, so its header supplies the expected
  // coordinates for fields 2 to 4.
  ASSERT_EQ(GetCurrentFix(fix, header), 1);
  EXPECT_EQ(Int(p, 0), kWeek);
  EXPECT_EQ(Real(p, 1), 501.4);
  EXPECT_EQ(Real(p, 2), header.x);
  EXPECT_EQ(Real(p, 3), header.y);
  EXPECT_EQ(Real(p, 4), header.z);
  EXPECT_EQ(Real(p, 5), 1.25);
  EXPECT_EQ(Real(p, 6), 0.5);
  EXPECT_EQ(Int(p, 7), 11) << "second 501 - 490";
  // This field holds the satellite count with the SBAS and differential flags in its upper bits; a
  // plain 9 means that neither flag is set.
  EXPECT_EQ(Int(p, 8), 9);
  EXPECT_EQ(Int(p, 9), 150) << "PDOP 1.5";
  EXPECT_EQ(Int(p, 10), 1500) << "3 / 1.5 x 0.75 x 1000";
  EXPECT_EQ(Int(p, 11), 2500) << "3 / 1.5 x 1.25 x 1000";
  EXPECT_TRUE(HasFeaturePositionLogged());
}

// A negative difference gets one week of 604800 seconds added: 10 - 604790 = -604780 becomes 20. A
// start at second 5 needs no wrap and gives 5, and kNotAveraging gives 0.
TEST_F(PositionLoggingTest, AveragingSecondsWrapAcrossTheEndOfTheWeek) {
  PositionFix fix{};
  fix.secondsOfWeek = 10.2;
  fix.pdop = 2.0f;
  FixHeader header{};
  EXPECT_EQ(MakePositionRecord(fix, header, nullptr, 604790).averagingSeconds, 20);
  EXPECT_EQ(MakePositionRecord(fix, header, nullptr, 5).averagingSeconds, 5);
  EXPECT_EQ(MakePositionRecord(fix, header, nullptr, kNotAveraging).averagingSeconds, 0);
}

TEST_F(PositionLoggingTest, RecordFieldsSaturateAndABadPdopGivesZeros) {
  struct Case {
    float pdop, hdop, vdop;
    int16_t error;
    uint16_t satellites;
    uint8_t sbas, differential;
    uint16_t pdop100, horizontal, vertical, flags;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // In the row with PDOP 900, 90000 is capped at 65535, the horizontal error is 30000 / 900 x 1000
  // = 33333, the vertical one doubles that and is capped, and 300 satellites keep only their low
  // byte, 44. Flag 0x2000 is SBAS and 0x4000 differential. A PDOP that is zero, negative, NaN or
  // infinite zeroes the three quality fields but keeps the satellite count.
  const Case cases[] = {
      {0.0f, 1.0f, 1.0f, 5, 7, 0, 0, 0, 0, 0, 7},                   // PDOP 0: no division
      {-1.0f, 1.0f, 1.0f, 5, 7, 0, 0, 0, 0, 0, 7},
      {nan, 1.0f, 1.0f, 5, 7, 0, 0, 0, 0, 0, 7},
      {inf, 1.0f, 1.0f, 5, 7, 0, 0, 0, 0, 0, 7},
      {900.0f, 1.0f, 2.0f, 30000, 300, 1, 0, 65535, 33333, 65535, 44 | 0x2000},
      {0.001f, 5.0f, nan, 1000, 12, 0, 1, 0, 65535, 0, 12 | 0x4000},
      {2.0f, 1.0f, 1.0f, -40, 12, 1, 1, 200, 0, 0, 12 | 0x6000},  // a negative error gives 0
  };
  for (const Case& c : cases) {
    PositionFix fix{};
    fix.pdop = c.pdop;
    fix.hdop = c.hdop;
    fix.vdop = c.vdop;
    fix.positionError = c.error;
    fix.satellitesUsed = c.satellites;
    fix.sbas = c.sbas;
    fix.differential = c.differential;
    PositionRecord r = MakePositionRecord(fix, FixHeader{}, nullptr, kNotAveraging);
    EXPECT_EQ(r.pdop100, c.pdop100) << c.pdop;
    EXPECT_EQ(r.horizontalError1000, c.horizontal) << c.pdop;
    EXPECT_EQ(r.verticalError1000, c.vertical) << c.pdop;
    EXPECT_EQ(r.satellitesAndFlags, c.flags) << c.pdop;
  }
}

TEST_F(PositionLoggingTest, IntervalSettingsFromOutsideAreMadeSafe) {
  struct Case {
    uint8_t type;
    int16_t time, distance;
    uint16_t wantType, wantValue;
  };
  // A value below 1 becomes 1, and an unknown type falls back to time, taking its value from the
  // time setting: type 7 with time 3 and distance 50 gives type 0, value 3.
  const Case cases[] = {{0, 0, 10, 0, 1},   {0, -5, 10, 0, 1}, {0, 20, 10, 0, 20}, {1, 5, 0, 1, 1},
                        {1, 5, -3, 1, 1}, {1, 5, 100, 1, 100}, {7, 3, 50, 0, 3},   {255, 3, 50, 0, 3}};
  for (const Case& c : cases) {
    WriteSetting(setting::LogIntervalType, c.type);
    WriteSetting(setting::LogTimeInterval, c.time);
    WriteSetting(setting::LogDistanceInterval, c.distance);
    LogInterval interval = ReadLogInterval();
    EXPECT_EQ(interval.type, c.wantType) << int(c.type);
    EXPECT_EQ(interval.value, c.wantValue) << int(c.type) << " " << c.time << " " << c.distance;
  }
  // Unit indexes outside the known range give the factor 1.0, the same as metres.
  for (int32_t units : {-1, 5, 1000}) {
    WriteSetting(setting::DistanceUnits, units);
    EXPECT_EQ(SmallDistanceUnitsPerMetre(), 1.0) << units;
  }
  WriteSetting(setting::DistanceUnits, int32_t(1));
  EXPECT_NEAR(SmallDistanceUnitsPerMetre(), 3.2808399, 1e-6);

  // A time interval of 0 logs every second rather than dividing by zero.
  WriteSetting(setting::LogIntervalType, uint8_t(0));
  WriteSetting(setting::LogTimeInterval, int16_t(0));
  Begin(kLineType, 1.0);
  LogFix(kLatitude, kLongitude, 2.0);
  LogFix(kLatitude, kLongitude, 3.0);
  EXPECT_EQ(LoggedSeconds().size(), 2u);
}

TEST_F(PositionLoggingTest, TheDistanceOfTheFirstStepAfterBeginningCountsNothing) {
  Begin(kLineType, 1.0);
  EXPECT_EQ(GetJobState().accumulatedDistance, DBL_MAX);
  {
    // The guard covers the direct write to the shared job state. The sum has to leave DBL_MAX
    // first, since adding a few metres to that number would not change it.
    JobModelGuard lock;
    GetJobState().accumulatedDistance = 0.0;
  }
  // There is no earlier position to measure from, so this call only supplies the starting point
  // and the step stays 0.
  AccumulateFixDistance(1000.0, 2000.0, 3000.0);
  EXPECT_EQ(GetJobState().lastStep, 0.0);
  // Offsets of 3 and 4 metres make a step of exactly 5.
  AccumulateFixDistance(1003.0, 2004.0, 3000.0);
  EXPECT_DOUBLE_EQ(GetJobState().lastStep, 5.0);
  EXPECT_DOUBLE_EQ(GetJobState().accumulatedDistance, 5.0);
}

}  // namespace
}  // namespace ostrel::testing
