// CMD "DEL": what each argument clears, and "DEL,ALL" as a factory reset.
#include "comm/pclink/pc_link_delete.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "frame/device/memory_dat.h"
#include "frame/settings/warm_start.h"
#include "navigation/fix/fix_history_store.h"
#include "navigation/stores/route_store.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_constants.h"
#include "tests/comm/pc_link_fixture.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kEarthRadius;
using testing::kPi;
using testing::TakeQuit;

// Runs deletions either as sentences from the simulated PC, checking the reply, or by calling
// DeleteByCommand directly, and then inspects the stores. Quit requests and the warm start marker
// are shared by the whole process, so they are cleared after each case to keep them from reaching
// the next one.
class PcLinkDeleteTest : public testing::PcLinkTest {
 protected:
  void TearDown() override {
    TakeQuit();
    SetWarmStartMarker(0);
    PcLinkTest::TearDown();
  }
};

TEST_F(PcLinkDeleteTest, TrackIsCleared) {
  PositionFix fix{};
  track_log::Append(fix, 10.0f);
  int16_t head = 0;
  int16_t count = 0;
  GetTrackHeadAndCount(head, count);
  ASSERT_GT(count, 0);
  // The link's worker thread carries out the command, so the reply is awaited before the track is
  // looked at again.
  peer_.SendSentence("PZTLCMD,DEL,TRA");
  EXPECT_EQ(NextLine(), "$PZTLCMD,END*3B");
  GetTrackHeadAndCount(head, count);
  EXPECT_EQ(count, 0);
}

// Two waypoints and route 0 between them.
void StoreRoute() {
  // Names fill 8 characters padded with spaces and have no terminating NUL. A failed assertion in
  // here ends only this helper, not the test that called it.
  for (int16_t i : {1, 2}) {
    WaypointRecord record{};
    std::memcpy(record.name, i == 1 ? "HOME    " : "CAMP    ", 8);
    record.status = kWaypointInUse;
    record.latitude = 0.8 + i * 0.001;
    ASSERT_EQ(WaypointStore::Put(record, i), 1);
  }
  // The waypoints lie at latitudes 0.801 and 0.802 radians, so the arc between them is 0.001 times
  // the earth's radius.
  const LegRecord leg{float(0.001 * kEarthRadius), 0.0f, float(kPi)};
  ASSERT_EQ(RouteStore::AppendLeg(0, leg, RoutePointRef{0, 1}, RoutePointRef{0, 2}), 1);
  ASSERT_EQ(RouteStore::Commit(0), 1);
  ASSERT_EQ(GetRouteRecords()[0].inUse, 1);
}

TEST_F(PcLinkDeleteTest, RoutesAreDeletedAndTheirWaypointsKept) {
  StoreRoute();
  EXPECT_EQ(DeleteByCommand("ROU"), 2);
  EXPECT_EQ(GetRouteRecords()[0].inUse, 0);
  WaypointRecord out{};
  EXPECT_EQ(WaypointStore::Get(out, 1), 1);
}

// The route has to go along with the waypoints, as its legs would otherwise refer to empty slots.
TEST_F(PcLinkDeleteTest, WaypointsAreClearedWithTheirRoutes) {
  StoreRoute();
  EXPECT_EQ(DeleteByCommand("WAY"), 2);
  EXPECT_EQ(GetRouteRecords()[0].inUse, 0);
  WaypointRecord out{};
  EXPECT_EQ(WaypointStore::Get(out, 1), 0);
  EXPECT_EQ(WaypointStore::Get(out, 2), 0);
}

TEST_F(PcLinkDeleteTest, FixHistoryIsEmptied) {
  EXPECT_EQ(DeleteByCommand("FIX"), 2);
  EXPECT_TRUE(fix_history::ChecksumHolds());
}

// A missing argument gets the same refusal as an unknown one, and neither may end the program.
TEST_F(PcLinkDeleteTest, UnknownArgumentIsRefused) {
  peer_.SendSentence("PZTLCMD,DEL,XYZ");
  EXPECT_EQ(NextLine(), "$PZTLCMD,UNABLE*65");
  peer_.SendSentence("PZTLCMD,DEL");
  EXPECT_EQ(NextLine(), "$PZTLCMD,UNABLE*65");
  EXPECT_FALSE(TakeQuit());
}

TEST_F(PcLinkDeleteTest, AllClearsMemoryAndQuits) {
  // The marker and the saved file are set up first, so that their absence afterwards is the work
  // of the command.
  SetWarmStartMarker(1);
  ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
  ASSERT_TRUE(std::filesystem::exists(root_.Internal() / "MEMORY.DAT"));
  peer_.SendSentence("PZTLCMD,DEL,ALL");
  EXPECT_EQ(NextLine(), "$PZTLCMD,END*3B");
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "MEMORY.DAT"));
  EXPECT_FALSE(IsWarmStartMarkerSet());
  // The expected 0 is the exit code of a quit that was requested; with no request the result would
  // be empty and not equal to 0.
  EXPECT_EQ(TakeQuit(), 0);
  // Saving must stay blocked after the reset, or shutting down would write the file again and undo
  // it.
  EXPECT_EQ(SaveMemoryDat(), MemoryDatSave::kNotAllowed) << "nothing of this run is saved again";
}

}  // namespace
}  // namespace ostrel
