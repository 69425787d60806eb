// The fix pipeline per fix and the great-circle computation.
#include <benchmark/benchmark.h>

#include "frame/settings_store.h"
#include "navigation/fix_pipeline.h"
#include "navigation/nav_math.h"

namespace {

void BM_ProcessNewFix(benchmark::State& state) {
  ostrel::ResetSettingsToFactory();
  ostrel::InitNavigationState(2);
  ostrel::PositionFix fix{};
  fix.week = 2200;
  fix.fixMode = 3;
  fix.latitude = 0.9;
  ostrel::VelocityRecord velocity{};
  velocity.north = 1.5;
  double t = 0.0;
  for (auto _ : state) {
    fix.secondsOfWeek = t;
    fix.latitude += 2e-8;
    ostrel::ProcessNewFix(fix, ostrel::FixHeader{}, velocity);
    t += 1.0;
    if (t >= 604800.0) t = 0.0;
  }
}
BENCHMARK(BM_ProcessNewFix);

void BM_GreatCircle(benchmark::State& state) {
  float back, distance, initial;
  double lat = 0.1;
  for (auto _ : state) {
    ostrel::GreatCircle(lat, 0.2, 0.7, -1.1, back, distance, initial);
    benchmark::DoNotOptimize(distance);
    lat += 1e-9;
  }
}
BENCHMARK(BM_GreatCircle);

}  // namespace

BENCHMARK_MAIN();
