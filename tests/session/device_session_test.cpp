// A device root opened by a tool: one holder at a time, two roots at once,
// each root's MEMORY.DAT kept apart from the other's in the program's one
// set of stores, and a file whose user data the start-up would reset left
// as it is.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "comm/pclink/pc_link_waypoints.h"
#include "frame/settings/settings_store.h"
#include "navigation/stores/waypoint_store.h"
#include "session/device_session.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/test_root.h"

namespace ostrel::session {
namespace {

namespace fs = std::filesystem;
using testing::TestRoot;

// Stores a waypoint of the name as the PC link stores a received one.
void StoreWaypoint(const char* name) {
  WaypointRecord record{};
  std::memcpy(record.name, name, std::strlen(name));
  record.latitude = 0.8;
  record.longitude = 0.3;
  ASSERT_NE(StoreReceivedWaypoint(record, nullptr), 0);
}

bool HasWaypoint(const char* name) {
  char key[kWaypointNameLength];
  MakeWaypointNameKey(name, key);
  int slot = -1;
  return WaypointStore::FindByName(key, slot) != 0;
}

TEST(DeviceSessionTest, TwoRootsAreHeldAtOnceAndEachKeepsItsOwnStores) {
  TestRoot a, b;
  DeviceSession first, second;
  std::string error;
  ASSERT_TRUE(first.Open(a.Path(), error)) << error;
  ASSERT_TRUE(second.Open(b.Path(), error)) << error;

  ASSERT_TRUE(first.LoadStores(error)) << error;
  WriteSettingText(setting::PendingJobFile, "FIRST.QVJ");
  StoreWaypoint("ONLYA");
  ASSERT_TRUE(first.SaveStores(error)) << error;

  ASSERT_TRUE(second.LoadStores(error)) << error;
  EXPECT_TRUE(second.HoldsStores());
  EXPECT_FALSE(first.HoldsStores());
  EXPECT_EQ(ReadSettingText(setting::PendingJobFile), "") << "nothing of the first root stays";
  EXPECT_FALSE(HasWaypoint("ONLYA"));
  // The stores hold the second root's now: the first one's save would
  // write them over its own.
  EXPECT_FALSE(first.SaveStores(error));
  EXPECT_NE(error.find("another root"), std::string::npos) << error;
  StoreWaypoint("ONLYB");
  ASSERT_TRUE(second.SaveStores(error)) << error;

  ASSERT_TRUE(first.LoadStores(error)) << error;
  EXPECT_EQ(ReadSettingText(setting::PendingJobFile), "FIRST.QVJ");
  EXPECT_TRUE(HasWaypoint("ONLYA"));
  EXPECT_FALSE(HasWaypoint("ONLYB"));
  ASSERT_TRUE(second.LoadStores(error)) << error;
  EXPECT_TRUE(HasWaypoint("ONLYB"));
  EXPECT_FALSE(HasWaypoint("ONLYA"));
}

TEST(DeviceSessionTest, ARootIsHeldByOneHolderAtATime) {
  TestRoot root;
  std::string error;
  {
    TestRoot bare;
    fs::remove_all(bare.Internal());
    DeviceSession session;
    EXPECT_FALSE(session.Open(bare.Path(), error));
    EXPECT_NE(error.find("is no device root"), std::string::npos) << error;
    EXPECT_FALSE(session.LoadStores(error));
  }
  RootLock program;
  ASSERT_TRUE(program.Take(DeviceRoot(root.Path()), error)) << error;
  DeviceSession refused;
  EXPECT_FALSE(refused.Open(root.Path(), error));
  EXPECT_NE(error.find("the program is running on " + root.Path().string()), std::string::npos) << error;
  program.Release();
  {
    DeviceSession holder;
    ASSERT_TRUE(holder.Open(root.Path(), error)) << error;
    DeviceSession second;
    EXPECT_FALSE(second.Open(root.Path(), error)) << "a second holder of the same root";
  }
  DeviceSession after;
  EXPECT_TRUE(after.Open(root.Path(), error)) << "the lock goes with its holder: " << error;
}

TEST(DeviceSessionTest, UserDataTheStartUpWouldResetIsRefusedAndTheFileKept) {
  struct Case {
    const char* name;
    uint32_t offset;  // a byte inside the block's checked record
    const char* says;
  } cases[] = {
      {"a waypoint", testing::DirectoryEntry(testing::kWaypointBlockId).offset + 100, "its waypoints"},
      {"a route", testing::DirectoryEntry(testing::kRouteBlockId).offset + 10, "its routes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestRoot root;
    std::string error;
    {
      DeviceSession session;
      ASSERT_TRUE(session.Open(root.Path(), error)) << error;
      ASSERT_TRUE(session.LoadStores(error)) << error;
      StoreWaypoint("KEEP");
      ASSERT_TRUE(session.SaveStores(error)) << error;
    }
    std::string file = root.ReadFile("DaVadero/MEMORY.DAT");
    ASSERT_EQ(file.size(), testing::kMemoryDatSize);
    file[c.offset] = char(file[c.offset] ^ 0x5a);
    root.WriteFile("DaVadero/MEMORY.DAT", file);
    DeviceSession session;
    ASSERT_TRUE(session.Open(root.Path(), error)) << error;
    EXPECT_FALSE(session.LoadStores(error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_FALSE(session.SaveStores(error)) << "stores that failed to load are nobody's";
    EXPECT_EQ(root.ReadFile("DaVadero/MEMORY.DAT"), file);
  }
  // A file that is no MEMORY.DAT of the program's.
  TestRoot root;
  root.WriteFile("DaVadero/MEMORY.DAT", std::string(300, 'x'));
  DeviceSession session;
  std::string error;
  ASSERT_TRUE(session.Open(root.Path(), error)) << error;
  EXPECT_FALSE(session.LoadStores(error));
  EXPECT_NE(error.find("is not a MEMORY.DAT the program reads"), std::string::npos) << error;
}

}  // namespace
}  // namespace ostrel::session
