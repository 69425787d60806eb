// The projection screen's two position fields, each in the datum of its own
// position format: both fields read off the screen at 45N 16E, at a point
// projected from there and after an edited field, against the position
// page's texts of the same point and against PROJ's UTM of it (the datum's
// seven parameters in PROJ's coordinate-frame Helmert between geocentric
// steps); an edited field goes back to the WGS 84 point that PROJ gives for
// the typed easting and northing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_record.h"
#include "geodesy/datums/user_datum_store.h"
#include "geodesy/grids/grid_types.h"
#include "screens/nav/pages/position_texts.h"
#include "screens/waypoints/edit/location_field.h"
#include "screens/waypoints/edit/waypoint_projection_screen.h"
#include "tests/geodesy/proj_pipeline.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "ui/masked_edit_field.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::Key;
using testing::Step;
using testing::Typed;
using testing::operator+;
using Control = WaypointProjectionScreen::Control;

constexpr int32_t kMetric = 2;
constexpr int16_t kDatumWgs84 = 0;
constexpr int16_t kDatumNad27 = 1;
constexpr int16_t kDatumEd50 = 23;
constexpr int16_t kDatumUser = 71;
constexpr int kZone = 33;
constexpr double kEarthRadius = 6378137.0;
// The fields show whole metres; the position lies within half a metre of
// the shown text, and PROJ and our projection agree to millimetres.
constexpr double kShownMetres = 0.51;

// A datum as PROJ is told it: the ellipsoid and the transformation from
// WGS 84 to the datum (coordinate frame; metres, arc-seconds, ppm).
struct ProjDatum {
  const char* ellipsoid;
  double x, y, z, rx, ry, rz, s;
};

constexpr ProjDatum kProjWgs84{"+ellps=WGS84", 0, 0, 0, 0, 0, 0, 0};
constexpr ProjDatum kProjNad27{"+ellps=clrk66", 8, -160, -176, 0, 0, 0, 0};
constexpr ProjDatum kProjEd50{"+ellps=intl", 87, 98, 121, 0, 0, 0, 0};
// User datum 2 of the user datum case: a Bessel ellipsoid with all seven
// parameters (user datum 1 stays WGS 84).
constexpr double kBesselA = 6377397.155;
constexpr double kBesselRf = 299.1528128;
constexpr ProjDatum kProjUser2{"+a=6377397.155 +rf=299.1528128", -598.1, -73.7, -418.2, 0.202, 0.045, -2.455, -6.7};

DatumRecord UserDatum2() {
  DatumRecord d{};
  std::snprintf(d.name, sizeof d.name, "USER2");
  d.semiMajorAxis = kBesselA;
  d.flattening = 1.0 / kBesselRf;
  d.dx = kProjUser2.x;
  d.dy = kProjUser2.y;
  d.dz = kProjUser2.z;
  d.rx = kProjUser2.rx;
  d.ry = kProjUser2.ry;
  d.rz = kProjUser2.rz;
  d.scalePpm = kProjUser2.s;
  d.mgrsLetteringMask = 7;
  return d;
}

// WGS 84 longitude and latitude (radians) to the datum's UTM zone.
std::string UtmPipeline(const ProjDatum& d) {
  char text[512];
  std::snprintf(text, sizeof text,
                "+proj=pipeline +step +proj=cart +ellps=WGS84"
                " +step +proj=helmert +x=%.4f +y=%.4f +z=%.4f +rx=%.6f +ry=%.6f +rz=%.6f +s=%.6f"
                " +convention=coordinate_frame +exact"
                " +step +inv +proj=cart %s +step +proj=utm +zone=%d %s",
                d.x, d.y, d.z, d.rx, d.ry, d.rz, d.s, d.ellipsoid, kZone, d.ellipsoid);
  return text;
}

struct Utm {
  int zone = 0;
  double easting = NAN, northing = NAN;
};

// The two UTM lines "33 578660E" and "4983357N".
Utm ReadUtm(const std::string& line1, const std::string& line2) {
  Utm utm;
  int easting = 0, northing = 0;
  char e = 0, n = 0;
  if (std::sscanf(line1.c_str(), "%d %d%c", &utm.zone, &easting, &e) == 3 && e == 'E') utm.easting = easting;
  if (std::sscanf(line2.c_str(), "%d%c", &northing, &n) == 2 && n == 'N') utm.northing = northing;
  return utm;
}

double HorizontalGap(double lat1, double lon1, double lat2, double lon2) {
  return kEarthRadius * std::hypot(lat1 - lat2, std::remainder(lon1 - lon2, 2 * M_PI) * std::cos(lat1));
}

struct DatumCase {
  const char* name;
  int16_t primaryDatum;
  ProjDatum primaryProj;
  int16_t secondaryDatum;
  ProjDatum secondaryProj;
};

const DatumCase kCases[] = {
    {"WGS 84 and NAD27", kDatumWgs84, kProjWgs84, kDatumNad27, kProjNad27},
    {"ED50 and NAD27", kDatumEd50, kProjEd50, kDatumNad27, kProjNad27},
    {"NAD27 and WGS 84", kDatumNad27, kProjNad27, kDatumWgs84, kProjWgs84},
    {"WGS 84 and user datum 2", kDatumWgs84, kProjWgs84, kDatumUser, kProjUser2},
};

class ProjectionDatumsTest : public testing::WaypointScreenTest {
 protected:
  ProjectionDatumsTest() {
    UserDatumStore::Validate(2);
    UserDatumStore::Put(UserDatum2(), 2);
    WriteSetting(setting::DistanceUnits, kMetric);
    WriteSetting(setting::PrimaryGridType, grid_type::kUtm);
    WriteSetting(setting::SecondaryGridType, grid_type::kUtm);
    WriteSetting(setting::UtmHemisphere, int32_t{0});
  }
  ~ProjectionDatumsTest() override { UserDatumStore::Validate(2); }

  void Use(const DatumCase& c) {
    WriteSetting(setting::PrimaryDatum, c.primaryDatum);
    WriteSetting(setting::SecondaryDatum, c.secondaryDatum);
    SetFix(45.0, 16.0, 300.0f, 3, true);
  }

  WaypointProjectionScreen* Open() {
    desktop_->Add(new WaypointProjectionScreen(-1), true);
    return TopAs<WaypointProjectionScreen>();
  }

  // ENTER on the field, the characters typed over its text, ENTER.
  void TypeInto(WaypointProjectionScreen* screen, Control control, const std::string& characters) {
    screen->FocusControl(control);
    Play(std::vector<Step>{Key(gui::kKeyEnter)} + Typed(characters) + std::vector<Step>{Key(gui::kKeyEnter)});
  }

  // A position field's entry: ENTER, North to the hemisphere question, then
  // both lines typed.
  void TypeUtm(WaypointProjectionScreen* screen, Control control, const std::string& line1,
               const std::string& line2) {
    screen->FocusControl(control);
    Play(std::vector<Step>{Key(gui::kKeyEnter), Key(gui::kKeyEnter)} + Typed(line1) +
         std::vector<Step>{Key(gui::kKeyEnter)} + Typed(line2) + std::vector<Step>{Key(gui::kKeyEnter)});
  }

  static std::string Line(const LocationField* field, int n) { return field->Line(n)->Text(); }

  // Both fields as the screen shows them against the position page's texts
  // of the same WGS 84 point (radians) and against PROJ.
  void ExpectFieldsShow(const WaypointProjectionScreen* screen, const DatumCase& c, double lat, double lon,
                        const char* where) {
    SetFix(lat / kDeg, lon / kDeg, 300.0f, 3, true);
    for (const bool secondary : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + ", " + where + (secondary ? ", secondary" : ", primary"));
      const LocationField* field = secondary ? screen->SecondaryField() : screen->PrimaryField();
      const std::string line1 = Line(field, 1), line2 = Line(field, 2);
      EXPECT_TRUE(Shows(line1.c_str())) << line1;
      EXPECT_TRUE(Shows(line2.c_str())) << line2;

      PositionFormatTexts page{};
      FillPositionFormat(secondary, page);
      EXPECT_EQ(line1, page.line1) << "the position page's text of the point";
      EXPECT_EQ(line2, page.line2) << "the position page's text of the point";

      test::ProjPipeline proj(UtmPipeline(secondary ? c.secondaryProj : c.primaryProj));
      ASSERT_TRUE(proj.valid());
      const PJ_COORD utm = proj.Forward(lon, lat);
      const Utm shown = ReadUtm(line1, line2);
      EXPECT_EQ(shown.zone, kZone);
      EXPECT_NEAR(shown.easting, utm.xy.x, kShownMetres) << line1;
      EXPECT_NEAR(shown.northing, utm.xy.y, kShownMetres) << line2;
    }
  }

  // The edited field's easting and northing give the projected WGS 84
  // point as PROJ's inverse gives it, and the field shows the typed text.
  void ExpectEditedBack(const WaypointProjectionScreen* screen, const DatumCase& c, bool secondary,
                        double easting, double northing) {
    SCOPED_TRACE(std::string(c.name) + (secondary ? ", secondary edited" : ", primary edited"));
    test::ProjPipeline proj(UtmPipeline(secondary ? c.secondaryProj : c.primaryProj));
    ASSERT_TRUE(proj.valid());
    const PJ_COORD wgs84 = proj.Inverse(easting, northing);
    // The text names a metre square: the point lies within it.
    EXPECT_LT(HorizontalGap(screen->Projected().latitude, screen->Projected().longitude, wgs84.lpz.phi,
                            wgs84.lpz.lam),
              0.75);
    const LocationField* field = secondary ? screen->SecondaryField() : screen->PrimaryField();
    const Utm shown = ReadUtm(Line(field, 1), Line(field, 2));
    EXPECT_EQ(shown.easting, easting);
    EXPECT_EQ(shown.northing, northing);
  }
};

TEST_F(ProjectionDatumsTest, EachFieldInItsOwnDatumAtTheReferenceAndAProjectedPoint) {
  for (const DatumCase& c : kCases) {
    Use(c);
    WaypointProjectionScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    ExpectFieldsShow(screen, c, 45.0 * kDeg, 16.0 * kDeg, "reference");

    TypeInto(screen, Control::kDistance, "001250");  // 0012.50 km
    TypeInto(screen, Control::kBearing, "06000");    // 060.00 degrees
    double lat = 0, lon = 0;
    ProjectOnSphere(45.0 * kDeg, 16.0 * kDeg, 12500.0, 60.0 * kDeg, lat, lon);
    ASSERT_NEAR(screen->Projected().latitude, lat, 1e-9) << c.name;
    ASSERT_NEAR(screen->Projected().longitude, lon, 1e-9) << c.name;
    ExpectFieldsShow(screen, c, lat, lon, "projected");
    screen->Destroy();
    RunLoop();
  }
}

TEST_F(ProjectionDatumsTest, AnEditedFieldGoesBackToWgs84FromItsOwnDatum) {
  for (const DatumCase& c : kCases) {
    Use(c);
    WaypointProjectionScreen* screen = Open();
    ASSERT_NE(screen, nullptr);

    TypeUtm(screen, Control::kSecondary, "33590000", "4990000");
    ExpectEditedBack(screen, c, true, 590000, 4990000);
    ExpectFieldsShow(screen, c, screen->Projected().latitude, screen->Projected().longitude, "secondary edited");

    TypeUtm(screen, Control::kPrimary, "33571234", "4979876");
    ExpectEditedBack(screen, c, false, 571234, 4979876);
    ExpectFieldsShow(screen, c, screen->Projected().latitude, screen->Projected().longitude, "primary edited");
    screen->Destroy();
    RunLoop();
  }
}

}  // namespace
}  // namespace ostrel
