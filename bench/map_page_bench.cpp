// One periodic step of the map page (the 700 ms tick) with the horizontal
// profile strip over the demonstration town's elevation layer: the
// separator, the strip's re-evaluation, the overlays' update cycle, the
// page drawn with the profile graph's 239 samples and presented. The tick
// is the ceiling; the goal is a few milliseconds. A second case with the
// two data fields shows what the profile adds.
#include <benchmark/benchmark.h>

#include <memory>

#include "frame/settings/settings_store.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_status.h"
#include "mapview/view/map_coordinates.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/screen/map_scale_display.h"
#include "mapview/screen/map_startup.h"
#include "mapview/screen/map_update.h"
#include "navigation/track/fix_pipeline.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "screens/nav/map/map_page.h"
#include "screens/nav/profile/profile_graph.h"
#include "bench/demo_town_root.h"
#include "tests/support/maths_constants.h"

namespace {

using namespace ostrel;

using ostrel::testing::kDeg;
constexpr double kTickMs = 700;

struct Kit {
  gui::GuiDisplay display;
  gui::GuiMessageQueue queue;
  std::unique_ptr<gui::GuiDesktop> desktop;
};

// The town on a device root, started as the program starts its map, and the
// kit the page lives in; made once.
Kit* StartTown() {
  static Kit* kit = []() -> Kit* {
    static Kit k;
    bench::DemoTownRoot installed;
    gui::GuiDisplay::SetInstance(&k.display);
    k.desktop = std::make_unique<gui::GuiDesktop>(gui::GuiRect(0, 0, gui::kScreenWidth - 1, gui::kScreenHeight - 1));
    GetMapCanvas().Create(&k.display);
    PositionFix fix{};
    fix.latitude = 45.0 * kDeg;
    fix.longitude = 16.0 * kDeg;
    fix.height = 280.0f;
    fix.fixMode = 3;
    fix.valid = 1;
    SetCurrentFix(fix, FixHeader{}, false);
    if (!bench::LoadStartupMaps()) return nullptr;
    SetInitialMapZoom();
    RunMapUpdate();
    return &k;
  }();
  return kit;
}

void PeriodicStep(benchmark::State& state, int32_t extra) {
  Kit* kit = StartTown();
  if (kit == nullptr) {
    state.SkipWithError("the demonstration town did not start");
    return;
  }
  WriteSetting(setting::MapDataStripShown, int32_t{1});
  WriteSetting(setting::MapPageExtra, extra);
  WriteSetting(setting::MapOrientation, kOrientationTrackUp);
  auto* page = new MapPage();
  kit->desktop->Add(page, true);
  page->Message(gui::GuiMessage(gui::kMsgPeriodic));  // the strip follows the choice
  if (extra == 2 && page->StripKind() != MapPage::Strip::kProfile) {
    state.SkipWithError("no profile strip: the elevation layer is not shown");
  }
  for (auto _ : state) page->Message(gui::GuiMessage(gui::kMsgPeriodic));
  int16_t minimum = 0, maximum = 0;
  GetProfileElevationRange(minimum, maximum);
  state.counters["profile_max_m"] = maximum;
  state.counters["tick_ms"] = kTickMs;
  kit->desktop->Remove(page, false);
  delete page;
  kit->queue.Clear();
}

void BM_MapPageTickWithProfile(benchmark::State& state) { PeriodicStep(state, 2); }
BENCHMARK(BM_MapPageTickWithProfile)->Unit(benchmark::kMillisecond);

void BM_MapPageTickWithDataFields(benchmark::State& state) { PeriodicStep(state, 0); }
BENCHMARK(BM_MapPageTickWithDataFields)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
