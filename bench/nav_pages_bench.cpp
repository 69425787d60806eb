// One draw of the drawn navigation pages on the headless display: the
// satellite status page with 12 GPS and 2 SBAS satellites in the sky plot
// and their bars, and the road view window with a 30-leg route ahead, the
// sun, the moon and the destination on the sky band; the compass card's
// periodic redraw (fields and card apart) and the heading rose's draw, on
// the same route with the sun and moon up; the speedometer's periodic tick
// (values, dial step, whole page drawn) at 60 km/h with its band.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "comm/receiver/state/satellite_snapshot.h"
#include "frame/base/atomic_section.h"
#include "frame/language/font_roles.h"
#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "frame/base/time_units.h"
#include "geodesy/earth/sun_moon.h"
#include "navigation/almanac/receiver_channel_table.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/state/navigation_state.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"
#include "frame/time/gps_clock.h"
#include "screens/nav/pages/compass_card_page.h"
#include "screens/nav/pages/heading_rose_page.h"
#include "screens/nav/pages/road_view_page.h"
#include "screens/nav/pages/road_view_window.h"
#include "screens/nav/pages/satellite_status_page.h"
#include "screens/nav/pages/speedometer_page.h"
#include "bench/screen_kit.h"
#include "tests/support/maths_constants.h"

namespace {

using namespace ostrel;

using ostrel::testing::kDeg;

// The screen kit with the English fonts and a navigation state.
struct Kit : bench::ScreenKit {
  Kit() {
    ResetFontAssignment();
    SelectLanguageFonts(0);
    InitNavigationState(2);
    // An hour of GPS week 2319 (June 2024) with the sun and the moon above
    // the horizon at 47 N, 8 E.
    for (int32_t hour = 0; hour < 7 * 24; ++hour) {
      SunMoonSky sky{};
      ComputeSunMoonEvents(47.0 * kDeg, 8.0 * kDeg, 2319, hour * kSecondsPerHour, sky);
      SetGpsClock(hour * kSecondsPerHour, 2319);
      if (sky.sunAltitude > 10 && sky.moonAltitude > 10) break;
    }
  }
};

void FillSatellites() {
  ResetSatelliteSnapshots();
  ResetReceiverChannelTable();
  SatelliteSnapshot& s = WorkingSatelliteSnapshot();
  for (int i = 0; i < 12; ++i) {
    SnapshotEntry& e = s.entries[s.count++];
    e.azimuth = int16_t(30 * i + 7);
    e.elevation = uint8_t(10 + 6 * i);
    e.satellite = uint8_t(i + 1);
    e.present = 1;
    WriteReceiverChannel(i + 1, 40 * 64, 0, uint16_t(20 + 2 * i), 5, uint8_t(i + 1));
  }
  SbasSatelliteList& list = WorkingSbasSatelliteList();
  for (int k = 0; k < 2; ++k) {
    list.entries[k] = {int16_t(150 + 60 * k), uint8_t(30), uint8_t(33 + 2 * k)};
    list.channel[k] = uint8_t(12 + k);
    WriteReceiverChannel(13 + k, 40 * 64, 0, 40, 3, uint8_t(33 + 2 * k));
  }
  list.count = 2;
  PublishSatelliteSnapshot();
  StatusFlags().store(kStatusTimeValid | kStatusPositionAvailable | kStatusReceiverPosition | 0x4);
}

void BM_SatelliteStatusPageDraw(benchmark::State& state) {
  Kit kit;
  FillSatellites();
  auto* page = new SatelliteStatusPage;
  kit.desktop.Add(page, true);
  kit.Settle();
  for (auto _ : state) {
    page->Draw();
    benchmark::DoNotOptimize(kit.display.Surface()[0]);
  }
  state.SetLabel("one draw");
}
BENCHMARK(BM_SatelliteStatusPageDraw)->Unit(benchmark::kMicrosecond);

void BuildLongRoute() {
  WaypointStore::Validate(2);
  for (int i = 0; i <= 30; ++i) {
    WaypointRecord w{};
    std::memcpy(w.name, "RTE     ", 8);
    w.name[3] = char('A' + i % 26);
    w.latitude = (47.0 + 0.004 * i) * kDeg;
    w.longitude = (8.0 + 0.003 * (i % 3)) * kDeg;
    WaypointStore::Put(w, i);
  }
  RouteStore::DeleteAll();
  RouteStore::ResetUnderConstruction(0);
  for (int i = 0; i < 30; ++i)
    RouteStore::AppendLegBetween(0, {kRoutePointWaypoint, int16_t(i)}, {kRoutePointWaypoint, int16_t(i + 1)});
  RouteStore::Commit(0);
  ActivateRoute(0);
}

void StandOnTheRoute() {
  BuildLongRoute();
  PositionFix fix{};
  fix.latitude = 47.0 * kDeg;
  fix.longitude = 8.0 * kDeg;
  fix.fixMode = 3;
  fix.valid = 1;
  {
    AtomicSection atomic;
    GetCurrentFixBlock().fix = fix;
  }
  StatusFlags().store(kStatusPositionAvailable | kStatusTimeValid);
  VelocityRecord velocity{};
  velocity.speed = 3.0f;
  velocity.course = float(10 * kDeg);
  StoreVelocity(velocity);
  NavSolution solution{};
  solution.turn = float(5 * kDeg);
  solution.distance = 400.0f;
  SetNavSolution(solution);
}

void BM_RoadViewDraw(benchmark::State& state) {
  Kit kit;
  StandOnTheRoute();
  WriteSetting(setting::RoadViewScale, int32_t{1});
  auto* page = new RoadViewPage;
  kit.desktop.Add(page, true);
  kit.Settle();
  RoadViewWindow* view = page->View();
  for (auto _ : state) {
    view->Draw();
    benchmark::DoNotOptimize(kit.display.Surface()[0]);
  }
  state.counters["quads"] = view->QuadCount();
  state.counters["sun_up"] = view->SunAltitude() >= 0;
  state.counters["moon_up"] = view->MoonAltitude() >= 0;
}
BENCHMARK(BM_RoadViewDraw)->Unit(benchmark::kMicrosecond);

void BM_CompassCardPeriodicRedraw(benchmark::State& state) {
  Kit kit;
  StandOnTheRoute();
  auto* page = new CompassCardPage(0);
  kit.desktop.Add(page, true);
  kit.Settle();
  for (auto _ : state) {
    page->Update();
    page->RedrawFields();
    page->RedrawCard();
    benchmark::DoNotOptimize(kit.display.Surface()[0]);
  }
  state.SetLabel("fields and card apart");
}
BENCHMARK(BM_CompassCardPeriodicRedraw)->Unit(benchmark::kMicrosecond);

void BM_HeadingRoseDraw(benchmark::State& state) {
  Kit kit;
  StandOnTheRoute();
  auto* page = new HeadingRosePage;
  kit.desktop.Add(page, true);
  kit.Settle();
  for (auto _ : state) {
    page->Draw();
    benchmark::DoNotOptimize(kit.display.Surface()[0]);
  }
  state.SetLabel("one draw");
}
BENCHMARK(BM_HeadingRoseDraw)->Unit(benchmark::kMicrosecond);

void BM_SpeedometerPeriodicRedraw(benchmark::State& state) {
  Kit kit;
  StandOnTheRoute();
  WriteSetting(setting::SpeedUnits, int32_t{2});
  VelocityRecord velocity{};
  velocity.speed = velocity.speedCopy = float(60.0 / 3.6);
  StoreVelocity(velocity);
  auto* page = new SpeedometerPage;
  kit.desktop.Add(page, true);
  kit.Settle();
  const gui::GuiMessage tick(gui::kMsgPeriodic, 0);
  for (auto _ : state) {
    page->Message(tick);
    benchmark::DoNotOptimize(kit.display.Surface()[0]);
  }
  state.SetLabel("one periodic tick");
}
BENCHMARK(BM_SpeedometerPeriodicRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
