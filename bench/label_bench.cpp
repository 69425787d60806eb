// Label placement: LabelManager::Place over full pools (in each half 10
// point, 25 segment and 10 area labels, crowded over the map image), and
// StreetLabeler::Place over 96 names of 16 segments each. Both run after
// every map render with labels on, inside the render's time budget.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

#include "frame/language/ui_language.h"
#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/street_labeler.h"
#include "mapview/render/symbology.h"
#include "mapview/view/map_set.h"
#include "platform/gui/core/display.h"

namespace {

using namespace ostrel;

// The static's initializer runs the set-up once per process, so both benchmarks can call this and
// the second call does nothing. The display is static too, because the canvas is given its address
// and goes on being used after the lambda returns.
void PrepareCanvas() {
  static bool ready = [] {
    static gui::GuiDisplay display;
    ResetSettingsToFactory();
    GetMapCanvas().Create(&display);
    InitDrawingState();
    BuildColorMap();
    ApplyLanguageFonts();
    SetCurrentSurface(kSurfaceMapImage);
    SetTextFont(DefaultMapTextFont());
    return true;
  }();
  (void)ready;
}

const char* const kNames[] = {"Ashford", "Main St", "Riverside", "North Park", "Mill", "Oak", "Kingsbridge",
                              "Lake View", "Elm", "Harbour Rd", "Station", "Hill"};

// `bottom` itself is never drawn, since the distribution includes both its ends: 0 and 191 give y
// from 0 to 190.
LabelRecord RandomLabel(std::mt19937& rng, int32_t kind, int32_t top, int32_t bottom) {
  std::uniform_int_distribution<int32_t> x(0, 382), y(top, bottom - 1), name(0, std::size(kNames) - 1),
      priority(0, 30), half(5, 30);
  LabelRecord r;
  // Cleared first, so that the fields not set below, such as the Constraint of point and area
  // labels, don't hold leftovers.
  ClearLabelRecord(r);
  r.Drawer = &LabelTextDrawer();
  r.AnchorKind = kind;
  r.AnchorX = r.CentreX = x(rng);
  r.AnchorY = r.CentreY = y(rng);
  r.Priority = uint8_t(priority(rng));
  std::snprintf(r.Text, sizeof r.Text, "%s", kNames[name(rng)]);
  if (kind == kSegmentLabel) {
    // The constraint is a box around the anchor, a third as high as it is wide: anchor (100, 90)
    // with h = 30 gives (70, 80) to (130, 100). Near an edge it may reach outside the image.
    const int32_t h = half(rng);
    r.Constraint[0] = r.AnchorX - h;
    r.Constraint[1] = r.AnchorY - h / 3;
    r.Constraint[2] = r.AnchorX + h;
    r.Constraint[3] = r.AnchorY + h / 3;
  }
  return r;
}

void BM_LabelManagerPlaceFullPools(benchmark::State& state) {
  PrepareCanvas();
  LabelManager& labels = GetLabelManager();
  labels.SetRect(kMapImageRect);
  labels.SetInnerRect(kMapImageRect);
  // The fixed seed repeats the same labels on every run. The generator runs on through the loop,
  // so each iteration still gets a new layout.
  std::mt19937 rng(1);
  int64_t placed = 0;
  for (auto _ : state) {
    // Emptying and refilling the pools stays outside the measured time.
    state.PauseTiming();
    labels.Reset();
    ClearPendingLabels();
    const int32_t rows[2][2] = {{0, 191}, {192, 383}};
    for (const auto& r : rows) {
      for (int k = 0; k < 10; ++k) labels.Add(RandomLabel(rng, kPointLabel, r[0], r[1]));
      for (int k = 0; k < 25; ++k) labels.Add(RandomLabel(rng, kSegmentLabel, r[0], r[1]));
      for (int k = 0; k < 10; ++k) labels.Add(RandomLabel(rng, kAreaLabel, r[0], r[1]));
    }
    state.ResumeTiming();
    labels.Place();
    placed = labels.Count() + labels.Lower().Count();
  }
  state.counters["placed"] = double(placed);
}
BENCHMARK(BM_LabelManagerPlaceFullPools)->Unit(benchmark::kMicrosecond);

void BM_StreetLabelerPlaceFullNames(benchmark::State& state) {
  PrepareCanvas();
  StreetLabeler& streets = GetStreetLabeler();
  streets.SetRect(kMapImageRect);
  streets.SetMetrics();
  LabelManager& labels = GetLabelManager();
  labels.SetRect(kMapImageRect);
  labels.Reset();
  std::mt19937 rng(2);
  std::uniform_int_distribution<int32_t> at(0, 383), step(-60, 60);
  int64_t kept = 0, stored = 0;
  for (auto _ : state) {
    state.PauseTiming();
    streets.Reset();
    // Each name has its own number, so no two share their segments.
    for (int n = 0; n < int(StreetLabeler::kNameCapacity); ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "Street %d", n);
      for (uint32_t s = 0; s < StreetLabeler::kSegmentsPerName; ++s) {
        const MapImagePoint a{at(rng), at(rng)};
        // The remainder lies in -39..39, so b is 6 to 84 pixels right of a, and the segment never
        // runs leftwards or vertically: a step of -60 leaves -20 and gives 25.
        const MapImagePoint b{a.x + 5 + step(rng) % 40 + 40, a.y + step(rng)};
        streets.AddSegment(a, b, name);
      }
    }
    // Summed from the labeler's own counts before Place runs, and restarted each time, so the
    // counter shows the last iteration alone.
    stored = 0;
    for (uint32_t n = 0; n < streets.NamesUsed(); ++n) stored += streets.Name(n).SegmentCount;
    state.ResumeTiming();
    streets.Place(labels);
    kept = streets.NamesUsed();
  }
  state.counters["segments offered"] = double(stored);
  state.counters["names kept"] = double(kept);
}
BENCHMARK(BM_StreetLabelerPlaceFullNames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
