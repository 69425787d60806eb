// WGS 84 to a datum of the table and on to UTM, one position per call: ours
// beside PROJ's proj_trans running the same pipeline (the datum's seven
// parameters, coordinate-frame Helmert, UTM on the datum's ellipsoid).
// Prints the ratio of processor times ours / PROJ per call at the end, what
// differs, and (counter max_difference_mm) how far apart the two results
// lie over the positions: the same work gives the same grid position.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/projections/transverse_mercator.h"
#include "geodesy/grids/utm_zone.h"

namespace {

using namespace ostrel;

constexpr int16_t kDatum = 29;  // GERMA: seven parameters on the Bessel ellipsoid
constexpr double kUtmScale = 0.9996;
constexpr double kUtmFalseEasting = 500000.0;  // PROJ's utm adds it; ours gives the offset from the meridian
constexpr double kSameResultMm = 1.0;

std::vector<std::pair<double, double>> Positions() {
  std::vector<std::pair<double, double>> positions;
  for (int i = 0; i < 256; ++i)
    positions.emplace_back((47.5 + (i % 16) * 0.45) * kDegToRad, (6.2 + (i / 16) * 0.35) * kDegToRad);
  return positions;
}

std::string ProjPipeline() {
  const DatumRecord& d = DatumTableEntry(kDatum);
  char text[512];
  std::snprintf(text, sizeof text,
                "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +x=%.6f +y=%.6f "
                "+z=%.6f +rx=%.9f +ry=%.9f +rz=%.9f +s=%.9f +convention=coordinate_frame +exact "
                "+step +inv +proj=cart +a=%.6f +rf=%.12f +step +proj=utm +zone=32 +a=%.6f +rf=%.12f",
                d.dx, d.dy, d.dz, d.rx, d.ry, d.rz, d.scalePpm, d.semiMajorAxis, 1.0 / d.flattening,
                d.semiMajorAxis, 1.0 / d.flattening);
  return text;
}

// Ours: the datum shift, the zone of the position, the projection.
ProjectedPoint OstrelDatumAndUtm(double lat, double lon) {
  ConvertDatum(kWgs84ToDatum, kDatum, 0, lat, lon);
  const int zone = UtmZoneFromLatLon(lat, lon);
  ProjectedPoint p{lat, lon, 0.0, 0.0};
  TransverseMercator(1, 0.0, UtmZoneCentralMeridian(static_cast<int16_t>(zone)), kUtmScale, p,
                     DatumTableEntry(kDatum));
  return p;
}

void BM_OstrelDatumAndUtm(benchmark::State& state) {
  auto positions = Positions();
  size_t i = 0;
  for (auto _ : state) {
    auto [lat, lon] = positions[i++ & 255];
    benchmark::DoNotOptimize(OstrelDatumAndUtm(lat, lon));
  }
}
BENCHMARK(BM_OstrelDatumAndUtm);

void BM_ProjDatumAndUtm(benchmark::State& state) {
  auto positions = Positions();
  PJ_CONTEXT* context = proj_context_create();
  PJ* pj = proj_create(context, ProjPipeline().c_str());
  if (!pj) {
    state.SkipWithError("PROJ pipeline not created");
    proj_context_destroy(context);
    return;
  }
  // The two results over the positions, before the timing.
  double farthest = 0;
  for (auto [lat, lon] : positions) {
    const PJ_COORD theirs = proj_trans(pj, PJ_FWD, proj_coord(lon, lat, 0.0, 0.0));
    const ProjectedPoint ours = OstrelDatumAndUtm(lat, lon);
    const double apart = std::hypot(ours.x + kUtmFalseEasting - theirs.xy.x, ours.y - theirs.xy.y);
    farthest = std::isfinite(apart) ? std::max(farthest, apart) : HUGE_VAL;
  }
  size_t i = 0;
  for (auto _ : state) {
    auto [lat, lon] = positions[i++ & 255];
    PJ_COORD out = proj_trans(pj, PJ_FWD, proj_coord(lon, lat, 0.0, 0.0));
    benchmark::DoNotOptimize(out);
  }
  proj_destroy(pj);
  proj_context_destroy(context);
  state.counters["max_difference_mm"] = farthest * 1e3;
  if (!(farthest * 1e3 <= kSameResultMm)) state.SkipWithError("PROJ and ours do not give the same grid positions");
}
BENCHMARK(BM_ProjDatumAndUtm);

}  // namespace

int main(int argc, char** argv) {
  return ostrel::bench::RunWithRatios(
      argc, argv, ostrel::bench::TimeKind::kCpu, {{"BM_OstrelDatumAndUtm", "BM_ProjDatumAndUtm"}},
      {"Same work: WGS 84 latitude and longitude to the German datum (seven parameters, coordinate-frame "
       "Helmert through geocentric coordinates, Bessel ellipsoid) and on to UTM, one position per call; "
       "max_difference_mm says how far apart the results lie.",
       "What differs: ours finds each position's zone and leaves out the false easting; PROJ's pipeline "
       "is built once for zone 32 (every position's) and adds it."});
}
