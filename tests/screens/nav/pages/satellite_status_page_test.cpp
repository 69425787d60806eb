// The satellite status page through the real kit, judged by what it draws:
// sky-plot entries at the points the page's formulas give for an
// azimuth and elevation (worked out here with a sine table of our own),
// bar positions and heights, the fill by ephemeris, the PRN and SBAS
// numbers and the fix mode in our fonts, the power box and battery gauge;
// the SBAS data checks against bounds derived from the SBAS GEO navigation
// message's field widths and scale factors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "comm/receiver/state/satellite_snapshot.h"
#include "comm/receiver/state/sbas_data_table.h"
#include "frame/base/byte_order.h"
#include "frame/language/custom_strings.h"
#include "frame/language/font_roles.h"
#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "frame/base/status_flags.h"
#include "frame/window/main_window.h"
#include "gis/job/job_state.h"
#include "mapview/view/map_view_record.h"
#include "frame/device/map_refresh_flags.h"
#include "navigation/almanac/almanac_store.h"
#include "navigation/almanac/ephemeris_store.h"
#include "navigation/almanac/receiver_channel_table.h"
#include "navigation/track/fix_pipeline.h"
#include "frame/time/gps_clock.h"
#include "platform/gui/core/text_fit_check.h"
#include "platform/storage/device_root.h"
#include "platform/win/power.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/nav/pages/satellite_status_page.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/frame/custom_files_fixture.h"
#include "tests/support/maths_constants.h"
#include "tests/support/shown_text.h"
#include "tests/support/test_root.h"
#include "tests/support/text_number.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using gui::GuiRect;
using testing::kSecondsPerWeek;
using testing::NavScreenTest;
using testing::Radians;

// Feeds satellites, receiver channels, orbit data, clock, status bits and power state into the
// program's stores, opens the real page and reads the result back pixel by pixel. The usual path
// is to fill the working snapshot, publish it, open the page and, after a later change, tick and
// redraw before looking again. The stores are shared by the whole process, so the fixture resets
// them on both sides of a test. The SBAS tests near the end run without a screen: they write raw
// records, read them back through the program's own reader and check their ranges and age.
constexpr int16_t kWeek = 2300;
constexpr int32_t kNow = 302400;
// Centre of the sky plot and radius of its horizon circle, in pixels. The circle therefore spans x
// 44 to 194 and y 16 to 166, and the direction letters are centred on its four extreme points.
constexpr int kSkyX = 119, kSkyY = 91, kHorizon = 75;

// 65536 sin(n degrees), truncated; exact values (sin 30 = 0.5) kept exact.
int32_t SineQ16(int degrees) {
  // The second remainder brings negative angles into 0..359: -30 % 360 stays -30 in C++, and
  // adding 360 makes it 330.
  degrees = ((degrees % 360) + 360) % 360;
  const double v = std::sin(Radians(degrees)) * 65536.0;
  // Truncation goes towards zero, hence ceil for negative values. The 1e-9 catches products a hair
  // short of a whole number: for 30 degrees a 32767.9999999999 would otherwise become 32767
  // instead of 32768.
  return int32_t(v < 0 ? std::ceil(v - 1e-9) : std::floor(v + 1e-9));
}

// Top-left corner of a w x h text centred on the sky point of a satellite.
void SkyPoint(int elevation, int azimuth, int w, int h, int& x, int& y) {
  // The radius shrinks evenly from 75 at elevation 0 to 0 at the zenith. The integer division
  // truncates: elevation 45 gives 45 * 75 / 90 = 37.
  const int r = (90 - elevation) * kHorizon / 90;
  // Azimuth runs clockwise from north, while the sine and cosine below want an angle
  // counter-clockwise from east: 90 (east) becomes 0, and 225 (south-west) becomes -135 and then
  // 225.
  int a = 90 - azimuth;
  if (a < 0) a += 360;
  // The sine of 90 - a serves as the cosine. The shift rounds negative products down, not towards
  // zero, which moves the point by a pixel. For elevation 60 and azimuth 225 the radius is 25 and
  // both products are -46340 * 25, which shift to -18, so the centre is (101, 109).
  x = kSkyX + ((SineQ16(90 - a) * r) >> 16) - w / 2;
  y = kSkyY - ((SineQ16(a) * r) >> 16) - h / 2;
}

// Fixture for the drawn page. Its helpers fill the stores, open and redraw the page and measure
// bars in the finished picture; a test changes only what differs from the constructor's starting
// state.
class SatellitePageTest : public NavScreenTest {
 protected:
  // Starts each test with empty satellite, channel and SBAS stores, almanac health 0 for PRN 1 to
  // 32, the clock at kNow of kWeek, time and position status bits set, external power and no
  // reference station mode. Tests that need other status bits store them afterwards, before
  // opening the page or before a redraw.
  SatellitePageTest() {
    ResetSatelliteSnapshots();
    ResetReceiverChannelTable();
    ClearSbasDataTable();
    int changed = 0;
    EphemerisStore::Validate(1, changed);
    for (int prn = 1; prn <= 32; ++prn) SetAlmanacHealth(prn, 0);
    SetGpsClock(kNow, kWeek);
    StatusFlags().store(kStatusTimeValid | kStatusPositionAvailable);
    OnExternalPower();
    SetReferenceStationFlag(false);
  }
  // Undoes the process-wide state that the tests touch, including the power override and the fix
  // history, so that the next test does not inherit it.
  ~SatellitePageTest() override {
    ResetSatelliteSnapshots();
    ResetReceiverChannelTable();
    ClearSbasDataTable();
    int changed = 0;
    EphemerisStore::Validate(1, changed);
    win::ClearPowerStatusOverride();
    SetReferenceStationFlag(false);
    ResetFixHistory();
  }

  // A default-constructed power status is what the page reports as "Power External".
  static void OnExternalPower() { win::OverridePowerStatus(win::PowerStatus{}); }
  // The battery flag stays at "high" for any percentage, so a change of the gauge's colour between
  // two calls can only come from the percentage.
  static void OnBattery(int percent) {
    win::PowerStatus status;
    status.acLineStatus = win::kAcLineOffline;
    status.batteryFlag = win::kBatteryFlagHigh;
    status.batteryLifePercent = uint8_t(percent);
    win::OverridePowerStatus(status);
  }
  static void SetAlmanacHealth(int prn, uint8_t health) {
    AlmanacRecord record{};
    record.week = kWeek;
    record.health = health;
    AlmanacStore::Put(record, prn);
  }
  // Week and reference time equal the fixture's clock, so the ephemeris has an age of zero when
  // the page looks at it.
  static void HoldEphemeris(int prn) {
    EphemerisRecord record{};
    record.prn = uint8_t(prn);
    record.week = kWeek;
    record.referenceTime = float(kNow);
    record.issue = 1;
    EphemerisStore::Put(record, prn);
  }
  // A GPS satellite in the snapshot, tracked on the channel (1..14) in the
  // state with the signal; channel 0 tracks it nowhere.
  static void AddSatellite(int prn, int elevation, int azimuth, int signal, int channel = 0, int state = 5) {
    // Entries are appended at count, so the order of the calls is the order of the bars. The page
    // sees them only after Publish().
    SatelliteSnapshot& s = WorkingSatelliteSnapshot();
    SnapshotEntry& e = s.entries[s.count++];
    // Clears what an earlier epoch may have left in the slot before the known fields are set.
    e = SnapshotEntry{};
    e.azimuth = int16_t(azimuth);
    e.satellite = uint8_t(prn);
    e.elevation = uint8_t(elevation);
    e.present = 1;
    // The channel table, not the snapshot, carries signal and tracking state. That is how a
    // satellite can be in the sky and yet have no bar.
    if (channel > 0) WriteReceiverChannel(channel, uint32_t(signal) * 64, 0, uint16_t(signal), uint8_t(state), uint8_t(prn));
  }
  // The list keeps channels counted from 0, while WriteReceiverChannel and the callers count from
  // 1, hence the subtraction. The channel itself is not written here; a test does that separately,
  // and may deliberately let it track another satellite than the entry names.
  static void AddSbas(int prn, int elevation, int azimuth, int channel) {
    SbasSatelliteList& list = WorkingSbasSatelliteList();
    list.entries[list.count] = {int16_t(azimuth), uint8_t(elevation), uint8_t(prn)};
    list.channel[list.count] = uint8_t(channel - 1);
    ++list.count;
  }
  static void Publish() { PublishSatelliteSnapshot(); }

  // Page index 0 is the satellite status page. The loop runs before the drawing so that the queued
  // messages of opening are handled first; only then do the pixels mean anything. Callers that use
  // the pointer check it for null.
  SatelliteStatusPage* Open() {
    WriteSetting(setting::NavPageIndex, int32_t{0});
    OpenCurrentNavigationPage();
    RunLoop();
    desktop_->DrawInvalid();
    return TopAs<SatelliteStatusPage>();
  }
  // The tick lets the page take up changed data and mark itself for drawing; the drawing then
  // brings it into the pixels that At() reads.
  void Redraw() {
    Tick();
    desktop_->DrawInvalid();
  }
  gui::GuiColor At(int x, int y) const { return display_.GetPixel(x, y); }
  bool Shows(const GuiRect& area, const char* text, const gui::GuiFont* font) {
    return testing::ShowsTextIn(display_.Surface(), area, text, font);
  }
  // The bar of position k: its height (blue run up from the base) and
  // whether its inside is filled.
  int BarHeight(int k) const {
    // Bars repeat every 16 pixels, so position 2 starts 32 pixels right of the first.
    const int x = SatelliteStatusPage::kFirstBarX + 16 * k;
    int h = 0;
    while (h < 100 && At(x, SatelliteStatusPage::kBarBase - h) == gui::kColorBlue) ++h;
    // The run includes the base row itself, so a bar of height 50 is 51 blue pixels tall. No blue
    // on the base means no bar and gives 0 too.
    return h == 0 ? 0 : h - 1;
  }
  bool BarFilled(int k) const {
    const int x = SatelliteStatusPage::kFirstBarX + 16 * k;
    // Four pixels in from the left edge and two above the base lies inside the outline, where only
    // a filled bar is blue. The result is also false where there is no bar at all, so a test for
    // an outline looks at BarHeight as well.
    return At(x + 4, SatelliteStatusPage::kBarBase - 2) == gui::kColorBlue;
  }
};

TEST_F(SatellitePageTest, SkyPlotCirclesAndCompassLettersCentredOnTheHorizon) {
  Open();
  // This point is just outside the horizon: 75 * 75 + 10 * 10 = 5725, against 75 * 75 = 5625 on
  // the circle.
  EXPECT_EQ(At(kSkyX + 75, kSkyY - 10), gui::kColorWhite);
  // Whole-number points exactly on a circle avoid any doubt about rounding: 45 * 45 + 60 * 60 = 75
  // * 75, and below 12 * 12 + 35 * 35 = 37 * 37. The inner radius is 37 because 45 * 75 / 90
  // truncates.
  EXPECT_EQ(At(kSkyX + 45, kSkyY + 60), gui::kColorBlack) << "the horizon circle (45, 60, 75)";
  EXPECT_EQ(At(kSkyX - 12, kSkyY - 35), gui::kColorBlack) << "the 45 degree circle (12, 35, 37)";
  const gui::GuiFont* font = LargeLabelFont();
  const struct {
    const char* letter;
    int cx, cy;
  } labels[] = {{"N", 119, 16}, {"E", 194, 91}, {"S", 119, 166}, {"W", 44, 91}};
  for (auto [letter, cx, cy] : labels) {
    const int w = display_.TextWidth(letter, font), h = display_.TextHeight(font);
    // The rectangle's right and bottom edges are inclusive, hence the -1: it is exactly the size
    // of the letter.
    EXPECT_TRUE(Shows(GuiRect(cx - w / 2, cy - h / 2, cx - w / 2 + w - 1, cy - h / 2 + h - 1), letter, font))
        << letter;
  }
  const int w = display_.TextWidth("N", font);
  // Row 16 is the top of the horizon circle, whose nearly flat arc would run through the letter's
  // box and leave black at its left edge.
  EXPECT_NE(At(119 - w / 2, 16), gui::kColorBlack) << "the letter's background hides the circle";
}

TEST_F(SatellitePageTest, SatelliteAtItsAzimuthAndElevationInTheSkyPlot) {
  // The three directions lie east, south-west and north-west, so both signs of each offset from
  // the centre occur.
  const struct {
    int prn, elevation, azimuth;
  } cases[] = {{5, 45, 90}, {12, 60, 225}, {21, 10, 330}};
  int channel = 1;
  for (auto c : cases) {
    AddSatellite(c.prn, c.elevation, c.azimuth, 40, channel++);
    HoldEphemeris(c.prn);
  }
  Publish();
  Open();
  const gui::GuiFont* font = DefaultTextFont();
  for (auto c : cases) {
    char prn[3];
    // Numbers below ten are drawn with a leading zero, "05" for 5; two digits and the terminator
    // just fit the buffer.
    std::snprintf(prn, sizeof prn, "%02d", c.prn);
    const int w = display_.TextWidth(prn, font), h = display_.TextHeight(font);
    int x = 0, y = 0;
    SkyPoint(c.elevation, c.azimuth, w, h, x, y);
    // The coloured box reaches two pixels left of the text and one past its right edge. Testing
    // both sides shows that the box fits the text as well as where it starts.
    EXPECT_EQ(At(x - 2, y), gui::kColorBlue) << "the box's corner, usable and heard: " << c.prn;
    EXPECT_EQ(At(x + w, y + h - 2), gui::kColorBlue) << c.prn;
    EXPECT_TRUE(Shows(GuiRect(x, y, x + w - 1, y + h - 1), prn, font)) << c.prn;
  }
}

TEST_F(SatellitePageTest, SatellitesWithoutDirectionOrPlaceGetBarsButNoSkyEntry) {
  // Elevation 0 and azimuth 0 each count as "not known", so neither satellite gets a place in the
  // sky although the other value is good. Signal 43 still gives both a full bar.
  AddSatellite(7, 0, 120, 43, 1);
  AddSatellite(8, 30, 0, 43, 2);
  Publish();
  Open();
  EXPECT_EQ(BarHeight(0), 50);
  EXPECT_EQ(BarHeight(1), 50);
  // Searches the area of the plot for a single blue pixel, since both a box and the number of an
  // unheard satellite would contain some.
  for (int y = 20; y < 170; ++y)
    for (int x = 44; x < 195; ++x) ASSERT_NE(At(x, y), gui::kColorBlue) << x << " " << y;

  // Without the time-set and position bits nothing is placed either.
  ResetSatelliteSnapshots();
  // The reset above emptied the snapshot, so this satellite takes the first bar again.
  AddSatellite(9, 45, 90, 43, 1);
  Publish();
  // Only the time bit is withdrawn and the position bit stays, so one missing condition is enough
  // to keep the satellite out of the sky.
  StatusFlags().store(kStatusPositionAvailable);
  Redraw();
  EXPECT_EQ(BarHeight(0), 50);
  int x = 0, y = 0;
  // For this direction the centre would be (156, 91): radius 37 straight to the east.
  SkyPoint(45, 90, display_.TextWidth("09", DefaultTextFont()), display_.TextHeight(DefaultTextFont()), x, y);
  EXPECT_NE(At(x - 2, y), gui::kColorBlue);
}

TEST_F(SatellitePageTest, BarHeightsFollowTheSignalLevels) {
  // Signals 3 and 4 stand on either side of the lowest step, 42 and 43 on either side of the
  // highest. Levels are 4 pixels each, so 8, 32 and 48 are levels 2, 8 and 12; the top step is 50
  // and stays there however strong the signal.
  const struct {
    int signal, height;
  } cases[] = {{3, 0}, {4, 8}, {13, 32}, {34, 48}, {42, 48}, {43, 50}, {250, 50}};
  int channel = 1;
  // The channel number doubles as the PRN and sets the azimuth, so no two satellites share a place
  // and no azimuth is 0. The increment comes after the call because the comma operator evaluates
  // left to right.
  for (auto c : cases) AddSatellite(channel, 45, 10 * channel, c.signal, channel), ++channel;
  Publish();
  Open();
  for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(BarHeight(int(k)), cases[k].height) << cases[k].signal;
}

TEST_F(SatellitePageTest, BarsSitEverySixteenPixelsFilledByEphemerisWithTheNumberBelow) {
  AddSatellite(3, 40, 40, 43, 1);
  AddSatellite(17, 40, 80, 43, 2);
  AddSatellite(31, 40, 120, 43, 0);  // tracked on no channel: number, no bar
  AddSatellite(30, 40, 160, 43, 3, 4);  // a channel that does not track
  // Only PRN 3 gets an ephemeris, so the two equally high bars of PRN 3 and 17 differ in their
  // fill alone.
  HoldEphemeris(3);
  Publish();
  Open();
  EXPECT_TRUE(BarFilled(0));
  // Together the three points fix the width at ten pixels, x 11 to 20. With a pitch of 16 this
  // leaves a gap of six before the next bar at 27.
  EXPECT_EQ(At(11, 178), gui::kColorBlue);
  EXPECT_EQ(At(11 + 9, 178), gui::kColorBlue);
  EXPECT_NE(At(11 + 10, 200), gui::kColorBlue);
  EXPECT_EQ(BarHeight(1), 50);
  EXPECT_FALSE(BarFilled(1)) << "no ephemeris: an outline";
  EXPECT_EQ(At(27 + 9, 200), gui::kColorBlue);
  EXPECT_EQ(BarHeight(2), 0);
  EXPECT_EQ(BarHeight(3), 0);
  const gui::GuiFont* font = GlobalTextFont();
  const int h = display_.TextHeight(font);
  // The two digits of a number stand one above the other, at rows 230 and 248. All four are
  // expected, since the number does not depend on a bar being there.
  const struct {
    int x;
    const char *tens, *units;
  } numbers[] = {{11, "0", "3"}, {27, "1", "7"}, {43, "3", "1"}, {59, "3", "0"}};
  for (auto n : numbers) {
    EXPECT_TRUE(Shows(GuiRect(n.x, 230, n.x + 15, 230 + h - 1), n.tens, font)) << n.x;
    EXPECT_TRUE(Shows(GuiRect(n.x, 248, n.x + 15, 248 + h - 1), n.units, font)) << n.x;
  }
  // The unheard satellite is blue on white in the sky plot.
  int x = 0, y = 0;
  SkyPoint(40, 120, display_.TextWidth("31", DefaultTextFont()), display_.TextHeight(DefaultTextFont()), x, y);
  // Where a heard satellite has a coloured box, the same pixel beside the text is white here.
  EXPECT_EQ(At(x - 2, y), gui::kColorWhite);
  EXPECT_TRUE(Shows(GuiRect(x, y, x + 40, y + 30), "31", DefaultTextFont()));
}

TEST_F(SatellitePageTest, AtMostTwelveSatellitesAndNoneLeftFromEarlierEpochs) {
  // Channels go up to 14, so the fifteenth satellite is tracked on none. The first twelve all have
  // signal 43 and must show full bars.
  for (int i = 0; i < 15; ++i) AddSatellite(i + 1, 30, 20 * i + 10, 43, i < 14 ? i + 1 : 0);
  Publish();
  Open();
  for (int k = 0; k < 12; ++k) EXPECT_EQ(BarHeight(k), 50) << k;
  EXPECT_EQ(BarHeight(12), 0) << "x = 203 stays empty";

  // The next epoch has two satellites: the entries after them are stale.
  WorkingSatelliteSnapshot().count = 2;
  Publish();
  Redraw();
  EXPECT_EQ(BarHeight(1), 50);
  EXPECT_EQ(BarHeight(2), 0);
}

TEST_F(SatellitePageTest, FixModeByTheNewestFixItsAgeAndPdop) {
  // A 3D fix disappears only when it is both older than 15 seconds and has a PDOP that is too
  // high: 16 with 12.0 shows nothing, while 16 with 9.9 or 15 with 12.0 still shows "3D". A 2D fix
  // is shown even at age 100 and PDOP 20, and reference station mode shows "R" for the very fix
  // that was hidden in the first case.
  const struct {
    uint32_t mode;
    int age;
    float pdop;
    bool reference;
    const char* shown;
  } cases[] = {
      {3, 16, 12.0f, false, nullptr}, {3, 16, 9.9f, false, "3D"}, {3, 15, 12.0f, false, "3D"},
      {2, 100, 20.0f, false, "2D"},   {3, 16, 12.0f, true, "R"},
  };
  StatusFlags().store(kStatusTimeValid | kStatusPositionAvailable | kStatusReceiverPosition | 0x4);
  SatellitePageTest::Open();
  const gui::GuiFont* font = LargeLabelFont();
  const int w = display_.TextWidth("2D", font), h = display_.TextHeight(font);
  // The strip at the right edge of the screen, centred on row 17 and wide enough for the
  // two-character modes.
  const GuiRect corner(234 - w, 17 - h / 2, 239, 17 - h / 2 + h - 1);
  for (auto c : cases) {
    PositionFix fix{};
    fix.week = kWeek;
    fix.secondsOfWeek = kNow - c.age;
    fix.fixMode = c.mode;
    fix.pdop = c.pdop;
    fix.valid = 1;
    FixHistory& history = GetFixHistory();
    // Overwrites the newest slot in place instead of storing a further fix, so each case replaces
    // the one before it and no older fix can take part.
    history.slots[size_t(history.head)] = fix;
    SetReferenceStationFlag(c.reference);
    Redraw();
    const std::string tag = std::to_string(c.mode) + " " + std::to_string(c.age) + " " + std::to_string(c.pdop);
    // Looks for all three texts each time, so a mode left standing from the previous case fails as
    // surely as a missing one.
    for (const char* text : {"2D", "3D", "R"}) {
      const bool expected = c.shown != nullptr && std::string(c.shown) == text;
      EXPECT_EQ(Shows(corner, text, font), expected) << tag << " " << text;
    }
  }
  // The simulator's fixes show no mode.
  StatusFlags().fetch_or(kStatusSimulation);
  SetReferenceStationFlag(false);
  Redraw();
  EXPECT_FALSE(Shows(corner, "2D", font));
}

TEST_F(SatellitePageTest, PowerBoxAndBatteryGauge) {
  SatellitePageTest::Open();
  EXPECT_TRUE(Shows(GuiRect(6, 280, 235, 315), "Power External", DefaultTextFont()));
  EXPECT_EQ(At(200, 292), gui::kColorWhite) << "no gauge on external power";

  OnBattery(9);
  Redraw();
  auto* page = TopAs<SatelliteStatusPage>();
  ASSERT_NE(page, nullptr);
  const int left = page->GaugeLeft();
  // The gauge begins ten pixels after the label but not left of 116, so short translations leave
  // it where it is.
  EXPECT_EQ(left, std::max(display_.TextWidth("Power", DefaultTextFont()) + 10, 116));
  EXPECT_TRUE(Shows(GuiRect(6, 280, left - 1, 315), "Power", DefaultTextFont()));
  // "Power" is also the beginning of "Power External", so finding the short text alone would not
  // prove that the label changed.
  EXPECT_FALSE(Shows(GuiRect(6, 280, 235, 315), "Power External", DefaultTextFont()));
  EXPECT_EQ(At(215, 292), gui::kColorBlack) << "the gauge's right end";
  EXPECT_EQ(At(219, 293), gui::kColorBlack) << "its terminal";
  // Works out the column where the level ends: with the gauge at 116 it is 116 + 9 * 99 / 100 =
  // 124. The checks below stay a pixel or two off that column, so they do not depend on how the
  // page treats the end itself.
  const int red = left + (9 * (215 - left)) / 100;
  EXPECT_EQ(At(left + 1, 292), gui::kColorRed) << "below 10 %";
  EXPECT_EQ(At(red - 1, 292), gui::kColorRed);
  EXPECT_EQ(At(red + 2, 292), gui::kColorWhite);

  // 10 is the first percentage drawn in green; 9 above was still red.
  OnBattery(10);
  Redraw();
  EXPECT_EQ(At(left + 1, 292), gui::kColorGreen) << "from 10.0 %";
  OnBattery(100);
  Redraw();
  EXPECT_EQ(At(213, 292), gui::kColorGreen);
}

// A translation of "Power" wide enough to push the gauge past its right end:
// the gauge starts at 200 at the most and its level never runs backwards.
TEST_F(SatellitePageTest, ALongPowerLabelKeepsTheGaugeOnScreen) {
  testing::TestRoot root;
  // The order matters: the device root must point at the test's folder before the custom strings
  // are loaded, and these must be loaded before the UI messages are built from them.
  storage::SetDeviceRoot(root.Path());
  root.WriteFile("DaVadero/CustomStrings",
                 testing::CustomStringsFile("1.44", "Long", {{142, "Stromversorgung durch Akkumulator"}}));
  LoadCustomStringsFile();
  WriteSetting(setting::UiLanguage, int32_t{kLanguageCustom});
  SetCurrentLanguage(kLanguageCustom);
  LoadUiMessages();
  // Checks the precondition of the test. Unless the label plus its margin passes 215, the gauge
  // would not be pushed beyond its right end and the limit of 200 would not be put to the test.
  ASSERT_GT(display_.TextWidth(GetUiMessage(testing::TextNumber(142)), DefaultTextFont()) + 10, 215) << "wider than the gauge";

  // Looked at on the row under the label, which runs into the gauge.
  OnBattery(100);
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GaugeLeft(), 200);
  EXPECT_EQ(At(200, 301), gui::kColorBlack) << "the gauge's left edge";
  EXPECT_EQ(At(207, 301), gui::kColorGreen) << "the level fills 200..215";
  EXPECT_EQ(At(219, 293), gui::kColorBlack) << "its terminal";
  OnBattery(50);
  Redraw();
  // Half of the 15 pixels is 50 * 15 / 100 = 7, so the level ends at 207: 203 lies inside it and
  // 210 beyond.
  EXPECT_EQ(At(203, 301), gui::kColorGreen) << "half of 200..215";
  EXPECT_EQ(At(210, 301), gui::kColorWhite);

  // Language, strings and messages are shared by the process, so English is put back here. The
  // custom strings go before the messages are rebuilt, or the long label could get into them
  // again.
  WriteSetting(setting::UiLanguage, int32_t{kLanguageEnglish});
  SetCurrentLanguage(kLanguageEnglish);
  ResetCustomStrings();
  LoadUiMessages();
}

TEST_F(SatellitePageTest, SbasSatellitesByTheirNumbersUnderWaasEnabled) {
  AddSatellite(4, 50, 60, 43, 1);
  // Channel 5 tracks 33 and channel 6 tracks 35, which the page shows as 120 and 122. Unlike the
  // GPS satellite in state 4 of an earlier test, these get bars in states 3 and 2.
  WriteReceiverChannel(5, 40 * 64, 0, 40, 3, 33);
  WriteReceiverChannel(6, 20 * 64, 0, 20, 2, 35);
  // The list names the channels in the other order than its entries: each
  // satellite goes where its own entry puts it.
  AddSbas(33, 30, 200, 6);
  AddSbas(35, 20, 100, 5);
  Publish();
  Open();
  EXPECT_EQ(BarHeight(0), 50);
  // Entry 0's channel tracks 35 (signal 20, level 9), entry 1's 33 (signal
  // 40, level 12).
  EXPECT_EQ(BarHeight(1), 36);
  EXPECT_EQ(BarHeight(2), 48);
  EXPECT_FALSE(BarFilled(2)) << "no GEO navigation data";
  const gui::GuiFont* column = GlobalTextFont();
  const int h = display_.TextHeight(column);
  // Bars follow the list's entries but take number and signal from the channel an entry names, so
  // 122 comes first, at 27, and 120 second, at 43. Three digits are stacked 12 pixels apart from
  // row 228, closer than the two of a GPS number.
  for (auto [x, text] : {std::pair{27, "122"}, std::pair{43, "120"}}) {
    for (int i = 0; i < 3; ++i) {
      const char digit[2] = {text[i], '\0'};
      EXPECT_TRUE(Shows(GuiRect(x, 228 + 12 * i, x + 15, 228 + 12 * i + h - 1), digit, column)) << text << " " << i;
    }
  }
  const gui::GuiFont* font = DefaultTextFont();
  {
    const int w = display_.TextWidth("120", font), hh = display_.TextHeight(font);
    int x = 0, y = 0;
    // Radius 50 towards azimuth 200 puts the centre at (101, 138), clear of the letters, so this
    // number stays exactly at its place.
    SkyPoint(30, 200, w, hh, x, y);
    EXPECT_EQ(At(x - 2, y), gui::kColorRed);
    EXPECT_TRUE(Shows(GuiRect(x, y, x + w - 1, y + hh - 1), "120", font));
  }
  // 122's box would cover the "E" on the horizon: the number moves aside,
  // blue on white, and the letter stays whole.
  {
    const int w = display_.TextWidth("122", font), hh = display_.TextHeight(font);
    int x = 0, y = 0;
    // Radius 58 towards azimuth 100 puts the centre at (176, 102), only 18 pixels left of and 11
    // below the centre of the "E".
    SkyPoint(20, 100, w, hh, x, y);
    EXPECT_TRUE(Shows(GuiRect(x, y, x + w - 1, y + hh - 1).Inflated(12), "122", font));
    EXPECT_FALSE(Shows(GuiRect(x, y, x + w - 1, y + hh - 1), "122", font)) << "not where it would cover the E";
    EXPECT_TRUE(Shows(GuiRect(170, 70, 239, 112), "E", LargeLabelFont()));
  }

  // With the setting off, the bars of the SBAS satellites go at the next redraw, without a new
  // snapshot.
  WriteSetting(setting::WaasEnabled, uint8_t{0});
  Redraw();
  EXPECT_EQ(BarHeight(1), 0);
  EXPECT_EQ(BarHeight(2), 0);
  WriteSetting(setting::WaasEnabled, uint8_t{1});
}

// Satellites close together in the sky: the demonstration's sky, where the
// SBAS satellites 120 and 122 stand beside GPS satellites 09 and 06, a GPS
// satellite on another's place and one on the southern horizon by the "S".
// In English, German and Japanese every number shows whole in the sky plot,
// none hides another or a direction letter (the kit's text-fit check sees
// no text overlapped or painted over), and each stays near its place.
TEST_F(SatellitePageTest, NumbersCloseTogetherInTheSkyAllStayReadable) {
  // PRN 9 and 1 differ by one degree of azimuth, which at radius 47 is less than a pixel. PRN 31
  // lands at (119, 164), two pixels above the centre of the "S".
  const struct {
    int prn, elevation, azimuth;
  } gps[] = {{3, 61, 85}, {6, 42, 140}, {9, 33, 201}, {17, 70, 310}, {28, 15, 45},
             {12, 30, 90}, {14, 52, 250}, {19, 24, 330}, {22, 48, 20}, {25, 12, 175},
             {1, 33, 202}, {31, 2, 180}};
  int channel = 1;
  for (auto g : gps) {
    AddSatellite(g.prn, g.elevation, g.azimuth, 40, channel++);
    HoldEphemeris(g.prn);
  }
  // The GPS satellites use channels 1 to 12, which leaves the last two for SBAS.
  WriteReceiverChannel(13, 40 * 64, 0, 40, 3, 33);
  WriteReceiverChannel(14, 38 * 64, 0, 38, 3, 35);
  AddSbas(33, 30, 200, 13);
  AddSbas(35, 25, 120, 14);
  Publish();
  for (const int language : {0, 2, 9}) {
    SCOPED_TRACE("language " + std::to_string(language));
    WriteSetting(setting::UiLanguage, int32_t(language));
    LoadUiMessages();
    // The fonts are chosen before the page opens, since text widths decide where numbers collide
    // and so where they have to move.
    SelectLanguageFonts(language);
    // Collects the overlaps while Open() draws the page; every one found is reported as a failure
    // of its own.
    gui::TextFitRecorder fit;
    gui::SetTextFitSink(&fit);
    SatelliteStatusPage* page = Open();
    ASSERT_NE(page, nullptr);
    gui::SetTextFitSink(nullptr);
    for (const gui::OverlapText& o : fit.overlaps)
      ADD_FAILURE() << "\"" << o.text << "\" " << (o.covered ? "painted over" : "touched by \"" + o.other + "\"");
    const gui::GuiFont* font = DefaultTextFont();
    // Accepts the number anywhere within 42 pixels of its computed box, because crowded numbers
    // may move. That they do not cover each other is the recorder's part of the check.
    const auto near = [&](const char* number, int elevation, int azimuth) {
      const int w = display_.TextWidth(number, font), h = display_.TextHeight(font);
      int x = 0, y = 0;
      SkyPoint(elevation, azimuth, w, h, x, y);
      const GuiRect around = GuiRect(x, y, x + w - 1, y + h - 1).Inflated(42);
      return Shows(around, number, font);
    };
    for (auto g : gps) {
      char prn[3];
      std::snprintf(prn, sizeof prn, "%02d", g.prn);
      EXPECT_TRUE(near(prn, g.elevation, g.azimuth)) << prn;
    }
    EXPECT_TRUE(near("120", 30, 200));
    EXPECT_TRUE(near("122", 25, 120));
    EXPECT_TRUE(Shows(GuiRect(0, 0, 239, 179), GetUiMessage(text::kSouthShort), LargeLabelFont()));
    // Closes the page and lets the loop carry that out, so the next language starts with a newly
    // built page.
    page->Destroy();
    RunLoop();
  }
  WriteSetting(setting::UiLanguage, int32_t{0});
  LoadUiMessages();
  SelectLanguageFonts(0);
}

TEST_F(SatellitePageTest, MenuOpensTheMenuOfTypeOne) {
  Open();
  Key(gui::kKeyMenu);
  auto* menu = TopAs<ContextMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->TypeCode(), 1);
}

TEST_F(SatellitePageTest, FirstFixCentresTheMapOnceInsteadOfARedraw) {
  // Without a position bit the page opens waiting for a first fix, and the plain tick below must
  // leave it waiting.
  StatusFlags().store(kStatusTimeValid);
  SatelliteStatusPage* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->FirstFixPending());
  Tick();
  EXPECT_TRUE(page->FirstFixPending());
  PositionFix fix{};
  // The fix is stored in radians, whereas the view record read back below holds degrees.
  fix.latitude = Radians(47.25);
  fix.longitude = Radians(8.5);
  fix.valid = 1;
  StoreFix(fix);
  // View records, refresh flags and the last key are cleared first, so whatever is found after the
  // tick was put there by the tick.
  ResetMapViewRecords();
  ClearMapRefresh(0xFFFFFFFF);
  SetLastKeyCode(-1);
  // Raised only after the fix is stored, so the tick that notices the bit already finds a position
  // to centre on.
  StatusFlags().fetch_or(kStatusReceiverPosition);
  const uint64_t before = display_.InvalidationCount();
  Tick();
  EXPECT_FALSE(page->FirstFixPending());
  EXPECT_EQ(display_.InvalidationCount(), before) << "the hand-over tick does not redraw";
  // The position's view record is selected with the fix; the map's update
  // cycle rebuilds the view around it.
  MapViewRecord selected{};
  EXPECT_EQ(GetSelectedViewRecord(selected), kPositionViewRecord);
  EXPECT_DOUBLE_EQ(selected.Latitude, 47.25);
  EXPECT_DOUBLE_EQ(selected.Longitude, 8.5);
  EXPECT_NE(GetMapRefresh() & kMapRefreshViewRecord, 0u);
  // The page leaves a Page key behind as the last key; that is the hand-over to the next page.
  EXPECT_EQ(GetLastKeyCode(), gui::kKeyPage);
  // The hand-over happens once: with nothing pending, the next tick redraws as usual.
  Tick();
  EXPECT_GT(display_.InvalidationCount(), before);
}

TEST_F(SatellitePageTest, NoHandOverInReferenceStationMode) {
  StatusFlags().store(kStatusTimeValid);
  SatelliteStatusPage* page = Open();
  // Set after opening, so the page is still waiting when the mode changes. The tick must end the
  // waiting but leave the last key at -1, the value written here to recognise an untouched one.
  SetReferenceStationFlag(true);
  SetLastKeyCode(-1);
  StatusFlags().fetch_or(kStatusReceiverPosition);
  Tick();
  EXPECT_FALSE(page->FirstFixPending());
  EXPECT_EQ(GetLastKeyCode(), -1);
}

// Builds a 128-byte SBAS record as the receiver decoders store it.
struct SbasFields {
  // The defaults make a valid record received at kNow, with t0 at noon of the same day (302400 %
  // 86400 = 43200). A test then changes only the field it is about.
  uint16_t week = kWeek;
  uint32_t seconds = kNow;
  int32_t t0 = kNow % 86400;
  double position[3] = {-3.0e7, 2.9e7, 1.0e5};
  double velocity[3] = {1.5, -2.0, 0.25};
  double acceleration[3] = {0.0001, -0.0002, 0.0003};
  float clockOffset = 1.0e-8f;
  float clockDrift = 1.0e-12f;
};

void WriteSbasRecord(const SbasFields& f, uint8_t* r) {
  // Zeroes the bytes that no field below covers, 6 and 7 and everything after 91, so that records
  // do not differ by chance.
  std::memset(r, 0, kSbasRecordBytes);
  StoreU16Le(r, f.week);
  // The seconds are stored as two 16-bit halves, low half first: 302400 is 0x49D40, which gives
  // 0x9D40 and 4.
  StoreU16Le(r + 2, uint16_t(f.seconds & 0xFFFF));
  StoreU16Le(r + 4, uint16_t(f.seconds >> 16));
  StoreU32Le(r + 8, uint32_t(f.t0));
  for (size_t i = 0; i < 3; ++i) {
    // Each group is three doubles in a row: position at 12, 20 and 28, velocity from 36,
    // acceleration from 60.
    StoreF64Le(r + 12 + 8 * i, f.position[i]);
    StoreF64Le(r + 36 + 8 * i, f.velocity[i]);
    StoreF64Le(r + 60 + 8 * i, f.acceleration[i]);
  }
  StoreF32Le(r + 84, f.clockOffset);
  StoreF32Le(r + 88, f.clockDrift);
}

SbasDataRecord Record(const SbasFields& f) {
  // Goes through the raw bytes and the program's reader instead of filling the record directly, so
  // a wrong offset on the reading side shows up as well.
  uint8_t r[kSbasRecordBytes];
  WriteSbasRecord(f, r);
  return ReadSbasDataRecord(r);
}

// The largest magnitude of a two's-complement field of `bits` bits at
// `scale` units per step.
double FieldRange(int bits, double scale) { return std::ldexp(1.0, bits - 1) * scale; }

TEST(SbasGeoNavDataTest, EveryFieldInsideAndOutsideItsRange) {
  EXPECT_EQ(IsSbasGeoNavDataValid(Record({})), 1);
  // Message type 9: X, Y 30 bits at 0.08 m; Z 25 bits at 0.4 m; X', Y'
  // 17 bits at 0.000625 m/s; Z' 18 bits at 0.004 m/s; X'', Y'' 10 bits at
  // 0.0000125 m/s^2; Z'' 10 bits at 0.0000625 m/s^2; aGf0 12 bits at 2^-31 s;
  // aGf1 8 bits at 2^-40 s/s; t0 in steps of 16 s within a day.
  struct Field {
    const char* name;
    double range;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*set)(SbasFields&, double);
  };
  // The bounds follow from the field widths: X has 30 bits at 0.08 m, so 2^29 * 0.08 = 42949672.96
  // m either way.
  const Field fields[] = {
      {"X", FieldRange(30, 0.08), [](SbasFields& f, double v) { f.position[0] = v; }},
      {"Y", FieldRange(30, 0.08), [](SbasFields& f, double v) { f.position[1] = v; }},
      {"Z", FieldRange(25, 0.4), [](SbasFields& f, double v) { f.position[2] = v; }},
      {"X'", FieldRange(17, 0.000625), [](SbasFields& f, double v) { f.velocity[0] = v; }},
      {"Y'", FieldRange(17, 0.000625), [](SbasFields& f, double v) { f.velocity[1] = v; }},
      {"Z'", FieldRange(18, 0.004), [](SbasFields& f, double v) { f.velocity[2] = v; }},
      {"X''", FieldRange(10, 0.0000125), [](SbasFields& f, double v) { f.acceleration[0] = v; }},
      {"Y''", FieldRange(10, 0.0000125), [](SbasFields& f, double v) { f.acceleration[1] = v; }},
      {"Z''", FieldRange(10, 0.0000625), [](SbasFields& f, double v) { f.acceleration[2] = v; }},
      {"aGf0", FieldRange(12, std::ldexp(1.0, -31)), [](SbasFields& f, double v) { f.clockOffset = float(v); }},
      {"aGf1", FieldRange(8, std::ldexp(1.0, -40)), [](SbasFields& f, double v) { f.clockDrift = float(v); }},
  };
  for (const Field& field : fields) {
    for (double sign : {1.0, -1.0}) {
      SbasFields inside, outside;
      // A two's-complement field reaches its full range only on the negative side, so -range
      // itself is valid while the positive value stays a little below. The factor 1 - 2^-20 is
      // still exact in a float, so the clock fields are not rounded up onto the bound.
      field.set(inside, sign * field.range * (sign > 0 ? 1.0 - std::ldexp(1.0, -20) : 1.0));
      field.set(outside, sign * field.range * 1.001);
      EXPECT_EQ(IsSbasGeoNavDataValid(Record(inside)), 1) << field.name << " " << sign;
      EXPECT_EQ(IsSbasGeoNavDataValid(Record(outside)), 0) << field.name << " " << sign;
    }
  }
  // The last 16-second step of a day is 86384. One second more is rejected although it is still
  // within the day.
  const int32_t lastT0 = 86400 - 16;
  for (auto [t0, valid] : {std::pair{0, 1}, std::pair{lastT0, 1}, std::pair{lastT0 + 1, 0}, std::pair{-1, 0}}) {
    SbasFields f;
    f.t0 = t0;
    EXPECT_EQ(IsSbasGeoNavDataValid(Record(f)), valid) << t0;
  }
  SbasFields nan;
  // Each ordered comparison with NaN is false, so a check that only asks whether a value is too
  // large or too small would let it pass.
  nan.position[1] = std::nan("");
  EXPECT_EQ(IsSbasGeoNavDataValid(Record(nan)), 0);
}

// Fixture for the age check, which needs only the SBAS table and the clock, not a screen. Store()
// turns the PRN into a table index counted from 33, and the table is emptied after each test.
class SbasDataCurrentTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearSbasDataTable(); }
  static void Store(int prn, const SbasFields& f) {
    uint8_t r[kSbasRecordBytes];
    WriteSbasRecord(f, r);
    PutSbasDataRecord(r, prn - 33);
  }
};

TEST_F(SbasDataCurrentTest, CurrentForSixMinutesAcrossDaysAndWeeks) {
  struct Case {
    const char* what;
    uint16_t week;
    uint32_t seconds;
    int32_t t0;
    int16_t dataWeek;
    int32_t dataTime;  // the time of the data the page must work out
  };
  // A record gives t0 only within a day, so the day has to come from the time of reception, taking
  // the one that puts t0 nearest. In the second case t0 = 86300 on the same day would be 86200
  // seconds ahead, while on the day before it is only 200 seconds back.
  const Case cases[] = {
      {"same day", 2300, 302400, 43200, 2300, 302400},
      {"t0 late on the day before", 2300, 3 * 86400 + 100, 86300, 2300, 3 * 86400 - 100},
      {"t0 early on the day after", 2300, 4 * 86400 - 50, 30, 2300, 4 * 86400 + 30},
      {"t0 in the week before", 2301, 50, 86380, 2300, 604780},
      {"t0 in the week after", 2300, 604790, 20, 2301, 20},
  };
  for (const Case& c : cases) {
    SbasFields f;
    f.week = c.week;
    f.seconds = c.seconds;
    f.t0 = c.t0;
    Store(40, f);
    // The limit is the same for data from the past and from the future, and 360 seconds itself
    // still counts as current.
    for (auto [offset, current] : {std::pair{360, 1}, std::pair{361, 0}, std::pair{-360, 1}, std::pair{-361, 0}}) {
      int32_t now = c.dataTime + offset;
      int16_t week = c.dataWeek;
      // Carries the clock over the end of the week: 604780 + 360 becomes 340 of the following
      // week, and 20 - 360 becomes 604460 of the week before.
      if (now >= kSecondsPerWeek) now -= kSecondsPerWeek, ++week;
      if (now < 0) now += kSecondsPerWeek, --week;
      SetGpsClock(now, week);
      EXPECT_EQ(IsSbasDataCurrent(40), current) << c.what << " " << offset;
    }
  }
  SbasFields bad;
  // Z allows 2^24 * 0.4 = 6710886.4 m, so this value is out of range while the time of the record
  // fits.
  bad.position[2] = 7.0e6;
  Store(40, bad);
  SetGpsClock(kNow, kWeek);
  EXPECT_EQ(IsSbasDataCurrent(40), 0) << "invalid data is never current";
  // 33 and 64 are the first and last PRN of the table; their neighbours 32 and 65 must be answered
  // with 0.
  Store(33, SbasFields{});
  Store(64, SbasFields{});
  EXPECT_EQ(IsSbasDataCurrent(33), 1);
  EXPECT_EQ(IsSbasDataCurrent(64), 1);
  EXPECT_EQ(IsSbasDataCurrent(32), 0);
  EXPECT_EQ(IsSbasDataCurrent(65), 0);
}

TEST_F(SatellitePageTest, SbasBarFilledWhileItsDataIsCurrent) {
  WriteReceiverChannel(3, 43 * 64, 0, 43, 3, 33);
  AddSbas(33, 30, 200, 3);
  Publish();
  uint8_t r[kSbasRecordBytes];
  WriteSbasRecord(SbasFields{}, r);
  // Index 0 is PRN 33. The record's default t0 works out to exactly kNow, so its age is zero when
  // the page opens.
  PutSbasDataRecord(r, 0);
  Open();
  EXPECT_EQ(BarHeight(0), 50);
  EXPECT_TRUE(BarFilled(0));
  // One second past the limit. No new snapshot is published, so the page has to judge the age
  // again at each redraw.
  SetGpsClock(kNow + 361, kWeek);
  Redraw();
  EXPECT_FALSE(BarFilled(0));
}

}  // namespace
}  // namespace ostrel
