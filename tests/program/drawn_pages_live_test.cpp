// End to end: the real program, headless, with only the compass card, the
// heading rose and the speedometer in the page cycle. With the receiver
// emulator moving due east at 60 km/h and a route in MEMORY.DAT whose
// active leg leads to a waypoint north-east of the start, NAV walks 2, 7, 8
// and each page is shot: the compass needle's red half points along the
// bearing to the destination relative to the course (worked out here on the
// sphere), the rose's tape has "E" under its lubber line, and the
// speedometer stands on its 90 km/h range with the needle at 60 and shows
// the trip odometer, held at 9999.90 km, in its box. With the simulator
// switched on from the setup menu on a typed heading of 090 at 60 km/h the
// speedometer shows the same, the rose shows "E" and the needle points to
// the left, at the next point of the route that the simulator lays out
// north of the start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/language/font_roles.h"
#include "navigation/format/unit_format_tables.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/core/display.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/maths_constants.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/shown_text.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace drawn_pages_live {

using gui::GuiRect;
using testing::ChildProcess;
using testing::kEmulator;

using testing::kDeg;
constexpr double kStartLat = 47.0, kStartLon = 8.0;
constexpr double kDestLat = 48.0, kDestLon = 9.0;

using testing::kActiveRoute;
using testing::kCurrentFixBlock;
using testing::kCurrentFixTripOdometer;
using testing::kDistanceUnits;
using testing::kNavigationMode;
using testing::kNavPageIndex;
using testing::kNavPageMask;
using testing::kSpeedUnits;
using testing::kWaypointRecordSize;
using testing::kWaypointStore;
using testing::RouteRecord;

using testing::PixelAt;
constexpr uint32_t kRed = 0xFF0000, kYellow = 0xFFFF00;

// A page that has had two periodic steps (its values shown) and is drawn.
constexpr char kTwoSteps[] = "until 20000 drawn\nuntil 20000 step\nuntil 20000 step\nuntil 20000 drawn\n";

// Initial great-circle bearing on the sphere, radians.
double Bearing(double lat1, double lon1, double lat2, double lon2) {
  const double dl = (lon2 - lon1) * kDeg;
  const double p1 = lat1 * kDeg, p2 = lat2 * kDeg;
  return std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
}

// Whether some pixel of the colour lies within a degree and a half of the
// screen angle at that distance from the centre.
bool ColourNear(const std::vector<uint32_t>& shot, int cx, int cy, double angleDeg, double distance, uint32_t colour) {
  for (double a = angleDeg - 1.5; a <= angleDeg + 1.5; a += 0.25) {
    const int x = int(std::lround(cx + distance * std::cos(a * kDeg)));
    const int y = int(std::lround(cy - distance * std::sin(a * kDeg)));
    if (PixelAt(shot, x, y) == colour) return true;
  }
  return false;
}

class DrawnPagesLive : public testing::LiveProgram {
 protected:
  void SetUp() override {
    testing::LiveProgram::SetUp();
    ResetFontAssignment();
    SelectLanguageFonts(0);
    display_ = std::make_unique<gui::GuiDisplay>();
    gui::GuiDisplay::SetInstance(display_.get());
  }
  void TearDown() override { gui::GuiDisplay::SetInstance(nullptr); }
  bool ShowsCentred(const std::vector<uint32_t>& shot, int cx, int cy, const char* text, const gui::GuiFont* font) {
    const int w = display_->TextWidth(text, font), h = display_->TextHeight(font);
    return testing::ShowsTextIn(shot, GuiRect(cx - w / 2 - 2, cy - h / 2 - 2, cx + w / 2 + 2, cy + h / 2 + 2), text,
                                font);
  }
  // Pages 2, 7 and 8 in the cycle, starting on 2; km/h and km; waypoints 0
  // (the start) and 1 (the destination) with route 0 between them followed
  // from its first leg; a trip of 20,000 km, so that the odometer shows its
  // largest value whatever the run adds.
  void PrepareRoot() {
    const auto dat = MemoryDat();
    ASSERT_TRUE(testing::PatchMemoryDatSetting(dat, kNavPageMask, uint16_t{0x0181}));
    ASSERT_TRUE(testing::PatchMemoryDatSetting(dat, kNavPageIndex, int32_t{2}));
    ASSERT_TRUE(testing::PatchMemoryDatSetting(dat, kSpeedUnits, int32_t{2}));
    ASSERT_TRUE(testing::PatchMemoryDatSetting(dat, kDistanceUnits, int32_t{2}));
    const std::vector<uint8_t> start = testing::UserWaypointBytes("START", kStartLat, kStartLon);
    const std::vector<uint8_t> dest = testing::UserWaypointBytes("DEST", kDestLat, kDestLon);
    ASSERT_TRUE(testing::PatchMemoryDatRecord(dat, kWaypointStore, 0, start.data(), start.size()));
    ASSERT_TRUE(testing::PatchMemoryDatRecord(dat, kWaypointStore, kWaypointRecordSize, dest.data(), dest.size()));
    std::vector<uint8_t> route(490, 0);
    const int16_t points[4] = {0, 0, 0, 1};  // {kind 0, waypoint 0}, {kind 0, waypoint 1}
    std::memcpy(route.data(), points, sizeof points);
    const float leg[3] = {130000.0f, float(Bearing(kStartLat, kStartLon, kDestLat, kDestLon)),
                          float(Bearing(kDestLat, kDestLon, kStartLat, kStartLon))};
    std::memcpy(&route[124], leg, sizeof leg);
    route[484] = 1;  // one leg, active leg 0, forward
    route[489] = 1;  // in use
    ASSERT_TRUE(testing::PatchMemoryDatRecord(dat, RouteRecord(0), 0, route.data(), route.size()));
    ASSERT_TRUE(testing::PatchMemoryDatSetting(dat, kNavigationMode, uint32_t{0}));
    ASSERT_TRUE(testing::PatchMemoryDatSetting(dat, kActiveRoute, int16_t{0}));
    const double trip = 2.0e7;
    ASSERT_TRUE(testing::PatchMemoryDatRecord(dat, kCurrentFixBlock, kCurrentFixTripOdometer, &trip, sizeof trip));
  }

  std::unique_ptr<gui::GuiDisplay> display_;
};

TEST_F(DrawnPagesLive, CompassRoseAndSpeedometerFollowTheCourseTheRouteAndTheSpeed) {
  PrepareRoot();

  ChildProcess emulator({kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "47", "--lon", "8", "--speed",
                         "16.6666667", "--course", "90", "--epoch-ms", "250"});
  ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
  // Each page is shot once it has had two periodic steps with the
  // receiver's position in use.
  ASSERT_EQ(Run(testing::kLaterStart + "until 60000 fix\nuntil 60000 receiver-position\n" + kTwoSteps +
                "shot compass\nkey 0x6A\n" + kTwoSteps + "shot rose\nkey 0x6A\n" + kTwoSteps + "shot speed\nquit\n"),
            0);
  emulator.Kill();

  // Compass card: heading 90, the destination at its bearing; the red half
  // at screen angle heading - bearing + 90, the yellow half opposite.
  const std::vector<uint32_t> compass = Shot("compass");
  ASSERT_EQ(compass.size(), 240u * 320u);
  EXPECT_TRUE(testing::ShowsTextIn(compass, GuiRect(0, 0, 239, 37), "DEST", DefaultTextFont())) << "the caption";
  const double bearing = Bearing(kStartLat, kStartLon, kDestLat, kDestLon) / kDeg;
  const double screen = 90.0 - bearing + 90.0;
  for (double d : {20.0, 30.0, 40.0}) {
    EXPECT_TRUE(ColourNear(compass, 119, 234, screen, d, kRed)) << screen << " at " << d;
    EXPECT_TRUE(ColourNear(compass, 119, 234, screen + 180, d, kYellow)) << screen << " at " << d;
  }
  EXPECT_FALSE(ColourNear(compass, 119, 234, 90.0, 30, kRed)) << "not to north";

  // Heading rose: the course (east) under the lubber line.
  const std::vector<uint32_t> rose = Shot("rose");
  EXPECT_TRUE(ShowsCentred(rose, 119, 252, "E", DataFieldValueFont()));
  EXPECT_FALSE(ShowsCentred(rose, 119, 252, "N", DataFieldValueFont()));

  // Speedometer: range 2 ("80" on its last label, full scale 90), the needle
  // at 180 - 60 x 2 = 60 degrees, "KPH", and the odometer.
  const std::vector<uint32_t> speed = Shot("speed");
  for (double d : {30.0, 50.0, 82.0}) EXPECT_TRUE(ColourNear(speed, 119, 250, 60.0, d, kRed)) << d;
  EXPECT_FALSE(ColourNear(speed, 119, 250, 180.0, 60, kRed)) << "not at rest";
  const int lx = 119 + int(std::lround(72 * std::cos(20 * kDeg))), ly = 250 - int(std::lround(72 * std::sin(20 * kDeg)));
  EXPECT_TRUE(ShowsCentred(speed, lx, ly, "80", DefaultTextFont()));
  EXPECT_TRUE(testing::ShowsTextIn(speed, GuiRect(170, 146, 234, 170), "KPH", ListRowFont()));
  EXPECT_TRUE(testing::ShowsTextIn(speed, GuiRect(4, 261, 235, 315), "Trip Odometer", GlobalTextFont()));
  const std::string odometer = std::string("9999.90") + glyph::kKilometres;
  EXPECT_TRUE(testing::ShowsTextIn(speed, GuiRect(4, 261, 235, 315), odometer.c_str(), DataFieldValueFont()));
}

// The simulator switched on from the setup menu on heading 090 at 60 km/h:
// it lays out its demonstration route, whose next point lies due north, but
// holds the typed heading, so the course is east and the destination lies
// to the left. Its start hands the page key on (page 2 to 7); NAV then shows
// 8 and 2.
TEST_F(DrawnPagesLive, TheSimulatorDrivesTheSpeedometerAndTheCompassToItsRoute) {
  PrepareRoot();
  // The simulator on heading 090 and speed 060.
  ASSERT_EQ(Run(testing::kLaterStart + testing::StartSimulatorScript("090", "060") + kTwoSteps +
                "shot rose\nkey 0x6A\n" + kTwoSteps + "shot speed\nkey 0x6A\n" + kTwoSteps + "shot compass\nquit\n"),
            0);

  const std::vector<uint32_t> rose = Shot("rose");
  EXPECT_TRUE(testing::ShowsTextIn(rose, GuiRect(0, 0, 239, 37), "SIM", DefaultTextFont())) << "its route";
  EXPECT_TRUE(ShowsCentred(rose, 119, 252, "E", DataFieldValueFont())) << "the typed heading";
  EXPECT_FALSE(ShowsCentred(rose, 119, 252, "N", DataFieldValueFont()));
  const std::vector<uint32_t> speed = Shot("speed");
  for (double d : {30.0, 50.0, 82.0}) EXPECT_TRUE(ColourNear(speed, 119, 250, 60.0, d, kRed)) << d;
  const int lx = 119 + int(std::lround(72 * std::cos(20 * kDeg))), ly = 250 - int(std::lround(72 * std::sin(20 * kDeg)));
  EXPECT_TRUE(ShowsCentred(speed, lx, ly, "80", DefaultTextFont()));
  // Course 90, the next point due north of the start: the red half at
  // screen angle 90 - bearing + 90, that is to the left, turned a little
  // down by the few hundred metres already run east (180 to 186 degrees for
  // up to 500 m), the yellow half opposite.
  const std::vector<uint32_t> compass = Shot("compass");
  auto turnedBy = [&](double angle, double d, uint32_t colour) {
    return ColourNear(compass, 119, 234, angle + 1.5, d, colour) || ColourNear(compass, 119, 234, angle + 4.5, d, colour);
  };
  for (double d : {20.0, 30.0, 40.0}) EXPECT_TRUE(turnedBy(180, d, kRed)) << d;
  for (double d : {20.0, 28.0}) EXPECT_TRUE(turnedBy(0, d, kYellow)) << d;
  EXPECT_FALSE(ColourNear(compass, 119, 234, 90, 30, kRed)) << "not ahead";
}

}  // namespace drawn_pages_live
}  // namespace ostrel
