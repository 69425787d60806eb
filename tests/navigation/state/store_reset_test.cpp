// The factory reset with restart and the clearing of the waypoint and route
// stores.
#include "navigation/state/store_reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "frame/device/memory_dat.h"
#include "frame/window/program_quit.h"
#include "frame/settings/settings_store.h"
#include "frame/settings/warm_start.h"
#include "geodesy/datums/geodesy_constants.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/storage/device_root.h"
#include "platform/win/message_loop.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

class StoreResetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    InstallNavigationTargetReceivers();
    RouteStore::DeleteAll();
    WaypointStore::Validate(2);
    WaypointMessageStore::Validate(2);
    InitNavigationState(2);
    ClearGoto();
    StopRouteNavigation();
  }
  void TearDown() override {
    ClearGoto();
    RouteStore::DeleteAll();
    WaypointStore::Validate(2);
    WaypointMessageStore::Validate(2);
    InitNavigationState(2);
    ResetSettingsToFactory();
  }

  // Three waypoints 0, 1, 2 along the equator, a message on 1 and route 0
  // through all three.
  static void FillStores() {
    for (int i = 0; i < 3; ++i) {
      WaypointRecord record{};
      record.name[0] = static_cast<char>('A' + i);
      record.longitude = i * 0.01;
      record.status = kWaypointInUse;
      ASSERT_EQ(WaypointStore::Put(record, i), 1);
    }
    WaypointNameIndex::Rebuild();
    ASSERT_EQ(WaypointMessageStore::Set(1, "HELLO"), 1);
    const LegRecord leg{63710.0f, kHalfPi, 3 * kHalfPi};
    ASSERT_EQ(RouteStore::AppendLeg(0, leg, {0, 0}, {0, 1}), 1);
    ASSERT_EQ(RouteStore::AppendLeg(0, leg, {0, 1}, {0, 2}), 1);
    ASSERT_EQ(RouteStore::Commit(0), 1);
  }

  static void SetFix() {
    PositionFix fix{};
    fix.latitude = 0.001;
    fix.fixMode = 3;
    fix.valid = 1;
    SetCurrentFix(fix, FixHeader{}, true);
  }

  static bool GotoActive() {
    LegRecord leg{};
    RoutePointRef from{}, to{};
    return GetGotoLeg(leg, from, to) != 0;
  }
};

TEST_F(StoreResetTest, ClearAllWaypointsAndRoutesEmptiesEverything) {
  FillStores();
  SetFix();
  ASSERT_EQ(StartGoto(2), 1);
  ASSERT_TRUE(GotoActive());
  ASSERT_EQ(WaypointStore::Delete(0), 0);  // held by the route

  ClearAllWaypointsAndRoutes();

  EXPECT_FALSE(GotoActive());
  EXPECT_EQ(GetRouteRecords()[0].inUse, 0);
  for (int i = 0; i < kWaypointSlots; ++i) EXPECT_EQ(GetWaypointStore().slots[i].status, kWaypointFree) << i;
  EXPECT_EQ(WaypointNameIndex::Count(), 0);
  char text[kWaypointMessageLength];
  EXPECT_EQ(WaypointMessageStore::Get(1, text), 0);
  int route = 0;
  EXPECT_FALSE(GetActiveRoute(route));
  // The stores work on: a new waypoint goes into the first slot.
  WaypointRecord record{};
  record.name[0] = 'Z';
  EXPECT_EQ(WaypointStore::Add(record), 0);
}

TEST_F(StoreResetTest, ClearAllRoutesKeepsTheWaypoints) {
  FillStores();
  ActivateRoute(0);
  int route = -1;
  ASSERT_TRUE(GetActiveRoute(route));

  ClearAllRoutes();

  EXPECT_FALSE(GetActiveRoute(route));
  EXPECT_EQ(GetRouteRecords()[0].inUse, 0);
  EXPECT_EQ(WaypointNameIndex::Count(), 3);
  char text[kWaypointMessageLength];
  EXPECT_EQ(WaypointMessageStore::Get(1, text), 1);
  EXPECT_EQ(WaypointStore::Delete(0), 1);  // no route holds it any more
}

TEST_F(StoreResetTest, ClearAllRoutesEndsTheGoto) {
  FillStores();
  SetFix();
  ASSERT_EQ(StartGoto(1), 1);
  ClearAllRoutes();
  EXPECT_FALSE(GotoActive());
  EXPECT_EQ(WaypointNameIndex::Count(), 3);
}

// The factory reset: no MEMORY.DAT is left or written afterwards, and the
// platform holds a quit request with the restart code (the test process is
// never restarted: the request is only read back).
TEST_F(StoreResetTest, ResetAllAndExitDeletesMemoryDatAndAsksForARestart) {
  const std::filesystem::path previousRoot = storage::DeviceRoot();
  testing::TestRoot root;
  storage::SetDeviceRoot(root.Path());
  win::ResetMessageLoop();
  ClearRestartRequest();
  SetWarmStartMarker(1);
  ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
  ASSERT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);

  ResetAllAndExit();

  EXPECT_FALSE(IsWarmStartMarkerSet());
  EXPECT_EQ(LoadMemoryDat(), MemoryDatLoad::kNoFile);
  EXPECT_EQ(SaveMemoryDat(), MemoryDatSave::kNotAllowed);  // the shutdown writes nothing
  EXPECT_EQ(LoadMemoryDat(), MemoryDatLoad::kNoFile);
  EXPECT_TRUE(IsRestartRequested());
  win::WinMessage message{};
  EXPECT_FALSE(win::GetMessage(message));  // the quit, nothing before it
  EXPECT_EQ(message.wParam, static_cast<uintptr_t>(kRestartQuitCode));

  ClearRestartRequest();
  win::ResetMessageLoop();
  storage::SetDeviceRoot(previousRoot);
}

}  // namespace
}  // namespace ostrel
