/*
 * Checks the texts of the navigation data fields, from stored state through to the finished
 * characters with their unit glyph. The fixture resets the world, fixes the units and sets the
 * clock; Drive then feeds two fixes through the pipeline and Guide stores a destination and a
 * hand-made solution. Field formats one kind from that shared state, so settings and solutions
 * must be written before it is called. Later tests call single formatters directly for turns,
 * speeds, local time, position error and averaging, and the last one covers the stopwatch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/settings/settings_store.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/track/fix_pipeline.h"
#include "frame/base/status_flags.h"
#include "navigation/fix/averaging_start_time.h"
#include "frame/base/gps_time.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/format/nav_field_format.h"
#include "navigation/format/unit_format_tables.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/win/device_clock.h"
#include "tests/navigation/nav_test_support.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kEarthRadius;
using testing::kPi;
// Latitude and longitude are in radians, so a northward shift in metres becomes metres /
// kEarthRadius.
constexpr double kLat = 0.8;
constexpr double kLon = 0.1;
constexpr int kDestinationSlot = 999;
constexpr float kHalfPi = float(kPi / 2);

// Appends the unit glyph as one raw byte, since the formatters end a value with a single character
// code.
std::string G(const std::string& text, char code) { return text + std::string(1, code); }

// The buffer starts as "keep", which tells a kind that writes nothing (17, 25, -1) from one that
// writes an empty text (18).
std::string Field(int32_t kind) {
  char text[kFieldTextSize] = "keep";
  FormatNavField(kind, text);
  return text;
}

class NavFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first because the settings and the clock written below must outlast it.
    nav_test::ResetNavigationWorld();
    InitNavigationState(2);
    ClearGoto();
    ResetNavSolution();
    WaypointStore::Delete(kDestinationSlot);
    WriteSetting(setting::DistanceUnits, int32_t{2});
    WriteSetting(setting::SpeedUnits, int32_t{2});
    WriteSetting(setting::ElevationUnits, int32_t{0});
    WriteSetting(setting::TimeFormat, int32_t{0});
    // 2024-12-13 10:20:30 UTC on the GPS clock (18 leap seconds).
    CalendarToGpsTime(2024, 12, 13, 10, 20, 48.0, week_, now_);
    nav_test::SetClock(week_, now_);
  }
  void TearDown() override { ClearGoto(); }

  // Builds a valid fix in the fixture's week with an ellipsoid height of 100 m and a position
  // error of 5 m. The caller chooses the second, so the fix's age against the clock at now_ is
  // under the test's control.
  PositionFix FixAt(double lat, double seconds) const {
    PositionFix fix{};
    fix.latitude = lat;
    fix.longitude = kLon;
    fix.secondsOfWeek = seconds;
    fix.week = week_;
    fix.height = 100.0f;
    fix.positionError = 5;
    fix.fixMode = 3;
    fix.valid = 1;
    return fix;
  }

  // Two fixes 10 s apart moving 100 m north at 10 m/s; the velocity record
  // says 5 m/s east-bound for the speed and heading fields.
  void Drive() {
    VelocityRecord v{};
    // The north component matches the 100 m covered in 10 s, while speed and course differ on
    // purpose. A field reading the record shows 18.0 km/h and 090, and one working from the
    // distance covered shows 36.0 km/h, so a mixed-up source is noticed.
    v.north = 10.0;
    v.speed = v.speedCopy = 5.0f;
    v.course = v.courseCopy = kHalfPi;
    v.valid = 1;
    // The older fix must go in first: the trip fields need the step between the two, 0.1 km in 10
    // s. The newer one is 2 s old by the clock.
    ProcessNewFix(FixAt(kLat - 100.0 / kEarthRadius, now_ - 12), FixHeader{}, v);
    ProcessNewFix(FixAt(kLat, now_ - 2), FixHeader{}, v);
  }

  // A Goto-like leg from 1 km south to 1 km north of the fix.
  void Guide() {
    WaypointRecord w{};
    std::memcpy(w.name, "DEST", 4);
    w.latitude = kLat + 1000.0 / kEarthRadius;
    w.longitude = kLon;
    w.status = kWaypointInUse;
    // A failed ASSERT here leaves only Guide, not the calling test, which would then go on without
    // a destination.
    ASSERT_EQ(WaypointStore::Put(w, kDestinationSlot), 1);
    ASSERT_EQ(StartGoto(kDestinationSlot), 1);
    // Written after StartGoto so that the fields show these round figures: 3 m/s closing speed
    // becomes 10.8 km/h and 2500 m off the leg becomes 2.50 km.
    NavSolution s{};
    s.fixWeek = week_;
    s.startLatitude = kLat - 1000.0 / kEarthRadius;
    s.startLongitude = kLon;
    s.destinationLatitude = w.latitude;
    s.destinationLongitude = kLon;
    s.distance = 1000.0f;
    s.bearing = 0.0f;
    s.crossTrackError = 2500.0f;
    s.closingSpeed = 3.0f;
    // The fix time plus 125 s is 10:22:33 UTC once the 18 leap seconds are taken off, hence the
    // arrival text 10:22.
    s.eta = static_cast<float>(now_ - 2 + 125);
    s.ete = 125.0f;
    SetNavSolution(s);
  }

  int16_t week_ = 0;
  double now_ = 0;
};

struct KindCase {
  int32_t kind;
  std::string text;
};

// With no fix and no solution, most kinds show dashes in the width of their value and still carry
// the unit. The trip kinds show zeros instead, and kinds 12 and 13 show a real time and date
// because they need only the clock, which SetUp has set.
TEST_F(NavFieldTest, EveryKindWithoutValue) {
  const KindCase cases[] = {
      {0, G("- - -", glyph::kDegreesTrue)}, {1, G("- - - -", glyph::kKilometres)},
      {2, G("- - - ", glyph::kKilometresPerHour)}, {3, G("- - -", glyph::kDegreesTrue)},
      {4, G("- - -", glyph::kDegreesTrue)}, {5, G("- - - ", glyph::kKilometresPerHour)},
      {6, G("- - -", glyph::kDegreesTrue)}, {7, "- - : - -"},
      {8, "- - : - -"}, {9, G("- - - -", glyph::kKilometres)},
      {10, G("- - - -", glyph::kTurnDegrees)}, {11, G("     0", glyph::kMetres)},
      {12, "10:20"}, {13, "Dec13"},
      {14, G("- - -", glyph::kMetres)}, {15, G("- - - ", glyph::kKilometresPerHour)},
      {16, G("- - - ", glyph::kKilometresPerHour)}, {17, "keep"},
      {18, ""}, {19, G("0000.0", glyph::kKilometres)},
      {20, G("0000.0", glyph::kKilometres)}, {21, G("0.000", glyph::kKilometres)},
      {22, "00:00:00"}, {23, "00:00"},
      {24, "00:00:00"}, {25, "keep"},
      {-1, "keep"},
  };
  for (const KindCase& c : cases) EXPECT_EQ(Field(c.kind), c.text) << "kind " << c.kind;
}

TEST_F(NavFieldTest, EveryKindWithValue) {
  Drive();
  Guide();
  // The 12-hour format makes the two clock times, kinds 7 and 12, carry the AM glyph; the
  // durations stay without one.
  WriteSetting(setting::TimeFormat, int32_t{1});
  // Kind 10 is the turn from the course of 090 to the bearing of 000, hence L90. Kind 11 is
  // missing here because its value depends on the geoid model and is worked out below.
  const KindCase cases[] = {
      {0, G("000", glyph::kDegreesTrue)},
      {1, G("1.00", glyph::kKilometres)},
      {2, G("18.0", glyph::kKilometresPerHour)},
      {3, G("090", glyph::kDegreesTrue)},
      {4, G("090", glyph::kDegreesTrue)},
      {5, G("10.8", glyph::kKilometresPerHour)},
      {6, G("000", glyph::kDegreesTrue)},
      {7, G("10:22", glyph::kAm)},
      {8, "125s"},
      {9, G("2.50", glyph::kKilometres) + "R"},
      {10, G("L90", glyph::kTurnDegrees)},
      {12, G("10:20", glyph::kAm)},
      {13, "Dec13"},
      {14, G("  5", glyph::kMetres)},
      {15, G("36.0", glyph::kKilometresPerHour)},
      {16, G("36.0", glyph::kKilometresPerHour)},
      {17, "keep"},
      {18, ""},
      {19, G("0000.1", glyph::kKilometres)},
      {20, G("0000.1", glyph::kKilometres)},
      {21, G("0.100", glyph::kKilometres)},
      {22, "00:00:10"},
      {23, "00:00"},
      {24, "00:00:00"},
  };
  for (const KindCase& c : cases) EXPECT_EQ(Field(c.kind), c.text) << "kind " << c.kind;
  // Elevation above the geoid at the fix, in metres and in feet.
  const int metres = static_cast<int>(std::lround(100.0f - GeoidHeight(kLat, kLon)));
  char expected[16];
  std::snprintf(expected, sizeof expected, "%6d", metres);
  EXPECT_EQ(Field(11), G(expected, glyph::kMetres));
  // Makes sure the geoid height matters at this place; if it rounded away, a formatter that
  // printed the raw 100 m would pass too.
  EXPECT_NE(metres, 100);
}

// A fix whose receiver gave no height shows none (not the 0 it holds, which
// the geoid would turn into a height below the ellipsoid), in every unit.
TEST_F(NavFieldTest, AFixWithoutAHeightShowsNone) {
  PositionFix fix = FixAt(kLat, now_ - 2);
  fix.height = 0.0f;
  // The flag, not the zero height, must bring up the dashes, because 0 m is also a height a fix
  // can have.
  fix.noHeight = 1;
  fix.fixMode = 2;
  ProcessNewFix(fix, FixHeader{}, VelocityRecord{});
  EXPECT_EQ(Field(11), G("- - - -", glyph::kMetres));
  WriteSetting(setting::ElevationUnits, int32_t{1});
  EXPECT_EQ(Field(11), G("- - - -", glyph::kFeet));
}

// The same drive as before, whose true heading is 090, now shown against magnetic north.
TEST_F(NavFieldTest, MagneticNorthShiftsHeading) {
  Drive();
  WriteSetting(setting::NorthReference, int32_t{1});
  const std::string heading = Field(3);
  // Three digits and the glyph; the size is asserted first because the index and the substring
  // below rely on it.
  ASSERT_EQ(heading.size(), 4u);
  EXPECT_EQ(heading[3], glyph::kDegreesMagnetic);
  // East variation there: the magnetic heading is smaller than the true one.
  const int degrees = std::stoi(heading.substr(0, 3));
  EXPECT_LT(degrees, 90);
  // Only a range is checked, as the exact variation comes from the magnetic model.
  EXPECT_GT(degrees, 80);
}

// Only the stored waypoint moves between the cases while the solution's distance stays at 1000 m,
// so the expected texts show that the field measures from the fix to the waypoint. Short distances
// use the small unit, 100 m giving 328 ft, and 12000 km is beyond what is shown and gives dashes.
TEST_F(NavFieldTest, DestinationDistanceBySize) {
  Drive();
  Guide();
  struct Case {
    int32_t units;
    double metresNorth;
    std::string text;
  };
  const Case cases[] = {
      {2, 50, G("50", glyph::kMetres)},           {2, 5, G("5", glyph::kMetres)},
      {1, 100, G("328", glyph::kFeet)},           {2, 150000, G("150", glyph::kKilometres)},
      {2, 1.2e7, G("- - -", glyph::kKilometres)}, {0, 1852 * 20.0, G("20.0", glyph::kNauticalMiles)},
  };
  for (const Case& c : cases) {
    WriteSetting(setting::DistanceUnits, c.units);
    WaypointRecord w{};
    // Reads the record back and changes only its latitude, so the name and the in-use status from
    // Guide stay.
    ASSERT_EQ(WaypointStore::Get(w, kDestinationSlot), 1);
    w.latitude = kLat + c.metresNorth / kEarthRadius;
    ASSERT_EQ(WaypointStore::Put(w, kDestinationSlot), 1);
    EXPECT_EQ(Field(kNavFieldDistance), c.text) << c.units << " " << c.metresNorth;
  }
}

// Short times are shown in seconds and longer ones as hours and minutes with the seconds dropped:
// 299 gives 299s, 301 gives 00:05 and 3661 gives 01:01. At 360000 s, which is 100 hours, two hour
// digits no longer suffice and the text is 000s.
TEST_F(NavFieldTest, EteTexts) {
  const std::pair<float, const char*> cases[] = {
      {125, "125s"}, {301, "00:05"}, {3661, "01:01"}, {360000, "000s"}, {299, "299s"}};
  for (auto [ete, text] : cases) {
    NavSolution s{};
    s.ete = ete;
    SetNavSolution(s);
    EXPECT_EQ(Field(kNavFieldEte), text) << ete;
  }
}

TEST_F(NavFieldTest, CrossTrackPerUnitAndSide) {
  Drive();
  Guide();
  struct Case {
    int32_t units;
    float xte;
    uint8_t left;
    std::string text;
  };
  // The unit row picks both the big and the small unit: 20 m is 66 ft in the mile row, and 200 m
  // is 219 yards in the nautical row. 500 km is held at 99.9, and the side letter follows the
  // glyph.
  const Case cases[] = {
      {2, 2500, 0, G("2.50", glyph::kKilometres) + "R"},
      {2, 20, 1, G("  20", glyph::kMetres) + "L"},
      {2, 50000, 0, G("50.0", glyph::kKilometres) + "R"},
      {2, 500000, 0, G("99.9", glyph::kKilometres) + "R"},
      {1, 2500, 0, G("1.55", glyph::kMiles) + "R"},
      {1, 20, 0, G("  66", glyph::kFeet) + "R"},
      {0, 200, 0, G(" 219", glyph::kYards) + "R"},
  };
  for (const Case& c : cases) {
    WriteSetting(setting::DistanceUnits, c.units);
    NavSolution s{};
    // Starts from Guide's solution, so that the rest of it stays in place and only the offset and
    // its side vary.
    GetNavSolution(s);
    s.crossTrackError = c.xte;
    s.leftOfLeg = c.left;
    SetNavSolution(s);
    EXPECT_EQ(Field(kNavFieldXte), c.text) << c.units << " " << c.xte;
  }
}

TEST_F(NavFieldTest, MovingTimeShownClampedButRecordKept) {
  VelocityRecord v{};
  // Even 1 mm/s has to count as moving here, or the time between the two fixes would not be added.
  v.north = 0.001;
  v.valid = 1;
  ProcessNewFix(FixAt(kLat, 1000.0), FixHeader{}, v);
  // 400000 s after the first fix is 111:06:40, more than the 99:59:59 the field can show.
  ProcessNewFix(FixAt(kLat, 401000.0), FixHeader{}, v);
  ASSERT_DOUBLE_EQ(GetTripComputer().movingTime, 400000.0);
  EXPECT_EQ(Field(kNavFieldMovingTime), "99:59:59");
  // Read again after formatting: the limit applies to the text alone and must not be written back
  // to the trip record.
  EXPECT_DOUBLE_EQ(GetTripComputer().movingTime, 400000.0);
}

TEST(NavFieldTextTest, TurnTexts) {
  nav_test::ResetNavigationWorld();
  const float deg = float(kDeg);
  char text[kFieldTextSize];
  // The turn is the first angle minus the second, brought into the half circle: 10 - 350 = -340
  // becomes 20 to the right. Swapping the two gives L20, and equal angles give a plain 0 without a
  // side letter.
  FormatTurnText(10 * deg, 350 * deg, text, false);
  EXPECT_EQ(std::string(text), G("R20", glyph::kTurnDegrees));
  FormatTurnText(1.0f, 1.0f, text, false);
  EXPECT_EQ(std::string(text), G("0", glyph::kTurnDegrees));
  FormatTurnText(350 * deg, 10 * deg, text, false);
  EXPECT_EQ(std::string(text), G("L20", glyph::kTurnDegrees));
  WriteSetting(setting::BearingUnit, int32_t{1});
  FormatTurnText(0.0f, kHalfPi, text, false);
  // A full circle has 6400 mils, so a quarter turn is 1600.
  EXPECT_EQ(std::string(text), G("L1600", glyph::kTurnMils));
  // The last argument asks for the text without a value, and wins although both angles are usable.
  FormatTurnText(0.0f, 0.0f, text, true);
  EXPECT_EQ(std::string(text), G("- - - -", glyph::kTurnMils));
}

TEST(NavFieldTextTest, SpeedTextsPerUnit) {
  nav_test::ResetNavigationWorld();
  struct Case {
    int32_t units;
    float speed;
    std::string text;
  };
  // 277.8 m/s is 1000.08 km/h, one digit too many, so it gives dashes, as NaN does. Units 1 and 3
  // both give miles per hour.
  const Case cases[] = {
      {2, 277.8f, G("- - - ", glyph::kKilometresPerHour)}, {2, 30.0f, G("108", glyph::kKilometresPerHour)},
      {2, 1.0f, G(" 3.6", glyph::kKilometresPerHour)},     {0, 1852.0f / 3600.0f, G(" 1.0", glyph::kKnots)},
      {1, 10.0f, G("22.4", glyph::kMilesPerHour)},         {3, 10.0f, G("22.4", glyph::kMilesPerHour)},
      {2, std::nanf(""), G("- - - ", glyph::kKilometresPerHour)},
  };
  for (const Case& c : cases) {
    WriteSetting(setting::SpeedUnits, c.units);
    char text[kFieldTextSize];
    FormatSpeedValue(false, c.speed, text);
    EXPECT_EQ(std::string(text), c.text) << c.units << " " << c.speed;
  }
}

TEST(NavFieldTextTest, ParseDecimalFloat) {
  EXPECT_FLOAT_EQ(ParseDecimalFloat("12.5"), 12.5f);
  EXPECT_FLOAT_EQ(ParseDecimalFloat("7"), 7.0f);
  EXPECT_FLOAT_EQ(ParseDecimalFloat(".25"), 0.25f);
  // An empty text and a null pointer both read as 0, so a caller cannot tell them from an entered
  // zero.
  EXPECT_FLOAT_EQ(ParseDecimalFloat(""), 0.0f);
  EXPECT_FLOAT_EQ(ParseDecimalFloat(nullptr), 0.0f);
}

TEST_F(NavFieldTest, LocalTimeNowAppliesLeapSeconds) {
  win::SetHostTimeForTest(1734085230000);  // 2024-12-13 10:20:30 UTC
  // Comes after the host time is set, so that the device clock starts from the test's time.
  win::ResetDeviceClock();
  WriteSetting(setting::TimeFormat, int32_t{2});
  char text[kLocalTimeTextSize];
  FormatLocalTimeNow(text);
  // Taken back before the checks, so a later test does not run on this fixed time.
  win::SetHostTimeForTest(std::nullopt);
  EXPECT_STREQ(text, "10:20:30 U ");
  // The buffer holds two terminated strings, the time at its start and the date at a fixed offset.
  EXPECT_STREQ(text + kLocalTimeDateOffset, "13 DEC 24");
}

TEST_F(NavFieldTest, EpeStatesAndLabel) {
  char text[kFieldTextSize];
  FormatEpeField(text, 3);
  EXPECT_STREQ(text, "Sea");  // "Search - 1st sat" cut to the label width
  Drive();
  FormatEpeField(text, 8);
  // Eight characters hold the label, the padded value and the glyph; with four, only the label is
  // left.
  EXPECT_EQ(std::string(text), G("EPE   5", glyph::kMetres));
  FormatEpeField(text, 4);
  EXPECT_STREQ(text, "EPE");
  // Older than 10 s: nothing without a label.
  nav_test::SetClock(week_, now_ + 20);
  FormatEpeField(text, -1);
  EXPECT_STREQ(text, "");
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

class AveragingFieldTest : public NavFieldTest {
 protected:
  void TearDown() override {
    SetAveragingStartTime(kNotAveraging);
    // Carries out a restart a test may have left requested, so that it does not reach the next
    // test.
    ApplyAveragingRestartRequest();
    NavFieldTest::TearDown();
  }
};

TEST_F(AveragingFieldTest, LabelByCorrectionsAndTime) {
  PositionFix fix = FixAt(kLat, now_);
  char label[kFieldTextSize];
  char time[kAveragingTimeSize];
  // 3725 s is 1 h 2 min 5 s, the 01:02:05 expected below.
  SetAveragingStartTime(static_cast<int32_t>(now_) - 3725);
  FormatAveragingField(fix, label, time);
  EXPECT_STREQ(label, "Averaging");
  EXPECT_STREQ(time, "01:02:05");
  StatusFlags().store(0x0006);
  fix.differential = 1;
  FormatAveragingField(fix, label, time);
  EXPECT_STREQ(label, "DGPS Avg.");
  // The differential mark stays set, so this also shows that the SBAS label takes precedence over
  // the DGPS one.
  fix.sbas = 1;
  FormatAveragingField(fix, label, time);
  EXPECT_STREQ(label, "WAAS Avg.");
}

TEST_F(AveragingFieldTest, MovingAndOutOfRange) {
  const PositionFix fix = FixAt(kLat, now_);
  // Both texts start non-empty, so the empty results prove that the formatter wrote them.
  char label[kFieldTextSize] = "x";
  char time[kAveragingTimeSize] = "x";
  FormatAveragingField(fix, label, time);  // moving
  EXPECT_STREQ(label, "");
  EXPECT_STREQ(time, "");
  EXPECT_FALSE(ApplyAveragingRestartRequest());
  // A start in the future: empty, and the restart is only requested of
  // the receiver-side writer, which applies it.
  SetAveragingStartTime(static_cast<int32_t>(now_) + 100);
  FormatAveragingField(fix, label, time);
  EXPECT_STREQ(label, "");
  // Formatting leaves the start time as it was; it becomes 0 only once the request is applied.
  EXPECT_EQ(GetAveragingStartTime(), static_cast<int32_t>(now_) + 100);
  EXPECT_TRUE(ApplyAveragingRestartRequest());
  EXPECT_EQ(GetAveragingStartTime(), 0);
}

// A stopped watch shows its accumulated time; a running one adds the time since its start, counted
// across the week boundary. Second 50 of this week with a start 100 s before the end of the last
// gives 150 s, or 00:02:30. Negative times show as zero.
TEST_F(NavFieldTest, StopwatchStoppedRunningAcrossTheWeekAndCapped) {
  struct Case {
    double clock;  // seconds of week now
    uint8_t running;
    int16_t weeksBack;
    double startSeconds;
    double accumulated;
    const char* text;
  };
  const Case cases[] = {
      {now_, 0, 0, 0.0, 3725.4, "01:02:05"},            // stopped: accumulated, rounded
      {now_, 1, 0, now_ - 61.0, 0.0, "00:01:01"},       // running since a minute
      {now_, 1, 0, now_ - 10.0, 3600.0, "01:00:10"},    // plus what it had before
      {50.0, 1, 1, double(testing::kSecondsPerWeek) - 100.0, 0.0, "00:02:30"},  // started in the last week
      {now_, 1, 0, now_ - 400000.0, 0.0, "99:59:59"},   // capped
      {now_, 0, 0, 0.0, -5.0, "00:00:00"},
  };
  for (const Case& c : cases) {
    nav_test::SetClock(week_, c.clock);
    SetTripStopwatch(TripStopwatch{c.running, int16_t(week_ - c.weeksBack), c.startSeconds, c.accumulated, 0.0});
    EXPECT_EQ(Field(kNavFieldStopwatch), c.text) << c.startSeconds << " " << c.accumulated;
    if (c.running) {
      // Formatting a running watch also stores the computed time in the trip computer, a side
      // effect this check relies on.
      EXPECT_GT(GetTripComputer().stopwatch.current, 0.0) << "the running value is kept";
    }
  }
  ResetTripComputer();
  EXPECT_EQ(Field(kNavFieldStopwatch), "00:00:00");
  EXPECT_EQ(GetTripComputer().stopwatch.running, 0);
}

}  // namespace
}  // namespace ostrel
