// The position entry screen through the real kit, opened the way the
// region screen opens it: first focus and titles, the entries checked as
// they end, the UTM hemisphere question, and what "Done" applies (clocks,
// the current and initial fix, the map view, the NAD27 rule) and tells.
#include "screens/waypoints/edit/position_entry_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "comm/receiver/state/receiver_decode_state.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/earth/geoid_height.h"
#include "frame/base/status_flags.h"
#include "navigation/format/grid_defaults.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_view_record.h"
#include "navigation/fix/initial_fix_record.h"
#include "frame/time/gps_clock.h"
#include "navigation/almanac/gps_clock_reset.h"
#include "platform/win/device_clock.h"
#include "screens/setup/coord/hemisphere_popup.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "tests/support/maths_constants.h"
#include "tests/support/tool_filter.h"
#include "ui/base/program_messages.h"
#include "ui/region/region_screen.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kDown;
using testing::kEnter;
using testing::Key;
using testing::kRight;
using testing::kSecondsPerWeek;
using testing::kUp;
using testing::Note;
using testing::Step;
using testing::TapNo;
using testing::TapYes;
using testing::Typed;
using testing::operator+;

// 1980-01-06 00:00:00 UTC, the start of GPS week 0, in Unix seconds.
constexpr int64_t kGpsEpochUnix = 315964800;
// GPS time does not follow leap seconds and has been 18 s ahead of UTC since 2017, which covers
// the 2024 dates used here.
constexpr int64_t kLeapSeconds = 18;
// 2024-03-10 12:34:56 UTC.
constexpr int64_t kHostUnix = 1710074096;
constexpr int32_t kTimeFormatUtc = 2;

// Records the program messages that reach it; id 1, so an untargeted
// message with parameter 1 would reach it too.
class NotifyRecorder : public TitledScreen {
 public:
  NotifyRecorder() : TitledScreen("Page", false) { SetId(1); }
  int Message(const gui::GuiMessage& message) override {
    // The parameter tells how the entry ended: 1 when it was applied, 0 when it was left with ESC.
    if (message.type == kMsgPositionDone) done.push_back(message.parameter);
    return TitledScreen::Message(message);
  }
  std::vector<int> done;
};

// Pins everything the shown time depends on, namely the zone, the host's time and the device
// clock, so the tests can expect exact seconds. The destructor puts all three back, as they are
// shared by the whole process.
class PositionEntryTest : public testing::WaypointScreenTest {
 protected:
  PositionEntryTest() {
    const char* zone = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv. An unset TZ is
    // kept apart from an empty one, so that it can be unset again at the end.
    savedZone_ = zone ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "UTC", 1);
    // The C library takes up the changed TZ only when told to, here and again in the destructor.
    tzset();
    win::SetHostTimeForTest(kHostUnix * 1000);
    win::ResetDeviceClock();
    // The region screen reaches the position entry through this opener, so OpenFromRegionScreen
    // depends on it.
    SetPositionEntryOpener(&OpenPositionEntryScreen);
    // Clears every refresh flag, so that a flag found later was raised by the entry under test.
    ClearMapRefresh(~0u);
  }
  ~PositionEntryTest() override {
    win::ResetDeviceClock();
    win::SetHostTimeForTest(std::nullopt);
    if (savedZone_) {
      setenv("TZ", savedZone_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // Opens the entry through the region screen: "Enter Coord", or the first
  // area of the first region with whole degrees.
  PositionEntryScreen* OpenFromRegionScreen(gui::GuiWidget* owner) {
    desktop_->Add(new RegionScreen(owner), true);
    PushKey(gui::kKeyEnter);
    RunLoop();
    return TopAs<PositionEntryScreen>();
  }
  // Adds the screen directly, without the region screen, so that a test can choose the start
  // position and the window to notify.
  PositionEntryScreen* Open(int latDeg, int lonDeg, bool useCurrentFix, gui::GuiWidget* notify) {
    auto* screen = new PositionEntryScreen(latDeg, lonDeg, useCurrentFix, notify);
    desktop_->Add(screen, true);
    return screen;
  }
  static void GpsFromUnix(int64_t unix, int16_t& week, int32_t& seconds) {
    // For kHostUnix this gives 1710074096 - 315964800 + 18 = 1394109314, which is week 2305 and
    // second 45314: Sunday 12:34:56 plus the 18 leap seconds.
    const int64_t gps = unix - kGpsEpochUnix + kLeapSeconds;
    week = int16_t(gps / kSecondsPerWeek);
    seconds = int32_t(gps % kSecondsPerWeek);
  }
  static PositionFix CurrentFix() {
    PositionFix fix{};
    FixHeader header{};
    GetCurrentFix(fix, header);
    return fix;
  }

  std::optional<std::string> savedZone_;
};

TEST_F(PositionEntryTest, DoneAtOnceAppliesTheShownTimeAndPosition) {
  WriteSetting(setting::TimeFormat, kTimeFormatUtc);
  ClearFix();
  // Both bits are set beforehand so that the check after Done proves they were cleared.
  StatusFlags().fetch_or(kStatusGpsTimeKnown | 0x20);
  auto* owner = new NotifyRecorder;
  desktop_->Add(owner, true);
  PositionEntryScreen* screen = OpenFromRegionScreen(owner);
  ASSERT_NE(screen, nullptr) << "\"Enter Coord\" opens the position entry";
  EXPECT_TRUE(Shows("Position"));
  EXPECT_TRUE(Shows("Done"));
  EXPECT_EQ(desktop_->Focus(), screen->ControlWidget(PositionEntryScreen::kLine1)) << "line 1 first";
  // Read now, because Done closes the screen and the pointer must not be used after that.
  const PositionFix shown = screen->EnteredFix();
  // Another view is made current first, so finding the position view selected later shows that
  // Done switched it.
  SetCurrentMapViewRecord(kCursorViewRecord);
  const gui::GuiRect done = screen->ControlWidget(PositionEntryScreen::kDone)->Rect();
  PushTap((done.left + done.right) / 2, (done.top + done.bottom) / 2);
  RunLoop();

  EXPECT_EQ(desktop_->TopWindow(), owner) << "the entry closed";
  EXPECT_EQ(owner->done, std::vector<int>{1});
  int16_t week = 0, expectedWeek = 0;
  int32_t seconds = 0, expectedSeconds = 0;
  GetGpsTime(week, seconds);
  GpsFromUnix(kHostUnix, expectedWeek, expectedSeconds);
  EXPECT_EQ(week, expectedWeek);
  EXPECT_EQ(seconds, expectedSeconds) << "the shown time, to the second, with the leap seconds";
  EXPECT_EQ(win::DeviceClockOffsetMs(), 0) << "the device clock keeps its time";
  EXPECT_EQ(StatusFlags().load() & (kStatusGpsTimeKnown | 0x20), 0u);

  const PositionFix fix = CurrentFix();
  EXPECT_EQ(fix.valid, 1);
  EXPECT_EQ(fix.fixMode, 0u);
  EXPECT_DOUBLE_EQ(fix.latitude, shown.latitude) << "WGS 84 both: the grid's default position";
  EXPECT_DOUBLE_EQ(fix.longitude, shown.longitude);
  // The fix keeps its height above the ellipsoid, so an elevation of 0 m is stored as the geoid
  // height at that place.
  EXPECT_FLOAT_EQ(fix.height, GeoidHeight(fix.latitude, fix.longitude)) << "0 m above the geoid";
  EXPECT_EQ(fix.week, expectedWeek);
  EXPECT_DOUBLE_EQ(fix.secondsOfWeek, expectedSeconds);
  EXPECT_FLOAT_EQ(fix.pdop, 1.0f);
  EXPECT_FLOAT_EQ(fix.hdop, 1.0f);
  EXPECT_FLOAT_EQ(fix.vdop, 1.0f);
  EXPECT_EQ(fix.positionError, 0);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&fix)[60], 100);
  const PositionFix initial = GetInitialFixRecord();
  // A comparison of all bytes, so a field added to PositionFix must reach both records too.
  EXPECT_EQ(std::memcmp(&initial, &fix, sizeof fix), 0) << "the initial fix record is the current fix";
  MapViewRecord selected;
  EXPECT_EQ(GetSelectedViewRecord(selected), kPositionViewRecord) << "the position view";
  // The view record holds degrees and the fix radians, hence the division.
  EXPECT_DOUBLE_EQ(selected.Latitude, fix.latitude / kDeg);
  EXPECT_DOUBLE_EQ(selected.Longitude, fix.longitude / kDeg);
  EXPECT_NE(GetMapRefresh() & kMapRefreshViewRecord, 0u);
}

TEST_F(PositionEntryTest, TypedEntriesSetTheDeviceClockAndTheFix) {
  WriteSetting(setting::TimeFormat, kTimeFormatUtc);
  // The elevation is typed in the chosen unit, so metres must be set for 1234 to mean 1234 m.
  WriteSetting(setting::ElevationUnits, int32_t{0});  // metres
  ClearFix();
  PositionEntryScreen* screen = Open(0, 0, true, nullptr);
  // 47 22.500 N, 008 30.000 E (the hemisphere toggled), 1234 m, 10:00, the
  // 12th of the month shown.
  Play(Typed("4722500") + std::vector<Step>{kEnter} + Typed("00830000") + std::vector<Step>{kUp, kEnter});
  EXPECT_TRUE(Shows("Elevation")) << "the title follows the field";
  // Each ENTER ends one field and starts the next, so 1000 lands in the time and 12 in the date
  // with no arrow keys between them.
  Play(std::vector<Step>{kRight} + Typed("01234") + std::vector<Step>{kEnter} + Typed("1000") +
       std::vector<Step>{kEnter} + Typed("12") + std::vector<Step>{kEnter});
  EXPECT_EQ(desktop_->Focus(), screen->ControlWidget(PositionEntryScreen::kDone));
  Play({kEnter});
  EXPECT_TRUE(Windows().empty()) << "applied and closed";

  // 2024-03-12 10:00:00 UTC.
  const int64_t typed = 1710237600;
  int16_t week = 0, expectedWeek = 0;
  int32_t seconds = 0, expectedSeconds = 0;
  GetGpsTime(week, seconds);
  GpsFromUnix(typed, expectedWeek, expectedSeconds);
  EXPECT_EQ(week, expectedWeek);
  EXPECT_EQ(seconds, expectedSeconds);
  // The typed time is 163504 s after the host's (1 day 21:25:04), so the offset must be 163504000
  // ms.
  EXPECT_EQ(win::DeviceClockOffsetMs(), (typed - kHostUnix) * 1000) << "the device clock moved, the host's did not";
  const PositionFix fix = CurrentFix();
  EXPECT_NEAR(fix.latitude, (47 + 22.5 / 60) * kDeg, 1e-12);
  EXPECT_NEAR(fix.longitude, 8.5 * kDeg, 1e-12);
  EXPECT_NEAR(fix.height, 1234.0 + GeoidHeight(fix.latitude, fix.longitude), 1e-3);
}

TEST_F(PositionEntryTest, BadEntriesShowTheirBoxAndStayOnTheField) {
  WriteSetting(setting::ElevationUnits, int32_t{0});
  ClearFix();
  PositionEntryScreen* screen = Open(0, 0, true, nullptr);
  // Line 1 as it stands, 199 degrees on line 2.
  Play(std::vector<Step>{kEnter} + Typed("199") + std::vector<Step>{kEnter, Note("Coordinate"), kEnter});
  EXPECT_TRUE(Noted("Coordinate")) << "\"Invalid$Coordinate\"";
  EXPECT_EQ(desktop_->Focus(), screen->ControlWidget(PositionEntryScreen::kLine1));
  EXPECT_EQ(std::string(static_cast<MaskedEditField*>(screen->ControlWidget(PositionEntryScreen::kLine1))->Text()),
            std::string("00") + kDegreeMark + "00.000N")
      << "the start position again, being edited";
  // Two ENTERs accept both lines as they stand. 99999 is over the limit only when metres are the
  // unit, which is why the test sets it.
  Play(std::vector<Step>{kEnter, kEnter, kRight} + Typed("99999") +
       std::vector<Step>{kEnter, Note("Invalid"), kEnter});
  EXPECT_TRUE(Noted("Invalid")) << "\"Invalid$Elevation\" above 60960 m";
  EXPECT_EQ(desktop_->Focus(), screen->ControlWidget(PositionEntryScreen::kElevation));
  EXPECT_EQ(CurrentFix().valid, 0) << "nothing applied";
}

TEST_F(PositionEntryTest, AnAreaStartsAtTheTimeAndTheArrowsWalkTheTitles) {
  PositionEntryScreen* screen = Open(33, -87, false, nullptr);
  EXPECT_EQ(desktop_->Focus(), screen->ControlWidget(PositionEntryScreen::kTime));
  EXPECT_TRUE(Shows("Time"));
  EXPECT_NEAR(screen->EnteredFix().latitude, 33 * kDeg, 1e-12);
  EXPECT_NEAR(screen->EnteredFix().longitude, -87 * kDeg, 1e-12);
  Play({kEnter, kEnter});  // the time edit ends, then the date's
  EXPECT_EQ(desktop_->Focus(), screen->ControlWidget(PositionEntryScreen::kDone));
  struct Move {
    Step key;
    PositionEntryScreen::Control focus;
    const char* title;
  };
  const Move moves[] = {
      {kUp, PositionEntryScreen::kDate, "Date"},      {kUp, PositionEntryScreen::kTime, "Time"},
      {kUp, PositionEntryScreen::kElevation, "Elevation"}, {kUp, PositionEntryScreen::kLine2, "Position"},
      {kUp, PositionEntryScreen::kLine1, "Position"},  {kUp, PositionEntryScreen::kDone, "Position"},
      {kDown, PositionEntryScreen::kLine1, "Position"},
  };
  for (const Move& s : moves) {
    Play({s.key});
    EXPECT_EQ(desktop_->Focus(), screen->ControlWidget(s.focus)) << s.title;
    EXPECT_TRUE(Shows(s.title)) << s.title;
  }
}

TEST_F(PositionEntryTest, ResetWeekAsksForTheDateAndNoAppliesAnyway) {
  // The device clock in the week a clock reset sets.
  const int64_t resetWeekUnix = kGpsEpochUnix + (int64_t(DefaultGpsWeek()) + 1) * kSecondsPerWeek + 200000;
  // Must be set before the screen opens. 200000 s is more than two days from either end of the
  // week, so the 18 leap seconds cannot carry the time into another one.
  win::SetHostTimeForTest(resetWeekUnix * 1000);
  ClearFix();
  PositionEntryScreen* screen = Open(0, 0, true, nullptr);
  const gui::GuiRect done = screen->ControlWidget(PositionEntryScreen::kDone)->Rect();
  PushTap((done.left + done.right) / 2, (done.top + done.bottom) / 2);
  // The tap is only queued above. Play runs it and then answers the question that it opens.
  Play({TapYes()});
  EXPECT_EQ(desktop_->TopWindow(), screen) << "Yes: back to the time";
  EXPECT_EQ(desktop_->Focus(), screen->ControlWidget(PositionEntryScreen::kTime));
  EXPECT_EQ(CurrentFix().valid, 0) << "nothing applied";
  // The screen stayed open after Yes, so the same rectangle is still good for a second tap.
  PushTap((done.left + done.right) / 2, (done.top + done.bottom) / 2);
  Play({TapNo()});
  EXPECT_TRUE(Windows().empty());
  EXPECT_EQ(CurrentFix().valid, 1) << "No: applied as it stands";
}

TEST_F(PositionEntryTest, WithoutAFixTheGridDefaultIsAppliedWhereItIs) {
  WriteSetting(setting::PrimaryDatum, int16_t{1});  // NAD27 shown and entered
  ClearFix();
  PositionEntryScreen* screen = Open(0, 0, true, nullptr);
  GridDefaultRecord grid{};
  GetGridDefaultPosition(0, 3, grid);
  // Apply is called directly, so no tap on Done is involved and the fix can be compared straight
  // away.
  EXPECT_TRUE(screen->Apply(true));
  // The position is shown in NAD27 but the fix is WGS 84, so it has to come back unshifted. 1e-9
  // rad is about 6 mm on the ground, far too little to hide a datum shift.
  EXPECT_NEAR(CurrentFix().latitude, grid.position.latitude, 1e-9) << "the default position is WGS 84";
  EXPECT_NEAR(CurrentFix().longitude, grid.position.longitude, 1e-9);
}

// With the receiver's time in the GPS clock and local time shown, the
// entered time only tells the local offset (whole hours); clocks stay.
TEST_F(PositionEntryTest, ReceiverTimeKeepsTheClocksAndTheEntryGivesTheLocalOffset) {
  StatusFlags().fetch_or(kStatusGpsTimeKnown);
  PositionEntryScreen* screen = Open(10, 20, false, nullptr);
  // The shown time is 1:15:14 ahead of the GPS clock's UTC time, that is 4514 s, which rounds to
  // one hour or 3600 s.
  EXPECT_TRUE(screen->Apply(true));
  // Shown 12:34:56 (the device clock, TZ=UTC); the GPS clock's UTC time of
  // day is 11:19:42: an hour ahead, to the nearest hour.
  EXPECT_EQ(ReadSetting(setting::LocalTimeOffset), 3600);
  EXPECT_EQ(win::DeviceClockOffsetMs(), 0);
  EXPECT_NE(StatusFlags().load() & kStatusGpsTimeKnown, 0u);
  // The fix is stamped from the GPS clock, not from the entered time.
  EXPECT_EQ(CurrentFix().week, testing::kClockWeek);
  EXPECT_DOUBLE_EQ(CurrentFix().secondsOfWeek, testing::kClockSeconds);
}

TEST_F(PositionEntryTest, NorthAmericaWestSelectsNad27AsTheSecondDatum) {
  struct Case {
    int lat, lon;
    int16_t secondDatum;
  };
  // Only the first case is inside the area: 10 is too far east, -30 is south of it and -176 lies
  // beyond its western edge.
  for (const Case c : {Case{45, -100, 1}, Case{45, 10, 0}, Case{-30, -60, 0}, Case{45, -176, 0}}) {
    // Reset for each case, or the 1 stored by the first would still be there in the next.
    WriteSetting(setting::SecondaryDatum, int16_t{0});
    PositionEntryScreen* screen = Open(c.lat, c.lon, false, nullptr);
    EXPECT_TRUE(screen->Apply(true));
    EXPECT_EQ(ReadSetting(setting::SecondaryDatum), c.secondDatum) << c.lat << " " << c.lon;
    // Calling Apply directly leaves the screen open, so the test removes it and lets the loop run
    // before opening the next one.
    screen->Destroy();
    RunLoop();
  }
}

TEST_F(PositionEntryTest, LeavingTellsTheOwnerAndNobodyElse) {
  auto* owner = new NotifyRecorder;
  desktop_->Add(owner, true);
  Open(0, 0, true, owner);
  Play({kEnter, Key(gui::kKeyEsc)});  // line 1's edit ends, line 2's ESC ends its edit
  Play({Key(gui::kKeyEsc)});          // ESC leaves
  EXPECT_EQ(desktop_->TopWindow(), owner);
  EXPECT_EQ(owner->done, std::vector<int>{0});
  // Emptied so that the second half can show that nothing at all arrives.
  owner->done.clear();
  // Without a window to notify (start-up) nothing is posted, so no widget
  // whose id is the parameter hears it.
  PositionEntryScreen* screen = Open(0, 0, true, nullptr);
  const gui::GuiRect done = screen->ControlWidget(PositionEntryScreen::kDone)->Rect();
  PushTap((done.left + done.right) / 2, (done.top + done.bottom) / 2);
  RunLoop();
  EXPECT_EQ(desktop_->TopWindow(), owner);
  EXPECT_TRUE(owner->done.empty());
}

// GeoConvert's latitude and longitude (radians) of a UTM text.
std::pair<double, double> GeoConvertUtm(const std::string& utm) {
  const std::vector<std::string> out = testing::RunFilter("GeoConvert -p 9", {utm});
  // If the tool does not give exactly one line the values stay NaN, and a comparison with NaN
  // fails instead of passing by chance.
  double lat = NAN, lon = NAN;
  if (out.size() == 1) std::sscanf(out[0].c_str(), "%lf %lf", &lat, &lon);
  return {lat * kDeg, lon * kDeg};
}

TEST_F(PositionEntryTest, UtmAsksTheHemisphereAfterTheSecondLine) {
  WriteSetting(setting::PrimaryGridType, int32_t{1});
  // The current fix lies on 9 E, the middle of UTM zone 32, so the screen starts in the zone that
  // is typed below.
  SetFix(45.0, 9.0, 100.0f, 3, true);
  struct Case {
    Step answer;
    int32_t hemisphere;
  };
  // South chosen with the arrow and ENTER; ESC also stores south.
  for (const Case& c : {Case{kDown, 1}, Case{Key(gui::kKeyEsc), 1}}) {
    // North is stored before each case, so reading 1 afterwards shows that the answer wrote it.
    WriteSetting(setting::UtmHemisphere, int32_t{0});
    PositionEntryScreen* screen = Open(0, 0, true, nullptr);
    // ESC closes the question by itself, while the arrow only moves the choice and needs ENTER to
    // confirm it.
    const std::vector<Step> answer =
        c.answer.key == gui::kKeyEsc ? std::vector<Step>{c.answer} : std::vector<Step>{c.answer, kEnter};
    Play(Typed("32500000") + std::vector<Step>{kEnter} + Typed("4000000") + std::vector<Step>{kEnter, Note("UTM hemi")} +
         answer);
    EXPECT_TRUE(Noted("UTM hemi")) << "the question after line 2";
    EXPECT_EQ(ReadSetting(setting::UtmHemisphere), c.hemisphere);
    // The "s" stands for the southern hemisphere. The same digits in the north would be another
    // place, so this also checks that the answer was used for the position.
    const auto [lat, lon] = GeoConvertUtm("32s 500000 4000000");
    EXPECT_NEAR(screen->EnteredFix().latitude, lat, 1e-9) << "the metre square's centre";
    EXPECT_NEAR(screen->EnteredFix().longitude, lon, 1e-9);
    EXPECT_EQ(desktop_->Focus(), screen->ControlWidget(PositionEntryScreen::kElevation));
    screen->Destroy();
    RunLoop();
  }
}

}  // namespace
}  // namespace ostrel
