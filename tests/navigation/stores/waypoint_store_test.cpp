// The waypoint store: stored form of names, icons and statuses, the 1008
// slots with the engine's temporaries, finding by name, deleting against
// the route memberships, the map overlay notices and the block checksum.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "navigation/stores/waypoint_memberships.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/navigation/waypoint_test_support.h"

namespace ostrel {
namespace {

using nav_test::MakeWaypoint;
using nav_test::Notices;
using nav_test::StoredName;

// Drives the static WaypointStore functions against the one global store and checks four things:
// the return code, the bytes left in the slot, the notices sent to the map overlay, and the block
// checksum. The fixture empties this shared world before and after a test, so slot numbers are
// predictable and Add can be expected to start at slot 0. Some tests read or write slots directly
// through GetWaypointStore, because the public calls would normalise or refuse what they need to
// see.
class WaypointStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { nav_test::ResetWaypointWorld(); }
  void TearDown() override {
    nav_test::ResetWaypointWorld();
    nav_test::RemoveNoticeRecorder();
  }

  // Copies eight raw bytes, NULs included, so that a name with a NUL in the middle reaches Put
  // whole. The array reference takes only nine-character arrays, so a key of another length does
  // not compile.
  static WaypointRecord Named(const char (&name)[9]) {
    WaypointRecord record = MakeWaypoint("");
    std::memcpy(record.name, name, 8);
    return record;
  }
  // Fills the user slots 0..999 with WP0000 ... WP0999.
  static void FillUserSlots() {
    char name[9];
    // Add has to return i on each pass, so this needs a store with no user slot taken. A failed
    // assertion leaves only this helper, not the calling test.
    for (int i = 0; i < kUserWaypointSlots; ++i) {
      std::snprintf(name, sizeof name, "WP%04d", i);
      ASSERT_EQ(WaypointStore::Add(MakeWaypoint(name)), i);
    }
  }
};

// Blanks and NULs are cut from the end back to the last other character, and the freed bytes
// become zero. A blank inside the name stays ("A B"), and an all-blank name keeps its first blank.
TEST_F(WaypointStoreTest, PutStoresNamesTrimmedFromTheEnd) {
  struct Case {
    char given[9];
    std::string stored;
  } cases[] = {
      {"AB      ", std::string("AB\0\0\0\0\0\0", 8)},
      {"        ", std::string(" \0\0\0\0\0\0\0", 8)},
      {"A B     ", std::string("A B\0\0\0\0\0", 8)},
      {"ABCDEFGH", "ABCDEFGH"},
      {"AB \0 \0  ", std::string("AB\0\0\0\0\0\0", 8)},
      {" X      ", std::string(" X\0\0\0\0\0\0", 8)},
  };
  for (const Case& c : cases) {
    // Slot 5 is reused on purpose: after "ABCDEFGH", the shorter "AB" must also clear the old
    // bytes C to H.
    ASSERT_EQ(WaypointStore::Put(Named(c.given), 5), 1);
    EXPECT_EQ(StoredName(5), c.stored) << c.given;
  }
  EXPECT_TRUE(nav_test::WaypointChecksumHolds());
}

// Status 1 and 2 are kept, while 0 and 7 become 1, so a Put never leaves the slot free in these
// cases. Icons up to 127 are kept; 128 and 200 fall back to 0.
TEST_F(WaypointStoreTest, PutKeepsKnownStatusesAndIconsOnly) {
  struct Case {
    uint8_t status, icon, storedStatus, storedIcon;
  } cases[] = {{0, 127, 1, 127}, {1, 200, 1, 0}, {2, 128, 2, 0}, {7, 3, 1, 3}};
  for (const Case& c : cases) {
    WaypointRecord record = MakeWaypoint("X");
    record.status = c.status;
    record.icon = c.icon;
    ASSERT_EQ(WaypointStore::Put(record, 9), 1);
    WaypointRecord back{};
    EXPECT_EQ(WaypointStore::Get(back, 9), 1);
    EXPECT_EQ(back.status, c.storedStatus);
    EXPECT_EQ(back.icon, c.storedIcon);
  }
  EXPECT_TRUE(nav_test::WaypointChecksumHolds());
}

TEST_F(WaypointStoreTest, IndicesOutsideTheSlotsAreRefusedEverywhere) {
  const WaypointRecord record = MakeWaypoint("OUT");
  const std::string slotZero = StoredName(0);
  // The values lie just below the range, just past the last slot, and beyond what a signed 16-bit
  // index can hold.
  for (int i : {-1, kWaypointSlots, 40000}) {
    WaypointRecord copy = MakeWaypoint("UNCHANGED");
    EXPECT_EQ(WaypointStore::Get(copy, i), 0);
    EXPECT_EQ(StoredName(0), slotZero);
    // The name field holds eight characters, so the nine of "UNCHANGED" were cut when the record
    // was made. A refused Get leaves the caller's record alone.
    EXPECT_EQ(std::string(copy.name, 8), "UNCHANGE");
    EXPECT_EQ(WaypointStore::Put(record, i), 0);
    EXPECT_EQ(WaypointStore::WriteIfFree(record, i), 0);
    EXPECT_EQ(WaypointStore::Delete(i), 0);
    char name[8];
    uint8_t icon;
    EXPECT_EQ(WaypointStore::GetName(i, name), 0);
    EXPECT_EQ(WaypointStore::GetIcon(i, icon), 0);
    EXPECT_FALSE(WaypointStore::IsInRoute(i));
  }
  EXPECT_TRUE(Notices().overlay.empty());
}

// Index 3 is in range but free, and the readers answer 0 just as they do for an index outside the
// slots.
TEST_F(WaypointStoreTest, FreeSlotReadsAsZero) {
  WaypointRecord record{};
  EXPECT_EQ(WaypointStore::Get(record, 3), 0);
  char name[8];
  EXPECT_EQ(WaypointStore::GetName(3, name), 0);
}

TEST_F(WaypointStoreTest, AddUsesOnlyUserSlotsAndEngineSlotsStayUsable) {
  FillUserSlots();
  EXPECT_EQ(WaypointStore::Add(MakeWaypoint("FULL")), -1) << "slots 1000..1007 are the engine's";
  for (int i = kUserWaypointSlots; i < kWaypointSlots; ++i)
    EXPECT_EQ(WaypointStore::WriteIfFree(MakeWaypoint("TEMP" + std::to_string(i)), i), 1);
  // All slots are taken by now: WriteIfFree refuses to replace a waypoint, whereas Put overwrites
  // it. The lookup that follows shows that names are searched beyond the user slots too.
  EXPECT_EQ(WaypointStore::WriteIfFree(MakeWaypoint("AGAIN"), kGotoStartWaypoint), 0);
  EXPECT_EQ(WaypointStore::Put(MakeWaypoint("SRCE    "), kGotoStartWaypoint), 1);
  int found = -1;
  EXPECT_EQ(WaypointStore::FindByName("SRCE", found), 1);
  EXPECT_EQ(found, kGotoStartWaypoint);
  // With the user slots full, deleting 17 makes it the only one Add can return.
  ASSERT_EQ(WaypointStore::Delete(17), 1);
  EXPECT_EQ(WaypointStore::Add(MakeWaypoint("REUSED")), 17);
  EXPECT_TRUE(nav_test::WaypointChecksumHolds());
}

TEST_F(WaypointStoreTest, WriteIfFreeStoresStatusOne) {
  WaypointRecord record = MakeWaypoint("ENTERED");
  record.status = kWaypointEntered;
  ASSERT_EQ(WaypointStore::WriteIfFree(record, 1001), 1);
  // The slot is read directly to see the stored status: the kWaypointEntered handed in is
  // replaced, not kept.
  EXPECT_EQ(GetWaypointStore().slots[1001].status, kWaypointInUse);
}

TEST_F(WaypointStoreTest, FindByNameTrimsTheKeyLikeStoredNames) {
  ASSERT_EQ(WaypointStore::Put(MakeWaypoint("SIM001"), 12), 1);
  ASSERT_EQ(WaypointStore::Put(MakeWaypoint("ABCDEFGH"), 40), 1);
  // There is no terminating NUL here, so the lookup must stop after eight characters. Reading on
  // into the two Zs would lose the match with slot 40.
  const char eightFromTheLink[10] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'Z', 'Z'};
  struct Case {
    const char* key;
    int slot;
  } cases[] = {{"SIM001", 12}, {"SIM001  ", 12}, {"SIM001\0X", 12}, {eightFromTheLink, 40},
               {"SIM00", -1},  {"SIM0011", -1},  {"sim001", -1},    {"", -1}};
  for (const Case& c : cases) {
    int found = -1;
    EXPECT_EQ(WaypointStore::FindByName(c.key, found), c.slot >= 0 ? 1 : 0) << c.key;
    if (c.slot >= 0) {
      EXPECT_EQ(found, c.slot) << c.key;
    }
  }
  ASSERT_EQ(WaypointStore::Delete(12), 1);
  int found = -1;
  EXPECT_EQ(WaypointStore::FindByName("SIM001", found), 0) << "a freed slot keeps its name but is not found";
}

TEST_F(WaypointStoreTest, FindByNameFindsALoadedNameThatStillCarriesBlanks) {
  // Writing the slot directly bypasses Put's trimming, so the five trailing blanks stay in the
  // store. The key "OLD" matches only if the stored name is trimmed for the comparison as well.
  WaypointStore& store = GetWaypointStore();
  std::memcpy(store.slots[8].name, "OLD     ", 8);  // as a file may hold it
  store.slots[8].status = kWaypointInUse;
  int found = -1;
  EXPECT_EQ(WaypointStore::FindByName("OLD", found), 1);
  EXPECT_EQ(found, 8);
}

// The overlay receives the caller's record before the store normalises it, so icon 200 and the
// trailing blanks arrive although the slot holds icon 0 and a trimmed name. A delete sends the old
// record with show 0.
TEST_F(WaypointStoreTest, OverlayHearsOfWritesAsGivenAndOfDeletesOfUsedSlots) {
  WaypointRecord given = MakeWaypoint("NOTE    ");
  given.icon = 200;
  ASSERT_EQ(WaypointStore::Put(given, 30), 1);
  ASSERT_EQ(Notices().overlay.size(), 1u);
  EXPECT_EQ(Notices().overlay[0].index, 30);
  EXPECT_EQ(Notices().overlay[0].show, 1);
  EXPECT_EQ(Notices().overlay[0].record.icon, 200) << "the record as the caller gave it";
  EXPECT_EQ(std::memcmp(Notices().overlay[0].record.name, "NOTE    ", 8), 0);

  ASSERT_EQ(WaypointStore::Delete(30), 1);
  ASSERT_EQ(Notices().overlay.size(), 2u);
  EXPECT_EQ(Notices().overlay[1].show, 0);
  EXPECT_EQ(Notices().overlay[1].record.status, kWaypointInUse) << "the record before the delete";
  EXPECT_EQ(GetWaypointStore().slots[30].status, kWaypointFree);

  EXPECT_EQ(WaypointStore::Delete(30), 1) << "deleting a free slot succeeds";
  EXPECT_EQ(Notices().overlay.size(), 2u) << "but tells the overlay nothing";
}

TEST_F(WaypointStoreTest, WaypointInUseByGotoBacktrackOrRouteIsNotDeleted) {
  for (RouteMembership bits : {kGotoMembership, kBacktrackMembership, RouteMembershipBit(0), RouteMembershipBit(19)}) {
    // The delete at the end of the previous pass freed slot 50, so the waypoint is stored again
    // for each kind of membership.
    ASSERT_EQ(WaypointStore::Put(MakeWaypoint("DEST"), 50), 1);
    // Put has just sent a notice; without clearing it, the check that the refused delete sends
    // nothing would fail.
    Notices().overlay.clear();
    SetRouteMembership(50, bits);
    EXPECT_TRUE(WaypointStore::IsInRoute(50));
    EXPECT_EQ(WaypointStore::Delete(50), 0);
    EXPECT_EQ(GetWaypointStore().slots[50].status, kWaypointInUse);
    EXPECT_TRUE(Notices().overlay.empty()) << "the map overlay stays unchanged";
    ClearRouteMembership(50, bits);
    EXPECT_FALSE(WaypointStore::IsInRoute(50));
    EXPECT_EQ(WaypointStore::Delete(50), 1);
  }
}

// Messages are tied to the slot index, so one left behind would turn up on the next waypoint
// stored in slot 70. The delete therefore changes two blocks, and the message block's checksum
// must follow as well.
TEST_F(WaypointStoreTest, DeleteFreesTheWaypointsMessage) {
  ASSERT_EQ(WaypointStore::Put(MakeWaypoint("MSG"), 70), 1);
  ASSERT_EQ(WaypointMessageStore::Set(70, "Bridge is closed"), 1);
  ASSERT_EQ(WaypointStore::Delete(70), 1);
  char text[kWaypointMessageLength];
  EXPECT_EQ(WaypointMessageStore::Get(70, text), 0);
  EXPECT_TRUE(nav_test::MessageChecksumHolds());
}

// An add, an overwrite, a write to a free slot and a delete run in a row before the checksum is
// compared.
TEST_F(WaypointStoreTest, ChecksumFollowsEveryKindOfWrite) {
  ASSERT_EQ(WaypointStore::Add(MakeWaypoint("ONE", 10, 20)), 0);
  ASSERT_EQ(WaypointStore::Put(MakeWaypoint("TWO", -10, 5), 0), 1);
  ASSERT_EQ(WaypointStore::WriteIfFree(MakeWaypoint("THREE"), 1005), 1);
  ASSERT_EQ(WaypointStore::Delete(1005), 1);
  EXPECT_TRUE(nav_test::WaypointChecksumHolds());
  EXPECT_EQ(WaypointStore::Validate(0), 0) << "a store kept in step passes its start-up check";
  // The name is still there, so Validate(0) only checked the sound store and did not empty it.
  EXPECT_EQ(StoredName(0), std::string("TWO\0\0\0\0\0", 8));
}

TEST_F(WaypointStoreTest, GetNameAndGetIconOfAnInUseSlot) {
  WaypointRecord record = MakeWaypoint("ICON");
  record.icon = 42;
  ASSERT_EQ(WaypointStore::Put(record, 1003), 1);
  // Eight bytes leave no room for a terminator when a name is full length, so the comparison gives
  // the length explicitly.
  char name[8];
  uint8_t icon = 0;
  ASSERT_EQ(WaypointStore::GetName(1003, name), 1);
  EXPECT_EQ(std::string(name, 8), std::string("ICON\0\0\0\0", 8));
  ASSERT_EQ(WaypointStore::GetIcon(1003, icon), 1);
  EXPECT_EQ(icon, 42);
}

}  // namespace
}  // namespace ostrel
