// The waypoint messages: one slot per waypoint among the first 200, blank
// padding, the full store, the checksum and the start-up check that clears
// every message when one of them names no stored waypoint.
#include <gtest/gtest.h>

#include <string>

#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/navigation/waypoint_test_support.h"

namespace ostrel {
namespace {

using nav_test::MakeWaypoint;

// Stores 250 waypoints, more than the 200 messages that fit, so a refused message can be put down
// to the full store and not to a missing waypoint. Slots such as 600 and 700 stay free for the
// damage cases.
class WaypointMessageStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nav_test::ResetWaypointWorld();
    for (int i = 0; i < 250; ++i) WaypointStore::Put(MakeWaypoint("W" + std::to_string(i)), i);
    WaypointStore::Put(MakeWaypoint("SRCE"), kGotoStartWaypoint);
  }
  void TearDown() override {
    nav_test::ResetWaypointWorld();
    nav_test::RemoveNoticeRecorder();
  }
  static std::string Message(int id) {
    char text[kWaypointMessageLength];
    if (!WaypointMessageStore::Get(id, text)) return "<none>";
    return std::string(text, sizeof text);
  }
  // The text must not be longer than 30 characters: the subtraction is unsigned and would wrap to
  // a huge count.
  static std::string Padded(const std::string& text) { return text + std::string(30 - text.size(), ' '); }
};

TEST_F(WaypointMessageStoreTest, SetPadsCutsAndReplacesInTheWaypointsOwnSlot) {
  ASSERT_EQ(WaypointMessageStore::Set(3, "Gate code 1234"), 1);
  EXPECT_EQ(Message(3), Padded("Gate code 1234"));
  ASSERT_EQ(WaypointMessageStore::Set(3, std::string(40, 'x')), 1);
  EXPECT_EQ(Message(3), std::string(30, 'x'));
  // An empty text is still a message, stored as 30 blanks, and differs from having none.
  ASSERT_EQ(WaypointMessageStore::Set(kGotoStartWaypoint, ""), 1);
  EXPECT_EQ(Message(kGotoStartWaypoint), std::string(30, ' '));
  EXPECT_EQ(GetWaypointMessageStore().ids[0], 3) << "the replacement stayed in the first slot";
  EXPECT_EQ(Message(4), "<none>");
  EXPECT_TRUE(nav_test::MessageChecksumHolds());
}

TEST_F(WaypointMessageStoreTest, TwoHundredMessagesFillTheStore) {
  for (int i = 0; i < kWaypointMessageUsableSlots; ++i) ASSERT_EQ(WaypointMessageStore::Set(i, "m"), 1) << i;
  // Waypoint 200 is stored, so what is missing is a slot: ids 0 to 199 have taken all the usable
  // ones.
  EXPECT_EQ(WaypointMessageStore::Set(200, "one too many"), 0);
  EXPECT_EQ(GetWaypointMessageStore().ids[200], kWaypointMessageFree) << "the last slot is never given out";
  // Waypoint 5 already has a slot, and replacing its text needs no free one.
  EXPECT_EQ(WaypointMessageStore::Set(5, "still replaceable"), 1);
  WaypointMessageStore::DeleteSlot(9);
  EXPECT_EQ(WaypointMessageStore::Set(200, "fits now"), 1);
  // Slot 9 is the only free one, which shows that the slot number and the waypoint number are
  // independent.
  EXPECT_EQ(GetWaypointMessageStore().ids[9], 200);
  EXPECT_TRUE(nav_test::MessageChecksumHolds());
}

TEST_F(WaypointMessageStoreTest, IdsAndSlotsOutsideTheirRangesAreRefused) {
  for (int id : {-1, kWaypointSlots, 30000}) {
    EXPECT_EQ(WaypointMessageStore::Set(id, "x"), 0);
    EXPECT_EQ(Message(id), "<none>");
  }
  // Waypoint 1 is a valid id, so only the slot number is wrong. The write must be dropped without
  // touching the store or its checksum.
  WaypointMessageStore::WriteSlot(kWaypointMessageSlots, 1, "outside");
  WaypointMessageStore::WriteSlot(-1, 1, "outside");
  EXPECT_EQ(Message(1), "<none>");
  EXPECT_TRUE(nav_test::MessageChecksumHolds());
}

TEST_F(WaypointMessageStoreTest, StartUpCheckKeepsMessagesOfStoredWaypoints) {
  WaypointMessageStore::Set(1, "kept");
  WaypointMessageStore::Set(kGotoStartWaypoint, "kept too");
  EXPECT_EQ(WaypointMessageStore::Validate(0), 0);
  EXPECT_EQ(Message(1), Padded("kept"));
  // The value 2 clears the messages although nothing is damaged, and the result 1 reports the
  // clearing. The next test uses this to start each case afresh.
  EXPECT_EQ(WaypointMessageStore::Validate(2), 1);
  EXPECT_EQ(Message(1), "<none>");
}

TEST_F(WaypointMessageStoreTest, StartUpCheckClearsEverythingForOneBadSlot) {
  // WriteSlot does not check the waypoint as Set does, so it can plant ids that Set would refuse.
  // The last case flips one bit in the text of an unused slot, which the checksum covers as well.
  struct Case {
    const char* what;
    void (*damage)();
  } cases[] = {
      {"a slot naming waypoint 1008", [] { WaypointMessageStore::WriteSlot(150, 1008, "bad"); }},
      {"a slot naming a free waypoint", [] { WaypointMessageStore::WriteSlot(150, 600, "free"); }},
      {"the last slot naming a free waypoint", [] { WaypointMessageStore::WriteSlot(200, 700, "free"); }},
      {"a damaged checksum", [] { GetWaypointMessageStore().texts[4][0] ^= 1; }},
  };
  for (const Case& c : cases) {
    WaypointMessageStore::Validate(2);
    WaypointMessageStore::Set(1, "good");
    c.damage();
    EXPECT_EQ(WaypointMessageStore::Validate(0), 1) << c.what;
    EXPECT_EQ(Message(1), "<none>") << c.what;
    // Runs over all the slots, including the last one that is never given out.
    for (int16_t id : GetWaypointMessageStore().ids) ASSERT_EQ(id, kWaypointMessageFree) << c.what;
    EXPECT_TRUE(nav_test::MessageChecksumHolds()) << c.what;
  }
}

}  // namespace
}  // namespace ostrel
