// Great circles, destination points and angle wrapping, against GeographicLib's
// geodesics on the sphere of radius kEarthRadius.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <random>

#include "geodesy/earth/geoid_height.h"
#include "navigation/stores/nav_math.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kEarthRadius;
using testing::kPi;

// Flattening 0 turns the ellipsoid into a sphere, so a difference points to the formulas and not
// to the earth model.
const GeographicLib::Geodesic& Sphere() {
  static const GeographicLib::Geodesic sphere(kEarthRadius, 0.0);
  return sphere;
}

// Maps any angle into 0 to 2 pi: for -pi/2 the floor is -1, which adds one turn and gives 3*pi/2.
double WrapRadians(double a) { return a - 2 * kPi * std::floor(a / (2 * kPi)); }
// Takes the short way round, so 0.01 and 2*pi - 0.01 differ by 0.02 and not by almost a full turn.
double AngleDiff(double a, double b) { return std::fabs(std::remainder(a - b, 2 * kPi)); }

TEST(GreatCircle, AgreesWithGeographicLibOnTheSphere) {
  // The fixed seed gives the same pairs on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> lat(-89.0, 89.0), lon(-180.0, 180.0);
  struct Pair {
    double lat1, lon1, lat2, lon2;
  };
  // The chosen pairs cover an almost antipodal one, a crossing of the 180 degree meridian and a
  // distance of a few metres.
  std::vector<Pair> pairs = {{0, 0, 0, 179.9}, {52.1, 4.3, 40.7, -74.0}, {-33.9, 151.2, 51.5, -0.1},
                             {10, 179.5, 10, -179.5}, {60, 10, 60.0001, 10.0001}, {-80, 30, 79, -150}};
  for (int i = 0; i < 200; ++i) pairs.push_back({lat(random), lon(random), lat(random), lon(random)});
  for (const Pair& p : pairs) {
    double s12, azi1, azi2;
    Sphere().Inverse(p.lat1, p.lon1, p.lat2, p.lon2, s12, azi1, azi2);
    float back, distance, initial;
    GreatCircle(p.lat1 * kDeg, p.lon1 * kDeg, p.lat2 * kDeg, p.lon2 * kDeg, back, distance, initial);
    SCOPED_TRACE(::testing::Message() << p.lat1 << "," << p.lon1 << " -> " << p.lat2 << "," << p.lon2);
    // The relative part allows for float results, the fixed part for short distances: at 10,000 km
    // the limit is 10.05 m.
    EXPECT_NEAR(distance, s12, 1e-6 * s12 + 0.05);
    // Below one metre a bearing says little, so only the distance is compared.
    if (s12 < 1.0) continue;
    EXPECT_LT(AngleDiff(initial, WrapRadians(azi1 * kDeg)), 2e-5);
    // GeographicLib's azi2 is the forward azimuth at point 2; the back bearing
    // points the other way.
    EXPECT_LT(AngleDiff(back, WrapRadians(azi2 * kDeg + kPi)), 2e-5);
    EXPECT_GE(initial, 0.0f);
    // The upper end is included because GreatCircle can return a full turn, as the back bearing of
    // the due-south edge case shows.
    EXPECT_LE(initial, float(2 * kPi));
    EXPECT_GE(back, 0.0f);
    EXPECT_LE(back, float(2 * kPi));
  }
}

// Coordinates are in radians here. Two results are conventions that callers may meet: going due
// south the back bearing is 2*pi and not 0, and for identical points the distance and back bearing
// are 0 while the initial bearing is pi.
TEST(GreatCircle, EdgeCases) {
  struct Case {
    double lat1, lon1, lat2, lon2;
    float back, distance, initial;
  } cases[] = {
      {0, 0, 0, 0.001, float(3 * kPi / 2), float(0.001 * kEarthRadius), float(kPi / 2)},
      {0, 0, 0.001, 0, float(kPi), float(0.001 * kEarthRadius), 0.0f},
      {0.001, 0, 0, 0, float(2 * kPi), float(0.001 * kEarthRadius), float(kPi)},
      {0.3, 0.2, 0.3, 0.2, 0.0f, 0.0f, float(kPi)},
  };
  for (const Case& c : cases) {
    float back, distance, initial;
    GreatCircle(c.lat1, c.lon1, c.lat2, c.lon2, back, distance, initial);
    EXPECT_NEAR(distance, c.distance, 0.01);
    EXPECT_FLOAT_EQ(initial, c.initial);
    EXPECT_FLOAT_EQ(back, c.back);
  }
  float back, distance, initial;
  GreatCircle(0.0, 0.0, 0.0, kPi, back, distance, initial);
  // Opposite points lie half a circumference apart, pi times the radius. Every direction leads
  // there, so the bearings are not checked.
  EXPECT_NEAR(distance, 20015087.0, 2.0);
}

TEST(GreatCircle, ApproxDistanceTermOrdersByDistance) {
  float term;
  for (double d : {0.001, 0.01, 0.1, 1.0, 2.0}) {
    ApproxDistanceTerm(0.5, 0.1, 0.5, 0.1 + d, term);
    float back, distance, initial;
    GreatCircle(0.5, 0.1, 0.5, 0.1 + d, back, distance, initial);
    const double angle = distance / kEarthRadius;
    // The term is the squared chord on a unit sphere, about 0.919 for an angle of 1 radian. It
    // grows with the distance up to the opposite point, which makes it fit for ordering but not
    // for use as metres.
    EXPECT_NEAR(term, 2 * (1 - std::cos(angle)), 1e-6);
  }
  float nearer, farther;
  ApproxDistanceTerm(0.5, 0.1, 0.501, 0.1, nearer);
  const float returned = ApproxDistanceTerm(0.5, 0.1, 0.6, 0.1, farther);
  EXPECT_FLOAT_EQ(returned, farther);
  EXPECT_LT(nearer, farther);
}

TEST(WrapDegrees180, IntoHalfOpenRange) {
  // The range includes -180 but not 180, so 180 and 540 both give -180. For 3.0e7, taking off
  // 83333 turns (29999880) leaves 120.
  const float cases[][2] = {{180, -180}, {-180, -180}, {540, -180}, {179.5f, 179.5f},
                            {-181, 179}, {720, 0},     {-900, -180}, {3.0e7f, 120}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(WrapDegrees180(c[0]), c[1]) << c[0];
}

TEST(DestinationPoint, AgreesWithGeographicLibDirect) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> lat(-80.0, 80.0), lon(-180.0, 180.0), azi(0.0, 360.0),
      dist(1.0, 5.0e6);
  for (int i = 0; i < 100; ++i) {
    WaypointRecord from{}, to{};
    from.latitude = lat(random) * kDeg;
    from.longitude = lon(random) * kDeg;
    from.height = 100.0f;
    to.icon = 7;
    // Rounded to float before either calculation, so both sides work from the same distance and
    // bearing.
    const float distance = float(dist(random));
    const float bearing = float(azi(random) * kDeg);
    DestinationPoint(from, distance, bearing, to);
    double lat2, lon2;
    Sphere().Direct(from.latitude / kDeg, from.longitude / kDeg, bearing / kDeg, distance, lat2, lon2);
    EXPECT_NEAR(to.latitude / kDeg, lat2, 1e-5);  // float distance and bearing
    // Meridians converge towards the poles, so the same error on the ground is a larger longitude
    // error; dividing by the cosine widens the limit to match.
    EXPECT_LT(AngleDiff(to.longitude, lon2 * kDeg), 1e-5 * kDeg / std::cos(to.latitude));
    EXPECT_GT(to.longitude, -kPi);
    EXPECT_LE(to.longitude, kPi);
    EXPECT_EQ(to.icon, 7);  // other fields left alone
    // The height above the geoid is what stays constant, not the stored height. With geoid heights
    // of 40 at the start and 10 at the end, 100 would become 70.
    EXPECT_NEAR(to.height - GeoidHeight(to.latitude, to.longitude),
                from.height - GeoidHeight(from.latitude, from.longitude), 1e-3);
  }
}

TEST(DestinationPoint, ReachesThePole) {
  WaypointRecord from{}, to{};
  // A quarter of the circumference due north from the equator. Longitude has no meaning at the
  // pole, so only the latitude is checked.
  DestinationPoint(from, float(kEarthRadius * kPi / 2), 0.0f, to);
  EXPECT_NEAR(to.latitude, kPi / 2, 1e-6);
}

}  // namespace
}  // namespace ostrel
