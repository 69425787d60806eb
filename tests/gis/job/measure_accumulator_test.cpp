// The running length and area of a line or area being logged: the formula's
// own values, computed here apart, and GeographicLib's geodesic polygon area
// as a bound on what the approximation gives for a small field.
#include "gis/job/measure_accumulator.h"
#include "tests/support/maths_constants.h"

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/LocalCartesian.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <cmath>
#include <vector>

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kEarthRadius;
using testing::kPi;

struct LatLon {
  double lat, lon;  // degrees
};

// Fixes hold radians. The remaining fields stay zero.
PositionFix FixAt(const LatLon& p) {
  PositionFix fix{};
  fix.latitude = p.lat * kDeg;
  fix.longitude = p.lon * kDeg;
  return fix;
}

// Needs at least one point, because the first one starts the measurement and the others are added
// to it in order.
MeasureAccumulator Measure(const std::vector<LatLon>& points, bool close) {
  MeasureAccumulator measure;
  measure.Start(FixAt(points[0]));
  for (size_t i = 1; i < points.size(); ++i) measure.Add(FixAt(points[i]));
  if (close) measure.Close();
  return measure;
}

// The trapezoid sum over the ring closed back to the first point, scaled by
// the cosine of the middle latitude, and the side lengths at mean latitudes,
// written out here once more.
struct Expected {
  double length = 0, closing = 0, area = 0;
};
// The sign of the area gives the direction. For a square of side d counter-clockwise from latitude
// L, the eastward side adds d * L and the westward one subtracts d * (L + d), which leaves -d * d.
Expected Reference(const std::vector<LatLon>& points) {
  // Brings a longitude step into the range above -pi up to and including pi, so -pi itself becomes
  // pi.
  auto wrap = [](double d) {
    while (d > kPi) d -= 2 * kPi;
    while (d <= -kPi) d += 2 * kPi;
    return d;
  };
  auto side = [&](const LatLon& a, const LatLon& b) {
    double mean = (a.lat + b.lat) / 2 * kDeg;
    double dLon = wrap((b.lon - a.lon) * kDeg), dLat = (b.lat - a.lat) * kDeg;
    return kEarthRadius * std::hypot(std::cos(mean) * dLon, dLat);
  };
  Expected e;
  double sum = 0, low = points[0].lat, high = points[0].lat;
  for (size_t i = 0; i < points.size(); ++i) {
    const LatLon& a = points[i];
    // The modulo joins the last point to the first, so the area covers the closed ring, while the
    // length below leaves that closing side out.
    const LatLon& b = points[(i + 1) % points.size()];
    sum += wrap((b.lon - a.lon) * kDeg) * (a.lat + b.lat) / 2 * kDeg;
    low = std::min(low, a.lat);
    high = std::max(high, a.lat);
    if (i + 1 < points.size()) e.length += side(a, b);
  }
  e.closing = side(points.back(), points.front());
  e.area = sum * std::cos((low + high) / 2 * kDeg) * kEarthRadius * kEarthRadius;
  return e;
}

TEST(MeasureAccumulator, GivesTheFormulasValuesAfterEveryFix) {
  const std::vector<LatLon> ring = {{45.0, 7.0}, {45.0004, 7.0011}, {45.0021, 7.0013}, {45.0017, 6.9995}};
  // Checks each prefix of the ring, as the values must hold after each fix. With two points the
  // sides out and back cancel, so the area is 0.
  for (size_t n = 2; n <= ring.size(); ++n) {
    std::vector<LatLon> part(ring.begin(), ring.begin() + long(n));
    MeasureAccumulator m = Measure(part, false);
    Expected e = Reference(part);
    EXPECT_NEAR(m.length, e.length, 1e-7) << n;
    EXPECT_NEAR(m.closingSide, e.closing, 1e-7) << n;
    EXPECT_NEAR(m.perimeter, e.length + e.closing, 1e-7) << n;
    EXPECT_NEAR(m.area, e.area, 1e-6) << n;
    // The first point is the southernmost of the ring, so the minimum stays the same for each
    // prefix.
    EXPECT_EQ(m.minLatitude, 45.0 * kDeg);
  }
  MeasureAccumulator closed = Measure(ring, true);
  Expected e = Reference(ring);
  EXPECT_FALSE(closed.started);
  EXPECT_NEAR(closed.length, e.length + e.closing, 1e-7) << "closing adds the last side";
  EXPECT_NEAR(closed.area, e.area, 1e-6);
  EXPECT_NEAR(closed.closingSide, 0.0, 1e-9);
}

TEST(MeasureAccumulator, ASmallSquareAgreesWithTheGeodesicArea) {
  // A 100 m square at 45 N, its corners laid out on the ellipsoid.
  GeographicLib::LocalCartesian local(45.0, 7.0, 0.0);
  GeographicLib::PolygonArea polygon(GeographicLib::Geodesic::WGS84());
  std::vector<LatLon> square;
  // The corners run counter-clockwise: east, north, then back west.
  for (auto [east, north] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}}) {
    double lat, lon, h;
    local.Reverse(east, north, 0.0, lat, lon, h);
    square.push_back({lat, lon});
    polygon.AddPoint(lat, lon);
  }
  double perimeter = 0, area = 0;
  // The second argument asks for a signed area. GeographicLib counts counter-clockwise as positive
  // and the accumulator as negative, so the comparison uses absolute values.
  polygon.Compute(false, true, perimeter, area);
  MeasureAccumulator m = Measure(square, true);
  // Half a percent is about 50 square metres of the 10000, and 2 metres of the 400 metre
  // perimeter.
  EXPECT_NEAR(std::abs(m.area), std::abs(area), 0.005 * std::abs(area));
  EXPECT_NEAR(m.length, perimeter, 0.005 * perimeter);
  EXPECT_LT(m.area, 0.0) << "counter-clockwise";
}

TEST(MeasureAccumulator, StepsAcrossTheDateLineStayShort) {
  std::vector<LatLon> line = {{-17.0, 179.9995}, {-17.0, -179.9995}, {-17.001, -179.9995}};
  MeasureAccumulator m = Measure(line, false);
  // The raw longitude difference is -359.999 degrees, which wraps to an eastward step of 0.001
  // degree, roughly 106 metres at this latitude.
  double eastStep = 0.001 * kDeg * kEarthRadius * std::cos(17.0 * kDeg);
  EXPECT_NEAR(m.length, eastStep + 0.001 * kDeg * kEarthRadius, 0.01);
  // The three points enclose a triangle of about 106 by 111 metres, near 5900 square metres. A
  // step that was not wrapped would go far beyond the limit.
  EXPECT_LT(std::abs(m.area), 1.0e4);
  EXPECT_DOUBLE_EQ(WrapLongitudeStep(kPi), kPi);
  EXPECT_DOUBLE_EQ(WrapLongitudeStep(-kPi), kPi);
  EXPECT_NEAR(WrapLongitudeStep(1.5 * kPi), -0.5 * kPi, 1e-12);
}

TEST(MeasureAccumulator, NothingIsAddedBeforeStart) {
  MeasureAccumulator m;
  // Without a first fix there is no side to measure, so the call leaves the sums at zero.
  m.Add(FixAt({45.0, 7.0}));
  EXPECT_EQ(m.length, 0.0);
  EXPECT_EQ(m.area, 0.0);
}

}  // namespace
}  // namespace ostrel
