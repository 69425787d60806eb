// The fix pipeline per fix and the great-circle computation.
// Waypoint name lookups and the name index rebuild in a full store.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/base/gps_time.h"
#include "frame/settings/settings_store.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/nav_math.h"
#include "navigation/guidance/nav_update.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"
#include "navigation/track/track_saved_route.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/support/maths_constants.h"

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
    if (t >= ostrel::kSecondsPerWeek) t = 0.0;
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

// A store of 1008 waypoints: 1000 user waypoints of distinct names in the
// index and the eight engine slots in use.
std::string WaypointName(int i) {
  char name[9];
  std::snprintf(name, sizeof name, "%c%06d", 'A' + i % 26, i);
  return name;
}

void FillWaypointStore() {
  ostrel::WaypointStore::Validate(2);
  for (int i = 0; i < ostrel::kWaypointSlots; ++i) {
    ostrel::WaypointRecord record{};
    const std::string name = WaypointName(i);
    std::memcpy(record.name, name.data(), name.size());
    ostrel::WaypointStore::Put(record, i);
  }
  ostrel::WaypointNameIndex::Rebuild();
}

// The last name in slot order: the linear search of the store goes through
// nearly every slot.
void BM_WaypointFindByNameInFullStore(benchmark::State& state) {
  FillWaypointStore();
  const std::string key = WaypointName(ostrel::kUserWaypointSlots - 1);
  int found = -1;
  for (auto _ : state) {
    ostrel::WaypointStore::FindByName(key.c_str(), found);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_WaypointFindByNameInFullStore);

void BM_WaypointNameIndexPrefixInFullStore(benchmark::State& state) {
  FillWaypointStore();
  const std::string key = WaypointName(506);
  int p = -1;
  for (auto _ : state) {
    ostrel::WaypointNameIndex::FindByPrefix(key.c_str(), p, 7);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_WaypointNameIndexPrefixInFullStore);

void BM_WaypointNameIndexRebuildFullStore(benchmark::State& state) {
  FillWaypointStore();
  for (auto _ : state) ostrel::WaypointNameIndex::Rebuild();
}
BENCHMARK(BM_WaypointNameIndexRebuildFullStore);

// One receiver epoch of guidance: the fix pipeline, then the navigation
// update towards a Goto destination 10 km north.
void BM_NavigationUpdatePerFix(benchmark::State& state) {
  ostrel::ResetSettingsToFactory();
  ostrel::WaypointStore::Validate(2);
  ostrel::InitNavigationState(2);
  ostrel::WaypointRecord target{};
  std::memcpy(target.name, "TARGET", 6);
  target.latitude = 0.9 + 10000.0 / ostrel::testing::kEarthRadius;
  target.longitude = 0.1;
  ostrel::WaypointStore::Put(target, 0);
  ostrel::PositionFix fix{};
  fix.week = 2200;
  fix.fixMode = 3;
  fix.latitude = 0.9;
  fix.longitude = 0.1;
  ostrel::VelocityRecord velocity{};
  velocity.north = 1.5;
  ostrel::ProcessNewFix(fix, ostrel::FixHeader{}, velocity);
  ostrel::StartGoto(0);
  double t = 1.0;
  for (auto _ : state) {
    fix.secondsOfWeek = t;
    fix.latitude += 1e-8;
    ostrel::ProcessNewFix(fix, ostrel::FixHeader{}, velocity);
    ostrel::UpdateNavigationOnFix();
    t += 1.0;
    if (t >= ostrel::kSecondsPerWeek) t = 0.0;
  }
  ostrel::ClearGoto();
}
BENCHMARK(BM_NavigationUpdatePerFix);

// Saving a full 2000-point track as a route (thinned to at most 31 points).
void BM_SaveFullTrackAsRoute(benchmark::State& state) {
  ostrel::ResetSettingsToFactory();
  ostrel::WaypointStore::Validate(2);
  ostrel::InitNavigationState(2);
  ostrel::track_log::Clear();
  ostrel::PositionFix fix{};
  fix.week = 2200;
  fix.fixMode = 3;
  for (int i = 0; i < 2000; ++i) {
    // A wandering walk, so thinning has corners to keep.
    fix.latitude = 0.9 + i * 2e-6;
    fix.longitude = 0.1 + ((i / 50) % 2 ? 1 : -1) * (i % 50) * 2e-6;
    fix.secondsOfWeek = i;
    ostrel::track_log::Append(fix, 10.0f * float(i));
  }
  for (auto _ : state) {
    int route = ostrel::track_log::BuildSavedTrack();
    benchmark::DoNotOptimize(route);
    state.PauseTiming();
    ostrel::WaypointStore::Validate(2);  // frees the saved route's waypoints and the route
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SaveFullTrackAsRoute);

}  // namespace

BENCHMARK_MAIN();
