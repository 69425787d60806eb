// The projection: the spherical direct problem against GeographicLib's
// GeodSolve and PROJ's geod on the sphere of kEarthRadius, and the screen
// through the real kit: the fix as reference, distance and bearing typed
// (kilometres, mils, magnetic north, yards), a reference waypoint from the
// Find By lists, and "Save" handing the projected point to the mark screen.
#include "screens/common/screen_messages.h"
#include "screens/waypoints/edit/waypoint_projection_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "geodesy/earth/geoid_height.h"
#include "geodesy/earth/magnetic_variation.h"
#include "navigation/format/unit_format_tables.h"
#include "navigation/stores/nav_math.h"
#include "screens/waypoints/edit/location_field.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "screens/waypoints/find/find_source_list_screen.h"
#include "screens/waypoints/find/select_region_screen.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "tests/support/maths_constants.h"
#include "tests/support/tool_filter.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/base/program_messages.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kEarthRadius;
using testing::Key;
using testing::kMetric;
using testing::kPi;
using testing::Typed;
using testing::operator+;
using Control = WaypointProjectionScreen::Control;

// The DistanceUnits choice whose big unit is the statute mile and whose small unit is the yard.
constexpr int32_t kStatuteMilesYards = 3;

// One direct problem as the tools read it: angles in degrees, distance in metres. ProjectOnSphere
// takes radians, so the test scales the angles by kDeg on the way in.
struct Direct {
  double lat1, lon1, azimuth, distance;
};

// lat2 lon2 in degrees from the tool's first two columns.
bool ToolDirect(const std::string& command, const Direct& d, double& lat2, double& lon2) {
  char line[128];
  // Twelve decimals of a degree are about 0.1 micrometres on the ground, so rounding the input
  // cannot use up the millimetre the comparison allows.
  std::snprintf(line, sizeof line, "%.12f %.12f %.12f %.6f", d.lat1, d.lon1, d.azimuth, d.distance);
  const std::vector<std::string> out = testing::RunFilter(command, {line});
  // sscanf stops after two numbers, so further columns do no harm. No output, several lines or an
  // error text give false, and the caller then stops before comparing the zeros it started with.
  return out.size() == 1 && std::sscanf(out[0].c_str(), "%lf %lf", &lat2, &lon2) == 2;
}

double LonGap(double a, double b) { return std::remainder(a - b, 360.0); }

TEST(ProjectOnSphere, MatchesGeodSolveAndProjGeod) {
  const Direct cases[] = {
      {0, 0, 0, 1000},          // 1000 m north
      {0, 0, 90, 5000},         // along the equator: only the longitude moves
      {10, 179.99, 90, 5000},   // across the 180th meridian
      {-10, -179.995, 270, 3000},
      {89.99, 20, 45, 1000},    // near the pole
      {47.5, 8.25, 213.4, 123456.7},
      {-33.9, 151.2, 359.9, 20000},
  };
  for (const Direct& d : cases) {
    double lat = 0, lon = 0;
    ProjectOnSphere(d.lat1 * kDeg, d.lon1 * kDeg, d.distance, d.azimuth * kDeg, lat, lon);
    // Longitudes are kept in (-pi, pi], open at the lower end. The case from 179.99 goes 5000 m
    // east and must come out near -179.96, not 180.04.
    EXPECT_GT(lon, -kPi);
    EXPECT_LE(lon, kPi);
    // The tools would otherwise work on an ellipsoid, and the 123 km case would miss the tolerance
    // by far. The -f format makes geod print decimal degrees, which sscanf can read, in place of
    // degrees, minutes and seconds.
    for (const std::string& tool : {"GeodSolve " + testing::EarthSphereForGeodSolve() + " -p 12",
                                    "geod " + testing::EarthSphereForGeod() + " -f %.12f"}) {
      double lat2 = 0, lon2 = 0;
      ASSERT_TRUE(ToolDirect(tool, d, lat2, lon2)) << tool;
      // Apart in metres on the sphere (the longitude near the pole counts
      // little).
      const double north = (lat / kDeg - lat2) * kDeg * kEarthRadius;
      // A degree of longitude shrinks with the cosine of the latitude, about 0.00017 at 89.99
      // degrees. LonGap comes first so that two results on either side of the 180th meridian do
      // not look a whole turn apart.
      const double east = LonGap(lon / kDeg, lon2) * kDeg * kEarthRadius * std::cos(lat2 * kDeg);
      EXPECT_LT(std::hypot(north, east), 1e-3) << tool << " from " << d.lat1 << " " << d.lon1;
    }
  }
  double lat = 0, lon = 0;
  ProjectOnSphere(0, 0, 1000, 0, lat, lon);
  // Due north the latitude grows by distance over radius, so the closed form is known and no tool
  // is needed.
  EXPECT_DOUBLE_EQ(lat, 1000.0 / kEarthRadius);
  EXPECT_EQ(lon, 0.0);
  ProjectOnSphere(0, 0, 5000, kPi / 2, lat, lon);
  // The cosine of the double nearest pi / 2 is about 6e-17, not zero, hence a tolerance here and
  // not equality.
  EXPECT_NEAR(lat, 0.0, 1e-15) << "east on the equator keeps the latitude";
  // Distance zero must give the start back bit for bit; the screen test below compares the
  // projected latitude with the reference the same way.
  ProjectOnSphere(0.5, 1.0, 0, 1.0, lat, lon);
  EXPECT_EQ(lat, 0.5);
  EXPECT_EQ(lon, 1.0);
  // Starts 1e-4 radians short of the 180th meridian and goes 2e-4 east along the equator, so it
  // ends 1e-4 beyond it.
  ProjectOnSphere(0, kPi - 1e-4, kEarthRadius * 2e-4, kPi / 2, lat, lon);
  EXPECT_NEAR(lon, -kPi + 1e-4, 1e-12) << "wrapped into (-pi, pi]";
}

class ProjectionTest : public testing::WaypointScreenTest {
 protected:
  // The recorder is added first and so lies beneath the projection screen. The fix and the units
  // are set before a test calls Open(), because the screen takes its reference from the fix.
  ProjectionTest() {
    desktop_->Add(new testing::StoredRecorder, true);
    SetFix(kFixLat, kFixLon, kFixHeight, 3, true);
    WriteSetting(setting::DistanceUnits, kMetric);
  }
  // Slot -1 means no reference waypoint: the screen then starts from the fix and shows "Position".
  WaypointProjectionScreen* Open(int slot = -1) {
    desktop_->Add(new WaypointProjectionScreen(slot), true);
    return TopAs<WaypointProjectionScreen>();
  }
  // ENTER on the field, the characters typed over its text, ENTER.
  void TypeInto(WaypointProjectionScreen* screen, Control control, const std::string& characters) {
    // The typed digits pass over the decimal point: "000150" over "0000.00" makes "0001.50".
    // Places that are not typed keep their text, so "0010" gives 10.00. The last ENTER ends the
    // entry, which projects the point and moves the focus on.
    screen->FocusControl(control);
    Play(std::vector<testing::Step>{Key(gui::kKeyEnter)} + Typed(characters) +
         std::vector<testing::Step>{Key(gui::kKeyEnter)});
  }
  // Measures in metres between two stored positions with GreatCircle, so the units test does not
  // rely on ProjectOnSphere. The results are floats, which is why its callers allow a centimetre
  // or more.
  static double DistanceBetween(const PositionFix& a, const PositionFix& b) {
    float back = 0, distance = 0, bearing = 0;
    GreatCircle(a.latitude, a.longitude, b.latitude, b.longitude, back, distance, bearing);
    return distance;
  }
  static constexpr double kFixLat = 47.5;
  static constexpr double kFixLon = 8.25;
  static constexpr float kFixHeight = 520.0f;
};

TEST_F(ProjectionTest, StartsAtTheFixAndProjectsTypedKilometresAndDegrees) {
  WaypointProjectionScreen* screen = Open();
  ASSERT_NE(screen, nullptr);
  EXPECT_STREQ(screen->FromText(), "Position");
  EXPECT_TRUE(Shows("Position"));
  EXPECT_TRUE(Shows("Projection"));
  EXPECT_EQ(screen->Projected().latitude, screen->Reference().latitude) << "distance 0: the reference itself";
  // Only the first seven characters are compared, as the unit follows the number.
  EXPECT_EQ(std::string(screen->DistanceText()).substr(0, 7), "0000.00");
  EXPECT_NEAR(screen->PrimaryField()->Latitude(), kFixLat * kDeg, 1e-12) << "WGS 84 primary datum";

  TypeInto(screen, Control::kDistance, "000150");  // 0001.50 km
  EXPECT_EQ(screen->FocusedControl(), Control::kBearing) << "Distance hands on to Bearing";
  TypeInto(screen, Control::kBearing, "09000");  // 090.00 degrees
  EXPECT_EQ(screen->FocusedControl(), Control::kPrimary) << "Bearing hands on to the position";
  double lat = 0, lon = 0;
  ProjectOnSphere(kFixLat * kDeg, kFixLon * kDeg, 1500.0, kPi / 2, lat, lon);
  // 1e-9 radians is about 6 mm on the ground.
  EXPECT_NEAR(screen->Projected().latitude, lat, 1e-9);
  EXPECT_NEAR(screen->Projected().longitude, lon, 1e-9);
  EXPECT_NEAR(screen->PrimaryField()->Longitude(), lon, 1e-9) << "both formats show the projected point";
  EXPECT_NEAR(screen->SecondaryField()->Longitude(), lon, 1e-3);
  // An accepted entry is written back in the field's own format: the typed "0001.50" returns with
  // blanks for its leading zeros.
  EXPECT_EQ(std::string(screen->DistanceText()).substr(0, 7), "   1.50");
  EXPECT_EQ(std::string(screen->BearingText()).substr(0, 6), " 90.00");
  EXPECT_TRUE(Shows("1.50"));
}

TEST_F(ProjectionTest, MilsAndMagneticNorth) {
  WriteSetting(setting::BearingUnit, int32_t{1});
  WaypointProjectionScreen* screen = Open();
  TypeInto(screen, Control::kDistance, "0010");  // 0010.00 km
  TypeInto(screen, Control::kBearing, "1600");   // 1600 mils = 90 degrees
  double lat = 0, lon = 0;
  ProjectOnSphere(kFixLat * kDeg, kFixLon * kDeg, 10000.0, kPi / 2, lat, lon);
  EXPECT_NEAR(screen->Projected().latitude, lat, 1e-9);
  EXPECT_NEAR(screen->Projected().longitude, lon, 1e-9);
  // The first screen is closed and the loop run before the settings change, so the second half
  // works on a fresh screen.
  screen->Destroy();
  RunLoop();

  // Back to degrees, so that the north reference is the one thing that differs from a plain
  // projection.
  WriteSetting(setting::BearingUnit, int32_t{0});
  WriteSetting(setting::NorthReference, int32_t{1});
  screen = Open();
  // Called directly with metres and radians, so no rounding by the entry fields enters the
  // comparison.
  screen->ProjectPoint(10000.0f, float(kPi / 2));
  const double variation = MagneticVariation(float(kFixLat * kDeg), float(kFixLon * kDeg));
  // With no variation the test would pass even if the correction were left out. At 1e-3 radians
  // the latitude already moves by about 1.6e-6, far above the 1e-9 allowed below.
  ASSERT_GT(std::fabs(variation), 1e-3) << "a variation to correct for";
  // The variation is added: true bearing = magnetic bearing + variation, both in radians.
  ProjectOnSphere(kFixLat * kDeg, kFixLon * kDeg, 10000.0, float(kPi / 2) + variation, lat, lon);
  EXPECT_NEAR(screen->Projected().latitude, lat, 1e-9) << "a magnetic bearing turned into a true one";
  EXPECT_NEAR(screen->Projected().longitude, lon, 1e-9);
}

TEST_F(ProjectionTest, ADistanceEndingInTheSmallUnitIsReadInIt) {
  WriteSetting(setting::DistanceUnits, kStatuteMilesYards);
  WaypointProjectionScreen* screen = Open();
  auto* distance = static_cast<MaskedEditField*>(screen->ControlWidget(Control::kDistance));
  // The unit at the end of the text decides how the number is read: 500 with the yard glyph is
  // 457.2 m, while 2 with the big unit's glyph is 3218.688 m.
  const std::string yards = std::string("0500.00") + glyph::kYards;
  distance->SetTextAndMask(yards.c_str(), "nnnnsnnn");
  // The message the field sends when ENTER ends an entry, delivered by hand because the text was
  // set without keys. It can be sent twice, as the screen reads the text from the field each time.
  gui::GuiMessage ended(kMsgFieldEdited, gui::kKeyEnter, screen, distance);
  screen->Message(ended);
  EXPECT_NEAR(DistanceBetween(screen->Reference(), screen->Projected()), 500 * 0.9144, 0.01);
  const std::string miles = std::string("0002.00") + CurrentDistanceUnits().bigGlyph[0];
  distance->SetTextAndMask(miles.c_str(), "nnnnsnnn");
  screen->Message(ended);
  EXPECT_NEAR(DistanceBetween(screen->Reference(), screen->Projected()), 2 * 1609.344, 0.1);
}

TEST_F(ProjectionTest, KeysMoveTheFocusRound) {
  WaypointProjectionScreen* screen = Open();
  const Control order[] = {Control::kFrom, Control::kDistance, Control::kBearing,
                           Control::kPrimary, Control::kSecondary, Control::kSave};
  screen->FocusControl(Control::kFrom);
  // The sixth step down takes order[0], so it checks the way round from Save to From. The upward
  // loop then starts on From, and its first step must go back to Save.
  for (int i = 1; i <= 6; ++i) {
    PushKey(gui::kKeyDown);
    RunLoop();
    EXPECT_EQ(screen->FocusedControl(), order[i % 6]) << "down " << i;
  }
  for (int i = 5; i >= 0; --i) {
    PushKey(gui::kKeyUp);
    RunLoop();
    EXPECT_EQ(screen->FocusedControl(), order[i]) << "up to " << i;
  }
}

TEST_F(ProjectionTest, AReferenceWaypointFromTheListsThenSave) {
  const int home = AddWaypoint("HOME", 46.0, 7.0);
  WaypointRecord stored = Stored(home);
  stored.height = 800.0f;
  WaypointStore::Put(stored, home);
  WaypointProjectionScreen* screen = Open();
  screen->FocusControl(Control::kFrom);
  PushKey(gui::kKeyEnter);
  RunLoop();
  auto* list = TopAs<FindSourceListScreen>();
  ASSERT_NE(list, nullptr) << "ENTER on From opens the Find By lists";
  // The list passes the choice down and closes, even for a slot that holds no waypoint. The
  // projection screen then keeps the fix as its reference.
  gui::GuiMessage chosen(kMsgWaypointChosen, 0);
  chosen.word = uintptr_t(1007);  // a free slot is ignored
  list->Message(chosen);
  RunLoop();
  ASSERT_EQ(TopAs<WaypointProjectionScreen>(), screen);
  EXPECT_STREQ(screen->FromText(), "Position");
  // The list is gone by now, so the answer goes straight to the screen.
  chosen.word = uintptr_t(home);
  screen->Message(chosen);
  RunLoop();
  EXPECT_STREQ(screen->FromText(), "HOME");
  EXPECT_TRUE(Shows("HOME"));
  EXPECT_EQ(screen->ReferenceSlot(), home);
  EXPECT_EQ(screen->FocusedControl(), Control::kDistance);
  // The distance is still zero, so the projected point is the new reference itself.
  EXPECT_NEAR(screen->Projected().latitude, 46.0 * kDeg, 1e-12);

  TypeInto(screen, Control::kDistance, "0002");
  TypeInto(screen, Control::kBearing, "180");
  double lat = 0, lon = 0;
  ProjectOnSphere(46.0 * kDeg, 7.0 * kDeg, 2000.0, kPi, lat, lon);
  EXPECT_NEAR(screen->Projected().latitude, lat, 1e-9);
  screen->FocusControl(Control::kSave);
  PushKey(gui::kKeyEnter);
  RunLoop();
  auto* mark = TopAs<WaypointMarkScreen>();
  ASSERT_NE(mark, nullptr) << "Save opens the mark screen";
  EXPECT_STREQ(mark->Record().name, "PRJ001");
  EXPECT_STREQ(mark->Record().message, "Waypoint Projection");
  EXPECT_NEAR(mark->Record().position.latitude, lat, 1e-9);
  EXPECT_NEAR(mark->Record().position.longitude, lon, 1e-9);
  // The geoid height is the one at the reference, 46 N 7 E, not at the projected point 2 km south
  // of it.
  EXPECT_NEAR(mark->Record().position.height, 800.0f - GeoidHeight(46.0 * kDeg, 7.0 * kDeg), 1e-3)
      << "the reference's height above the geoid";
  // The two windows left are the recorder and the mark screen.
  EXPECT_EQ(Windows().size(), 2u) << "the projection is gone";
}

TEST_F(ProjectionTest, AFullStoreKeepsTheScreen) {
  // Fills the store to its last slot; a waypoint that could not be added stops the test here,
  // before Save is tried on a store with room.
  for (int i = 0; i < kUserWaypointSlots; ++i) ASSERT_GE(AddWaypoint("W" + std::to_string(i), 0, 0), 0);
  WaypointProjectionScreen* screen = Open();
  screen->FocusControl(Control::kSave);
  Play({Key(gui::kKeyEnter), testing::Note("Full!"), Key(gui::kKeyEsc)});
  EXPECT_TRUE(Noted("Full!"));
  // The screen stays open after the note, so the reference and the entries are not lost.
  EXPECT_EQ(TopAs<WaypointProjectionScreen>(), screen);
}

}  // namespace
}  // namespace ostrel
