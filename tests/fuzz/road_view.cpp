// The road view page drawing from whatever the stores hold: a route record
// as MEMORY.DAT may bring it (counts, points and legs of any value), its
// waypoints at any position (not-a-number included), any fix, velocity and
// navigation solution, with any range and north reference.
//
// Input: RoadViewScale (4), NorthReference (1), status word (4), the
// position fix (80), the velocity (48), the navigation solution, four
// waypoint positions (two doubles each) for slots 0..3, then the route
// record (492) followed as route 0.
#include <cstdint>
#include <cstring>

#include "frame/settings/settings_store.h"
#include "frame/base/atomic_section.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/base/status_flags.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/fix/position_fix.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"
#include "screens/nav/pages/road_view_page.h"
#include "screens/nav/pages/road_view_window.h"
#include "tests/fuzz/support/fuzz_screen.h"
#include "tests/fuzz/support/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  gui::GuiDesktop& desktop = fuzz::Desktop();
  fuzz::InputCursor in(data, size);
  WriteSetting(setting::RoadViewScale, in.Take<int32_t>());
  WriteSetting(setting::NorthReference, int32_t(in.Byte() & 1));
  StatusFlags().store(in.Take<uint32_t>());
  {
    PositionFix fix{};
    in.Take(&fix, sizeof fix);
    AtomicSection atomic;
    GetCurrentFixBlock().fix = fix;
  }
  VelocityRecord velocity{};
  in.Take(&velocity, sizeof velocity);
  StoreVelocity(velocity);
  NavSolution solution{};
  in.Take(&solution, sizeof solution);
  SetNavSolution(solution);
  for (int w = 0; w < 4; ++w) {
    WaypointRecord record{};
    std::memcpy(record.name, "FUZZ    ", 8);
    record.latitude = in.Take<double>();
    record.longitude = in.Take<double>();
    WaypointStore::Put(record, w);
  }
  // A record that passes its checksum, so that the start-up check looks at
  // what it holds.
  RouteRecord route{};
  in.Take(&route, sizeof route);
  route.checksum = int16_t(WordXorChecksum(&route, kRouteCheckedHalfwords));
  {
    AtomicSection atomic;
    GetRouteRecords()[0] = route;
  }
  RouteStore::Validate(0, false);
  ActivateRoute(0);

  auto* page = new RoadViewPage;
  desktop.Add(page, true);
  fuzz::Settle();
  fuzz::Check(page->View()->QuadCount() >= 0 && page->View()->QuadCount() <= RoadViewWindow::kMaxQuads,
              "at most 30 quads");
  page->View()->Draw();
  fuzz::RemoveAll();
  StopRouteNavigation();
  RouteStore::DeleteAll();
  return 0;
}
