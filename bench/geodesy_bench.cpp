// WGS 84 to a datum of the table and on to UTM, one position per call: ours
// beside PROJ's proj_trans running the same pipeline (the datum's seven
// parameters, coordinate-frame Helmert, UTM on the datum's ellipsoid).
// Prints the time ratio PROJ / ours per call at the end.
#include <benchmark/benchmark.h>
#include <proj.h>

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

void BM_OstrelDatumAndUtm(benchmark::State& state) {
  auto positions = Positions();
  const DatumRecord& datum = DatumTableEntry(kDatum);
  size_t i = 0;
  for (auto _ : state) {
    auto [lat, lon] = positions[i++ & 255];
    ConvertDatum(kWgs84ToDatum, kDatum, 0, lat, lon);
    int zone = UtmZoneFromLatLon(lat, lon);
    ProjectedPoint p{lat, lon, 0.0, 0.0};
    TransverseMercator(1, 0.0, UtmZoneCentralMeridian(static_cast<int16_t>(zone)), kUtmScale, p, datum);
    benchmark::DoNotOptimize(p);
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
  size_t i = 0;
  for (auto _ : state) {
    auto [lat, lon] = positions[i++ & 255];
    PJ_COORD out = proj_trans(pj, PJ_FWD, proj_coord(lon, lat, 0.0, 0.0));
    benchmark::DoNotOptimize(out);
  }
  proj_destroy(pj);
  proj_context_destroy(context);
}
BENCHMARK(BM_ProjDatumAndUtm);

}  // namespace

int main(int argc, char** argv) {
  return ostrel::bench::RunWithRatios(argc, argv, ostrel::bench::TimeKind::kReal,
                                      {{"BM_ProjDatumAndUtm", "BM_OstrelDatumAndUtm"}});
}
