// The map transform per point: the integer fast path that draws every map
// object beside the double conversion, and the fast path's construction,
// which runs after every change of the view and before every layer.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "mapview/view/map_transform.h"

namespace {

using namespace ostrel;

constexpr double kStep = 0.00001;  // the grid of the job and raster layers

// A turned view of about 1 km at 47 degrees north, quantised to 1e-5 degree.
MapTransform View() {
  MapTransform t;
  t.SetScaleAndCentre(191, 191, 8.5, -47.3, 38400.0, 0);
  t.RotateAbout({191, 191}, 0.3);
  t.CorrectLatitudeScale(191, 191);
  t.SetViewport({0, 0, 383, 383});
  const double quant[4] = {kStep, kStep, 0, 0}, extent[4] = {8.4, 8.6, -47.4, -47.2};
  t.SetQuantization(quant, extent);
  return t;
}

std::vector<std::pair<int32_t, int32_t>> Units() {
  std::mt19937 random(1);
  std::uniform_int_distribution<int32_t> dx(-1000, 1000);
  std::vector<std::pair<int32_t, int32_t>> units;
  for (int i = 0; i < 4096; ++i) units.emplace_back(850000 + dx(random), -4730000 + dx(random));
  return units;
}

void BM_QuantToScreenOffset(benchmark::State& state) {
  MapTransform t = View();
  auto units = Units();
  size_t i = 0;
  for (auto _ : state) {
    auto [x, y] = units[i++ & 4095];
    benchmark::DoNotOptimize(t.QuantToScreenOffset(x, y));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuantToScreenOffset);

void BM_QuantToScreen(benchmark::State& state) {
  MapTransform t = View();
  auto units = Units();
  size_t i = 0;
  for (auto _ : state) {
    auto [x, y] = units[i++ & 4095];
    benchmark::DoNotOptimize(t.QuantToScreen(x, y));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuantToScreen);

void BM_MapToScreen(benchmark::State& state) {
  MapTransform t = View();
  std::vector<std::pair<double, double>> points;
  for (auto [x, y] : Units()) points.emplace_back(x * kStep, y * kStep);
  size_t i = 0;
  for (auto _ : state) {
    auto [x, y] = points[i++ & 4095];
    benchmark::DoNotOptimize(t.MapToScreen(x, y));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapToScreen);

void BM_BuildFixedPoint(benchmark::State& state) {
  MapTransform t = View();
  const double quant[4] = {kStep, kStep, 0, 0}, extent[4] = {8.4, 8.6, -47.4, -47.2};
  for (auto _ : state) {
    t.SetQuantization(quant, extent);  // copies the grid and rebuilds
    benchmark::DoNotOptimize(t.FixA);
  }
}
BENCHMARK(BM_BuildFixedPoint);

}  // namespace

BENCHMARK_MAIN();
