// The waypoint, route and waypoint message blocks through the frame's
// MEMORY.DAT save and load: what was stored comes back with its name index
// and memberships, and a damaged block is reset by the start-up checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/device/memory_dat.h"
#include "frame/settings/warm_start.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_memberships.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/storage/device_root.h"
#include "tests/navigation/waypoint_test_support.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using nav_test::MakeWaypoint;

// Byte offsets of the blocks in the file.
constexpr size_t kWaypointBlockAt = testing::DirectoryEntry(testing::kWaypointBlockId).offset;
// The offsets come from the directory entries of the test layout, so the damage cases follow if
// that layout is changed.
constexpr size_t kRouteBlockAt = testing::DirectoryEntry(testing::kRouteBlockId).offset;
constexpr size_t kMessageBlockAt = testing::DirectoryEntry(testing::kWaypointMessageBlockId).offset;

// The set-up fills the stores, saves them to the file, keeps copies and empties the memory again.
// Whatever a test finds after loading must therefore come from the file.
class WaypointMemoryDatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root must point to the test's own directory before anything is saved, since MEMORY.DAT
    // is written and read below it.
    storage::SetDeviceRoot(root_.Path());
    SetWarmStartMarker(1);
    nav_test::ResetWaypointWorld();
    // The names run against the slots, M11 in slot 0 down to M0 in slot 11, so an index left in
    // slot order would be noticed.
    for (int i = 0; i < 12; ++i)
      ASSERT_EQ(WaypointStore::Add(MakeWaypoint("M" + std::to_string(11 - i), -33.0, 151.0 + 0.02 * i)), i);
    ASSERT_EQ(WaypointStore::Put(MakeWaypoint("SRCE"), kGotoStartWaypoint), 1);
    ASSERT_EQ(WaypointMessageStore::Set(3, "Water tap"), 1);
    ASSERT_EQ(WaypointMessageStore::Set(kGotoStartWaypoint, "Start"), 1);
    ASSERT_TRUE(nav_test::BuildRoute(0, {0, 1, 2, 3}));
    ASSERT_TRUE(nav_test::BuildRoute(5, {3, 4}));
    ASSERT_EQ(RouteStore::Reverse(0), 1);
    // Route 9 is left without a commit, so the file also carries a route under construction.
    ASSERT_EQ(RouteStore::AppendLeg(9, nav_test::LegBetween(6, 7), nav_test::Point(6), nav_test::Point(7)), 1);
    ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
    // These are copies by value, taken after the save and before the reset, for a byte by byte
    // comparison of whole blocks.
    savedWaypoints_ = GetWaypointStore();
    savedRoutes_ = GetRouteRecords();
    savedMessages_ = GetWaypointMessageStore();
    nav_test::ResetWaypointWorld();
  }
  void TearDown() override {
    SetWarmStartMarker(0);
    nav_test::ResetWaypointWorld();
    nav_test::RemoveNoticeRecorder();
  }
  void Damage(size_t offset) {
    std::string file = root_.ReadFile("DaVadero/MEMORY.DAT");
    // A failed ASSERT leaves this helper only and not the calling test, which would then go on
    // with an undamaged file.
    ASSERT_GT(file.size(), offset);
    // Exclusive or with a value other than zero changes the byte whatever it held, so the damage
    // is certain.
    file[offset] ^= 0x5a;
    root_.WriteFile("DaVadero/MEMORY.DAT", file);
  }
  // Runs the checks in the order they depend on: the waypoints first, because the message check
  // asks which waypoints are stored. The result tells whether the waypoints were reset; the
  // messages report through the argument.
  static int LoadAndValidate(int& messagesReset) {
    EXPECT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
    const int waypointsReset = WaypointStore::Validate(0);
    messagesReset = WaypointMessageStore::Validate(0);
    return waypointsReset;
  }

  testing::TestRoot root_;
  WaypointStore savedWaypoints_{};
  RouteRecords savedRoutes_{};
  WaypointMessageStore savedMessages_{};
};

TEST_F(WaypointMemoryDatTest, BlocksThreeFourAndFourteenRoundTrip) {
  int messagesReset = -1;
  EXPECT_EQ(LoadAndValidate(messagesReset), 0);
  EXPECT_EQ(messagesReset, 0);
  EXPECT_EQ(std::memcmp(&GetWaypointStore(), &savedWaypoints_, sizeof savedWaypoints_), 0);
  EXPECT_EQ(std::memcmp(&GetRouteRecords(), &savedRoutes_, sizeof savedRoutes_), 0);
  EXPECT_EQ(std::memcmp(&GetWaypointMessageStore(), &savedMessages_, sizeof savedMessages_), 0);
  // Waypoint 3 ends route 0 and starts route 5, so it carries both bits.
  EXPECT_EQ(GetRouteMembership(3), RouteMembershipBit(0) | RouteMembershipBit(5));
  EXPECT_EQ(GetRouteMembership(6), 0u) << "a route under construction marks nothing";
  ASSERT_EQ(WaypointNameIndex::Count(), 12);
  EXPECT_EQ(WaypointNameIndex::Slots().front(), 11) << "M0 first";
  int active = -1;
  ASSERT_EQ(RouteStore::GetActiveLeg(0, active), 1);
  // Route 0 was saved reversed with stored leg 2 of its 3 legs active, which is leg 0 in travel
  // order. Both the flag and the active leg have to survive for this to hold.
  EXPECT_EQ(active, 0);
  EXPECT_EQ(RouteStore::AppendLeg(9, nav_test::LegBetween(7, 8), nav_test::Point(7), nav_test::Point(8)), 1)
      << "building goes on after a restart";
}

TEST_F(WaypointMemoryDatTest, DamagedWaypointBlockResetsWaypointsRoutesMessagesAndIndex) {
  // The byte lies in the record of waypoint 5, which is in no route and has no message. Everything
  // goes all the same, because one checksum covers the whole waypoint block.
  Damage(kWaypointBlockAt + 5 * testing::kWaypointRecordSize + 17);
  int messagesReset = -1;
  EXPECT_EQ(LoadAndValidate(messagesReset), 1);
  EXPECT_EQ(messagesReset, 1) << "the messages named waypoints that are gone";
  for (const WaypointRecord& slot : GetWaypointStore().slots) ASSERT_EQ(slot.status, kWaypointFree);
  for (const RouteRecord& route : GetRouteRecords()) ASSERT_EQ(route.legCount, 0);
  EXPECT_EQ(WaypointNameIndex::Count(), 0);
  EXPECT_EQ(GetRouteMembership(3), 0u);
  EXPECT_TRUE(nav_test::WaypointChecksumHolds());
  EXPECT_TRUE(nav_test::RouteChecksumsHold());
  EXPECT_TRUE(nav_test::MessageChecksumHolds());
}

TEST_F(WaypointMemoryDatTest, DamagedRouteResetsThatRouteOnly) {
  // The byte lies inside the record of route 5. Each route has its own checksum, so route 0 is not
  // affected.
  Damage(kRouteBlockAt + 5 * testing::kRouteRecordSize + 130);
  int messagesReset = -1;
  // A route that was reset does not show in this result, so the records themselves have to be
  // looked at.
  EXPECT_EQ(LoadAndValidate(messagesReset), 0);
  EXPECT_EQ(messagesReset, 0);
  EXPECT_EQ(GetRouteRecords()[5].inUse, 0);
  EXPECT_EQ(GetRouteRecords()[0].inUse, 1);
  // Waypoint 3 loses the bit of route 5 and keeps that of route 0; waypoint 4 was in route 5 only
  // and ends up with none.
  EXPECT_EQ(GetRouteMembership(3), RouteMembershipBit(0));
  EXPECT_EQ(GetRouteMembership(4), 0u);
  EXPECT_EQ(std::memcmp(&GetWaypointStore(), &savedWaypoints_, sizeof savedWaypoints_), 0);
  EXPECT_EQ(WaypointNameIndex::Count(), 12);
}

TEST_F(WaypointMemoryDatTest, DamagedMessageBlockClearsTheMessagesOnly) {
  Damage(kMessageBlockAt + 402 + 5);
  int messagesReset = -1;
  // Nothing refers to the messages, so their loss does not spread: the waypoints pass and the
  // routes stay byte for byte as saved.
  EXPECT_EQ(LoadAndValidate(messagesReset), 0);
  EXPECT_EQ(messagesReset, 1);
  char text[kWaypointMessageLength];
  EXPECT_EQ(WaypointMessageStore::Get(3, text), 0);
  EXPECT_EQ(std::memcmp(&GetRouteRecords(), &savedRoutes_, sizeof savedRoutes_), 0);
}

}  // namespace
}  // namespace ostrel
