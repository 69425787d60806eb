// The name-sorted index of the user waypoints: insertion order among equal
// names, the 1000-id limit, the Shell sort of a full store against a plain
// sort, prefix search, removal, the rebuild after a damaged block and use
// from two threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/navigation/waypoint_test_support.h"

namespace ostrel {
namespace {

using nav_test::MakeWaypoint;
using nav_test::StoredName;

// Adding a waypoint and indexing it are two steps for the caller, so the tests can also leave the
// store and the index out of step on purpose.
class WaypointNameIndexTest : public ::testing::Test {
 protected:
  void SetUp() override { nav_test::ResetWaypointWorld(); }
  void TearDown() override {
    nav_test::ResetWaypointWorld();
    nav_test::RemoveNoticeRecorder();
  }

  // Adds the waypoint and inserts it as a screen does.
  static int AddAndIndex(const std::string& name) {
    const int slot = WaypointStore::Add(MakeWaypoint(name));
    // Add gives a negative number when it stored nothing, and then there is no slot to index.
    if (slot >= 0) WaypointNameIndex::Insert(name.c_str(), static_cast<int16_t>(slot));
    return slot;
  }
  // The index holds slot numbers only, so the names are read from the store in index order.
  static std::vector<std::string> IndexedNames() {
    std::vector<std::string> names;
    for (int16_t id : WaypointNameIndex::Slots()) names.push_back(StoredName(id).c_str());
    return names;
  }
  // 1000 user waypoints of pseudo-random names (with duplicates) in slot
  // order, written straight into the store as a loaded file would be.
  static std::vector<std::string> FillWithRandomNames(unsigned seed) {
    // The seed is fixed, but the standard leaves the results of the distributions to each library.
    // The tests therefore compare with the names returned here and not with fixed ones.
    std::mt19937 random(seed);
    // Duplicates are certain: about one name in eight has a single letter, so some 125 of the 1000
    // names share five values.
    std::uniform_int_distribution<int> letter('A', 'E'), length(1, 8);
    std::vector<std::string> names;
    for (int i = 0; i < kUserWaypointSlots; ++i) {
      std::string name;
      for (int n = length(random); n > 0; --n) name += static_cast<char>(letter(random));
      // The waypoints go in without a call of Insert, so a test calls Rebuild before it looks at
      // the index.
      EXPECT_EQ(WaypointStore::Put(MakeWaypoint(name), i), 1);
      names.push_back(name);
    }
    return names;
  }
};

TEST_F(WaypointNameIndexTest, InsertKeepsNameOrderAndPutsEqualNamesAfter) {
  const int a = AddAndIndex("A");
  const int c = AddAndIndex("C");
  // B comes last but belongs between the other two, so the insertion has to move C up.
  const int b = AddAndIndex("B");
  EXPECT_EQ(IndexedNames(), (std::vector<std::string>{"A", "B", "C"}));
  const int b2 = AddAndIndex("B");
  // Both B entries have the same name, so only the slot numbers can show that the later one stands
  // behind the earlier one.
  EXPECT_EQ(WaypointNameIndex::Slots(),
            (std::vector<int16_t>{static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(b2),
                                  static_cast<int16_t>(c)}));
}

TEST_F(WaypointNameIndexTest, ComparesStoredBytesSoShorterNamesComeFirst) {
  for (const char* name : {"AB", "A", "ABC", "B", "AA"}) AddAndIndex(name);
  EXPECT_EQ(IndexedNames(), (std::vector<std::string>{"A", "AA", "AB", "ABC", "B"}));
}

TEST_F(WaypointNameIndexTest, RebuildOfAFullStoreSortsLikeAPlainSort) {
  std::vector<std::string> names = FillWithRandomNames(11);
  WaypointNameIndex::Rebuild();
  ASSERT_EQ(WaypointNameIndex::Count(), kWaypointNameIndexCapacity);
  // Names are compared and not slots, since the order among equal names is not asked of the sort.
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(IndexedNames(), expected);
  // A sort that lost one id and doubled another of the same name would still pass the name
  // comparison, so the ids are checked for duplicates separately.
  std::vector<int16_t> ids = WaypointNameIndex::Slots();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "every slot once";
}

TEST_F(WaypointNameIndexTest, SortHandlesSmallCounts) {
  for (int count : {0, 1, 2, 3, 4, 7, 8}) {
    nav_test::ResetWaypointWorld();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      // The names run downwards from Z, so slot order is the exact reverse of the wanted order and
      // every count above 1 needs real sorting.
      names.push_back(std::string(1, static_cast<char>('Z' - i)));
      WaypointStore::Put(MakeWaypoint(names.back()), i);
    }
    WaypointNameIndex::Rebuild();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(IndexedNames(), names) << count;
  }
}

TEST_F(WaypointNameIndexTest, RebuildSkipsFreeAndEngineSlots) {
  WaypointStore::Put(MakeWaypoint("USER"), 4);
  WaypointStore::Put(MakeWaypoint("SRCE"), kGotoStartWaypoint);
  WaypointStore::Put(MakeWaypoint("GONE"), 6);
  // Slot 6 was filled and freed again, so the rebuild must go by the slot's state. The goto start
  // waypoint is in use but lies outside the user slots.
  WaypointStore::Delete(6);
  WaypointNameIndex::Rebuild();
  EXPECT_EQ(WaypointNameIndex::Slots(), std::vector<int16_t>{4});
}

TEST_F(WaypointNameIndexTest, A1001stNameIsRefused) {
  FillWithRandomNames(3);
  WaypointNameIndex::Rebuild();
  const std::vector<int16_t> before = WaypointNameIndex::Slots();
  // The id is valid, so the refusal comes from the 1000 entries already there.
  EXPECT_FALSE(WaypointNameIndex::Insert("AAAA", 0));
  EXPECT_EQ(WaypointNameIndex::Slots(), before);
  WaypointNameIndex::RemoveAt(0);
  // The copy taken before still knows which id stood first; once one place is free, that id fits
  // again.
  EXPECT_TRUE(WaypointNameIndex::Insert(StoredName(before[0]).c_str(), before[0]));
  EXPECT_EQ(WaypointNameIndex::Count(), kWaypointNameIndexCapacity);
}

TEST_F(WaypointNameIndexTest, IdsOutsideTheUserSlotsAreRefused) {
  WaypointStore::Put(MakeWaypoint("SRCE"), kGotoStartWaypoint);
  // The waypoint is really stored, so it is refused for its slot number alone.
  EXPECT_FALSE(WaypointNameIndex::Insert("SRCE", kGotoStartWaypoint));
  EXPECT_FALSE(WaypointNameIndex::Insert("X", -1));
  EXPECT_EQ(WaypointNameIndex::Count(), 0);
}

TEST_F(WaypointNameIndexTest, FindByPrefixComparesTheFirstNBytesOfTheTrimmedKey) {
  for (const char* name : {"ALPHA", "BETA", "BRAVO", "CHARLIE", "DELTA"}) AddAndIndex(name);
  // Where several names share the prefix, any of them is an acceptable hit, so a caller must not
  // count on getting the first. "DEL" with 8 finds nothing because all 8 bytes are compared and
  // DELTA has more letters, whereas a count of 0 compares nothing and matches every name.
  struct Case {
    const char* key;
    int n;
    std::vector<std::string> acceptable;  // names the hit may carry
  } cases[] = {
      {"B", 1, {"BETA", "BRAVO"}},
      {"BR      ", 2, {"BRAVO"}},
      {"DELTA", 8, {"DELTA"}},
      {"DELTA   ", 8, {"DELTA"}},
      {"ALPHA", 20, {"ALPHA"}},  // n beyond 8 compares 8
      {"Z", 1, {}},
      {"DEL", 8, {}},
      {"", 0, {"ALPHA", "BETA", "BRAVO", "CHARLIE", "DELTA"}},
  };
  const std::vector<std::string> names = IndexedNames();
  for (const Case& c : cases) {
    int p = -1;
    const bool found = WaypointNameIndex::FindByPrefix(c.key, p, c.n);
    // An empty list of acceptable names means that the search must fail.
    ASSERT_EQ(found, !c.acceptable.empty()) << c.key;
    if (found) {
      ASSERT_GE(p, 0);
      EXPECT_NE(std::find(c.acceptable.begin(), c.acceptable.end(), names[p]), c.acceptable.end()) << c.key;
    }
  }
  int p = -1;
  nav_test::ResetWaypointWorld();
  EXPECT_FALSE(WaypointNameIndex::FindByPrefix("A", p, 1)) << "an empty index";
}

TEST_F(WaypointNameIndexTest, RemoveTakesEveryPositionOfTheId) {
  const int a = AddAndIndex("A");
  const int b = AddAndIndex("B");
  // Indexes the same slot twice, which Insert allows. If Remove stopped at the first hit, an entry
  // for the removed waypoint would stay behind.
  WaypointNameIndex::Insert("A", static_cast<int16_t>(a));
  WaypointNameIndex::Remove(static_cast<int16_t>(a));
  EXPECT_EQ(WaypointNameIndex::Slots(), std::vector<int16_t>{static_cast<int16_t>(b)});
  // One entry is left, so 5 and -1 are both outside the index and must change nothing.
  WaypointNameIndex::RemoveAt(5);
  WaypointNameIndex::RemoveAt(-1);
  EXPECT_EQ(WaypointNameIndex::Count(), 1);
  WaypointNameIndex::RemoveAt(0);
  EXPECT_EQ(WaypointNameIndex::Count(), 0);
}

TEST_F(WaypointNameIndexTest, ValidateAlwaysRebuildsTheIndex) {
  AddAndIndex("KEEP");
  AddAndIndex("ALSO");
  const int gone = WaypointStore::Add(MakeWaypoint("STALE"));
  WaypointStore::Delete(gone);  // left in the index by a careless caller
  // The slot is free by now, so the name has to be passed in. This leaves an entry for a waypoint
  // that is gone.
  WaypointNameIndex::Insert("STALE", static_cast<int16_t>(gone));
  // Nothing in the block is damaged and the result is 0, yet the index is rebuilt and the stale
  // entry disappears.
  ASSERT_EQ(WaypointStore::Validate(0), 0);
  EXPECT_EQ(IndexedNames(), (std::vector<std::string>{"ALSO", "KEEP"}));

  // Writing past the store's own methods leaves the old checksum in place, so the check rejects
  // the block.
  GetWaypointStore().slots[0].latitude += 1.0;  // damage the block
  ASSERT_EQ(WaypointStore::Validate(0), 1);
  EXPECT_EQ(WaypointNameIndex::Count(), 0) << "no entry may point at a freed slot";
  int found = -1;
  EXPECT_EQ(WaypointStore::FindByName("KEEP", found), 0);
}

TEST_F(WaypointNameIndexTest, PcLinkThreadAndGuiThreadShareTheIndex) {
  // G000 to G199 are in the index before the thread starts and are not touched by it, so a search
  // for "G1" must succeed in every round while entries around them move.
  for (int i = 0; i < 200; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "G%03d", i);
    AddAndIndex(name);
  }
  std::thread pcLink([] {
    for (int round = 0; round < 300; ++round) {
      char name[9];
      std::snprintf(name, sizeof name, "P%03d", round);
      const int slot = WaypointStore::Add(MakeWaypoint(name));
      WaypointNameIndex::Insert(name, static_cast<int16_t>(slot));
      // Every second waypoint is taken out again, so 150 of the 300 stay and the final count is
      // 200 + 150 = 350.
      if (round % 2) {
        // The waypoint goes before its index entry, so for a moment the other thread may meet an
        // entry whose slot is already free.
        WaypointStore::Delete(slot);
        WaypointNameIndex::Remove(static_cast<int16_t>(slot));
      }
    }
  });
  int hits = 0;
  for (int round = 0; round < 300; ++round) {
    int p = -1;
    hits += WaypointNameIndex::FindByPrefix("G1", p, 2) ? 1 : 0;
  }
  // Count and order are settled only once the thread has ended. Keep ASSERT macros out of the
  // stretch before this line: they return early, and destroying a thread that was not joined ends
  // the program.
  pcLink.join();
  EXPECT_EQ(hits, 300);
  EXPECT_EQ(WaypointNameIndex::Count(), 350);
  const std::vector<std::string> names = IndexedNames();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

}  // namespace
}  // namespace ostrel
