// The projection screen's two position fields, each in the datum of its own
// position format: both fields read off the screen at 45N 16E, at a point
// projected from there and after an edited field, against the position
// page's texts of the same point and against PROJ's UTM of it (the datum's
// seven parameters in PROJ's coordinate-frame Helmert between geocentric
// steps); an edited field goes back to the WGS 84 point that PROJ gives for
// the typed easting and northing. The same for the grids whose zone or
// definition each format sets (the French and German zones, user grids 1
// and 2): each field in its own format's zone or user grid.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_record.h"
#include "geodesy/datums/user_datum_store.h"
#include "geodesy/grids/grid_types.h"
#include "geodesy/grids/user_grid_store.h"
#include "screens/nav/pages/position_texts.h"
#include "screens/waypoints/edit/location_field.h"
#include "screens/waypoints/edit/waypoint_projection_screen.h"
#include "tests/geodesy/proj_pipeline.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "tests/support/maths_constants.h"
#include "ui/entry/masked_edit_field.h"

namespace ostrel {
namespace {

using testing::kDatumNad27;
using testing::kDeg;
using testing::Key;
using testing::kFoot;
using testing::kMetric;
using testing::kPi;
using testing::Step;
using testing::Typed;
using testing::operator+;
using ProjectionControl = WaypointProjectionScreen::Control;

constexpr int16_t kDatumWgs84 = 0;
constexpr int16_t kDatumEd50 = 23;
constexpr int16_t kDatumUser = 71;
constexpr int kZone = 33;
// The WGS 84 ellipsoid's equatorial radius, metres.
constexpr double kWgs84EquatorRadius = 6378137.0;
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

// WGS 84 longitude and latitude (radians) to the datum and on through the
// projection step (on the datum's ellipsoid).
std::string DatumPipeline(const ProjDatum& d, const std::string& projection) {
  char text[768];
  std::snprintf(text, sizeof text,
                "+proj=pipeline +step +proj=cart +ellps=WGS84"
                " +step +proj=helmert +x=%.4f +y=%.4f +z=%.4f +rx=%.6f +ry=%.6f +rz=%.6f +s=%.6f"
                " +convention=coordinate_frame +exact"
                " +step +inv +proj=cart %s +step %s %s",
                d.x, d.y, d.z, d.rx, d.ry, d.rz, d.s, d.ellipsoid, projection.c_str(), d.ellipsoid);
  return text;
}

// WGS 84 longitude and latitude (radians) to the datum's UTM zone.
std::string UtmPipeline(const ProjDatum& d) { return DatumPipeline(d, "+proj=utm +zone=" + std::to_string(kZone)); }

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
  return kWgs84EquatorRadius * std::hypot(lat1 - lat2, std::remainder(lon1 - lon2, 2 * kPi) * std::cos(lat1));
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

// Grids whose zone or definition is a setting of each format: both formats
// on the same grid with a different zone or user grid, format 2 also on
// another datum. Each field must show the position page's text of its own
// format, and PROJ's numbers for that format's zone or user grid.

// User grid 1: transverse Mercator on 16 E in metres. User grid 2: on 15 E,
// in feet, with another scale and false origin.
UserGridRecord UserGrid(int n) {
  UserGridRecord g{};
  std::snprintf(g.name, sizeof g.name, "GRID%d", n);
  g.longitudeOfOrigin = (n == 1 ? 16.0 : 15.0) * kDeg;
  g.scaleFactor = n == 1 ? 0.9999 : 0.9996;
  g.unitToMetres = n == 1 ? 1.0 : kFoot;
  g.falseEasting = n == 1 ? 500000.0 : 200000.0;
  g.falseNorthing = n == 1 ? 0.0 : -4000000.0;
  return g;
}

// One format of a grid case: its zone setting's value, PROJ's projection
// step, the length of the text's unit in metres, where the easting digits
// start on line 1, and two lines to type with the easting and northing they
// name.
struct GridFormat {
  int32_t zone;
  const char* projection;
  double unit;
  size_t eastStart;
  const char* typed1;
  const char* typed2;
  double typedEast, typedNorth;
};

struct GridCase {
  const char* name;
  int32_t grid;
  const Setting<int32_t>* primaryZone;  // null: the grid has no zone setting
  const Setting<int32_t>* secondaryZone;
  double latDeg, lonDeg;  // the reference
  GridFormat primary, secondary;
};

const GridCase kGridCases[] = {
    {"French zones II and III", grid_type::kFrench, &setting::PrimaryFrenchZone, &setting::SecondaryFrenchZone,
     46.0, 3.0,
     {1,
      "+proj=lcc +lat_0=46.8 +lon_0=2.337229167 +lat_1=45.898918889 +lat_2=47.696014445 +k_0=1"
      " +x_0=600000 +y_0=200000",
      1.0, 4, "652000", "115000", 652000, 115000},
     {2,
      "+proj=lcc +lat_0=44.1 +lon_0=2.337229167 +lat_1=43.199291389 +lat_2=44.996093889 +k_0=1"
      " +x_0=600000 +y_0=200000",
      1.0, 4, "655000", "420000", 655000, 420000}},
    {"German strips 3 and 4", grid_type::kGerman, &setting::PrimaryGermanZone, &setting::SecondaryGermanZone,
     50.0, 10.5,
     {1, "+proj=tmerc +lat_0=0 +lon_0=9 +k_0=1 +x_0=500000 +y_0=0", 1.0, 2, "600000", "5540000", 600000,
      5540000},
     {2, "+proj=tmerc +lat_0=0 +lon_0=12 +k_0=1 +x_0=500000 +y_0=0", 1.0, 2, "400000", "5545000", 400000,
      5545000}},
    {"user grids 1 and 2", grid_type::kUser, nullptr, nullptr, 45.0, 16.0,
     {0, "+proj=tmerc +lat_0=0 +lon_0=16 +k_0=0.9999 +x_0=500000 +y_0=0", 1.0, 0, "00510000", "04990000",
      510000, 4990000},
     {0, "+proj=tmerc +lat_0=0 +lon_0=15 +k_0=0.9996 +x_0=200000 +y_0=-4000000", kFoot, 0, "00920000",
      "03230000", 920000, 3230000}},
};

// The number on a line from the given character: its digits up to the
// letter, the dashes of the user grid's layout skipped; NaN without digits.
double ReadNumber(const std::string& line, size_t start) {
  std::string digits;
  for (size_t i = start; i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '-');
       ++i)
    if (line[i] != '-') digits += line[i];
  return digits.empty() ? NAN : std::stod(digits);
}

class ProjectionDatumsTest : public testing::WaypointScreenTest {
 protected:
  ProjectionDatumsTest() {
    UserDatumStore::Validate(2);
    UserDatumStore::Put(UserDatum2(), 2);
    WriteSetting(setting::DistanceUnits, kMetric);
    WriteSetting(setting::PrimaryGridType, grid_type::kUtm);
    WriteSetting(setting::SecondaryGridType, grid_type::kUtm);
    WriteSetting(setting::UtmHemisphere, int32_t{0});
    UserGridStore::Put(UserGrid(1), 0);
    UserGridStore::Put(UserGrid(2), 1);
  }
  ~ProjectionDatumsTest() override {
    UserDatumStore::Validate(2);
    UserGridStore::Validate(2, "");
  }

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
  void TypeInto(WaypointProjectionScreen* screen, ProjectionControl control, const std::string& characters) {
    screen->FocusControl(control);
    Play(std::vector<Step>{Key(gui::kKeyEnter)} + Typed(characters) + std::vector<Step>{Key(gui::kKeyEnter)});
  }

  // A position field's entry: ENTER, then both lines typed.
  void TypeLines(WaypointProjectionScreen* screen, ProjectionControl control, const std::string& line1,
                 const std::string& line2) {
    screen->FocusControl(control);
    Play(std::vector<Step>{Key(gui::kKeyEnter)} + Typed(line1) + std::vector<Step>{Key(gui::kKeyEnter)} +
         Typed(line2) + std::vector<Step>{Key(gui::kKeyEnter)});
  }

  // A UTM field's entry: ENTER, North to the hemisphere question, then both
  // lines typed.
  void TypeUtm(WaypointProjectionScreen* screen, ProjectionControl control, const std::string& line1,
               const std::string& line2) {
    screen->FocusControl(control);
    Play(std::vector<Step>{Key(gui::kKeyEnter), Key(gui::kKeyEnter)} + Typed(line1) +
         std::vector<Step>{Key(gui::kKeyEnter)} + Typed(line2) + std::vector<Step>{Key(gui::kKeyEnter)});
  }

  static std::string Line(const LocationField* field, int n) { return field->Line(n)->Text(); }

  // The two lines of the field of format 1 (secondary false) or 2: on the
  // display, and the position page's text of the fix in that format.
  std::pair<std::string, std::string> ExpectPageTextShown(const WaypointProjectionScreen* screen,
                                                          bool secondary) const {
    const LocationField* field = secondary ? screen->SecondaryField() : screen->PrimaryField();
    const std::string line1 = Line(field, 1), line2 = Line(field, 2);
    EXPECT_TRUE(Shows(line1.c_str())) << line1;
    EXPECT_TRUE(Shows(line2.c_str())) << line2;

    PositionFormatTexts page{};
    FillPositionFormat(secondary, page);
    EXPECT_EQ(line1, page.line1) << "the position page's text of the point";
    EXPECT_EQ(line2, page.line2) << "the position page's text of the point";
    return {line1, line2};
  }

  // Both fields as the screen shows them against the position page's texts
  // of the same WGS 84 point (radians) and against PROJ.
  void ExpectFieldsShow(const WaypointProjectionScreen* screen, const DatumCase& c, double lat, double lon,
                        const char* where) {
    SetFix(lat / kDeg, lon / kDeg, 300.0f, 3, true);
    for (const bool secondary : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + ", " + where + (secondary ? ", secondary" : ", primary"));
      const auto [line1, line2] = ExpectPageTextShown(screen, secondary);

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

  void Use(const GridCase& c) {
    WriteSetting(setting::PrimaryGridType, c.grid);
    WriteSetting(setting::SecondaryGridType, c.grid);
    if (c.primaryZone != nullptr) {
      WriteSetting(*c.primaryZone, c.primary.zone);
      WriteSetting(*c.secondaryZone, c.secondary.zone);
    }
    WriteSetting(setting::PrimaryDatum, kDatumWgs84);
    WriteSetting(setting::SecondaryDatum, kDatumEd50);
    SetFix(c.latDeg, c.lonDeg, 300.0f, 3, true);
  }

  static const ProjDatum& ProjOf(bool secondary) { return secondary ? kProjEd50 : kProjWgs84; }

  // Both fields against the position page's texts of the same WGS 84 point
  // (radians) and against PROJ's easting and northing in the format's grid.
  void ExpectFieldsShow(const WaypointProjectionScreen* screen, const GridCase& c, double lat, double lon,
                        const char* where) {
    SetFix(lat / kDeg, lon / kDeg, 300.0f, 3, true);
    for (const bool secondary : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + ", " + where + (secondary ? ", secondary" : ", primary"));
      const GridFormat& format = secondary ? c.secondary : c.primary;
      const auto [line1, line2] = ExpectPageTextShown(screen, secondary);

      test::ProjPipeline proj(DatumPipeline(ProjOf(secondary), format.projection));
      ASSERT_TRUE(proj.valid());
      const PJ_COORD grid = proj.Forward(lon, lat);
      EXPECT_NEAR(ReadNumber(line1, format.eastStart), grid.xy.x / format.unit, kShownMetres) << line1;
      EXPECT_NEAR(ReadNumber(line2, 0), grid.xy.y / format.unit, kShownMetres) << line2;
    }
  }

  // The field typed in its format's grid: the projected point is PROJ's
  // inverse of the typed easting and northing, and the field shows them.
  void ExpectTypedBack(const WaypointProjectionScreen* screen, const GridCase& c, bool secondary) {
    SCOPED_TRACE(std::string(c.name) + (secondary ? ", secondary edited" : ", primary edited"));
    const GridFormat& format = secondary ? c.secondary : c.primary;
    test::ProjPipeline proj(DatumPipeline(ProjOf(secondary), format.projection));
    ASSERT_TRUE(proj.valid());
    const PJ_COORD wgs84 = proj.Inverse(format.typedEast * format.unit, format.typedNorth * format.unit);
    EXPECT_LT(HorizontalGap(screen->Projected().latitude, screen->Projected().longitude, wgs84.lpz.phi,
                            wgs84.lpz.lam),
              0.05);
    const LocationField* field = secondary ? screen->SecondaryField() : screen->PrimaryField();
    EXPECT_EQ(ReadNumber(Line(field, 1), format.eastStart), format.typedEast);
    EXPECT_EQ(ReadNumber(Line(field, 2), 0), format.typedNorth);
  }

  // Opens the screen on the case's settings and reference, runs the checks
  // on it and closes it.
  template <typename Case, typename Checks>
  void OnScreen(const Case& c, Checks checks) {
    Use(c);
    WaypointProjectionScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    checks(screen);
    screen->Destroy();
    RunLoop();
  }

  // Distance and bearing typed as the fields take them: the projected point
  // is the sphere's from the reference, and both fields show it.
  template <typename Case>
  void ExpectTypedProjection(WaypointProjectionScreen* screen, const Case& c, double latDeg, double lonDeg,
                             const char* distance, const char* bearing, double metres, double degrees) {
    TypeInto(screen, ProjectionControl::kDistance, distance);
    TypeInto(screen, ProjectionControl::kBearing, bearing);
    double lat = 0, lon = 0;
    ProjectOnSphere(latDeg * kDeg, lonDeg * kDeg, metres, degrees * kDeg, lat, lon);
    ASSERT_NEAR(screen->Projected().latitude, lat, 1e-9) << c.name;
    ASSERT_NEAR(screen->Projected().longitude, lon, 1e-9) << c.name;
    ExpectFieldsShow(screen, c, lat, lon, "projected");
  }
};

TEST_F(ProjectionDatumsTest, EachFieldInItsOwnDatumAtTheReferenceAndAProjectedPoint) {
  for (const DatumCase& c : kCases) {
    OnScreen(c, [&](WaypointProjectionScreen* screen) {
      ExpectFieldsShow(screen, c, 45.0 * kDeg, 16.0 * kDeg, "reference");
      // 0012.50 km at 060.00 degrees
      ExpectTypedProjection(screen, c, 45.0, 16.0, "001250", "06000", 12500.0, 60.0);
    });
  }
}

TEST_F(ProjectionDatumsTest, AnEditedFieldGoesBackToWgs84FromItsOwnDatum) {
  for (const DatumCase& c : kCases) {
    OnScreen(c, [&](WaypointProjectionScreen* screen) {
      TypeUtm(screen, ProjectionControl::kSecondary, "33590000", "4990000");
      ExpectEditedBack(screen, c, true, 590000, 4990000);
      ExpectFieldsShow(screen, c, screen->Projected().latitude, screen->Projected().longitude, "secondary edited");

      TypeUtm(screen, ProjectionControl::kPrimary, "33571234", "4979876");
      ExpectEditedBack(screen, c, false, 571234, 4979876);
      ExpectFieldsShow(screen, c, screen->Projected().latitude, screen->Projected().longitude, "primary edited");
    });
  }
}

// The grid cases, in the same fixture.
class ProjectionGridsTest : public ProjectionDatumsTest {};

TEST_F(ProjectionGridsTest, EachFieldInItsOwnFormatsZoneAndUserGrid) {
  for (const GridCase& c : kGridCases) {
    OnScreen(c, [&](WaypointProjectionScreen* screen) {
      ExpectFieldsShow(screen, c, c.latDeg * kDeg, c.lonDeg * kDeg, "reference");
      // 0007.50 km at 135.00 degrees
      ExpectTypedProjection(screen, c, c.latDeg, c.lonDeg, "000750", "13500", 7500.0, 135.0);
    });
  }
}

TEST_F(ProjectionGridsTest, AnEditedFieldReadsBackInItsOwnFormatsZoneAndUserGrid) {
  for (const GridCase& c : kGridCases) {
    OnScreen(c, [&](WaypointProjectionScreen* screen) {
      TypeLines(screen, ProjectionControl::kSecondary, c.secondary.typed1, c.secondary.typed2);
      ExpectTypedBack(screen, c, true);
      ExpectFieldsShow(screen, c, screen->Projected().latitude, screen->Projected().longitude, "secondary edited");

      TypeLines(screen, ProjectionControl::kPrimary, c.primary.typed1, c.primary.typed2);
      ExpectTypedBack(screen, c, false);
      ExpectFieldsShow(screen, c, screen->Projected().latitude, screen->Projected().longitude, "primary edited");
    });
  }
}

}  // namespace
}  // namespace ostrel
