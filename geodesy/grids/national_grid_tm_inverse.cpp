/*
 * Inverts the projection by repeated correction: each guess is projected forward, and the miss in
 * metres shifts the x and y fed to the series inverse.
 */
#include "geodesy/grids/national_grid_tm_inverse.h"

#include <cmath>

#include "geodesy/projections/transverse_mercator.h"

namespace ostrel {
namespace {

constexpr double kClosure = 1e-4;  // metres
constexpr int kMaxCorrections = 10;

}  // namespace

void TransverseMercatorInverseSolved(double lat0, double lon0, double k0, ProjectedPoint& p,
                                     const DatumRecord& datum) {
  // A copy, so that p.x and p.y stay the fixed target.
  ProjectedPoint guess = p;
  TransverseMercator(0, lat0, lon0, k0, guess, datum);
  for (int step = 0; step < kMaxCorrections; ++step) {
    ProjectedPoint back{guess.lat, guess.lon, 0.0, 0.0};
    TransverseMercator(1, lat0, lon0, k0, back, datum);
    const double dx = p.x - back.x;
    const double dy = p.y - back.y;
    // A NaN stops the loop too: nothing better can be found from it.
    if (!(std::fabs(dx) > kClosure || std::fabs(dy) > kClosure)) break;
    // Shifts add up: a result 0.3 m short is next asked for 0.3 m more.
    guess.x += dx;
    guess.y += dy;
    TransverseMercator(0, lat0, lon0, k0, guess, datum);
  }
  p.lat = guess.lat;
  p.lon = guess.lon;
}

}  // namespace ostrel
