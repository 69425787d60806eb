// RTE and DRT sentences: a stored route goes out as L / 2 + 1 sentences,
// received sentences build a route in order and commit it at the last one,
// and anything out of order, malformed or naming an unknown waypoint is
// refused without deleting a stored route it does not concern.
#include "comm/pclink/pc_link_routes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "comm/pclink/pc_link_dispatch.h"
#include "comm/serial/serial_port_hub.h"
#include "tests/comm/pc_data_fixture.h"
#include "tests/comm/pc_link_fixture.h"

namespace ostrel {
namespace {

using testing::AddWaypoint;
using testing::MakeRoute;

// Names run from P0, the points lie 0.1 degree of longitude apart, and the last argument sets the
// icon, so P0 is sent with icon a, P1 with b and so on. The slots come back in route order, ready
// to compare with RoutePoints.
std::vector<int> AddPoints(int n) {
  std::vector<int> slots;
  for (int i = 0; i < n; ++i) slots.push_back(AddWaypoint("P" + std::to_string(i), 10.0, 10.0 + 0.1 * i, 0, i));
  return slots;
}

// r counts from 0, while RTE sentences number the same route r + 1.
const RouteRecord& Route(int r) { return GetRouteRecords()[r]; }

// A route of n legs has n + 1 points, hence the "<=". A record with no legs therefore still gives
// one entry.
std::vector<int> RoutePoints(int r) {
  std::vector<int> points;
  for (int i = 0; i <= Route(r).legCount; ++i) points.push_back(Route(r).points[i].waypoint);
  return points;
}

// The body between "$" and "*" of a line.
std::string Body(const std::string& line) { return line.substr(1, line.find('*') - 1); }

// Runs the send functions directly against the peer's end of the link. The base fixture has to be
// set up before the stores and the port are touched, and it is torn down last.
class PcDataRouteSendTest : public testing::PcLinkTest {
 protected:
  // The tests call the send functions themselves, so no worker is wanted.
  bool StartsWorker() const override { return false; }
  void SetUp() override {
    testing::PcLinkTest::SetUp();
    testing::ResetDataStores();
    SerialPortHub::SetActivePort(0);
    GetPcLinkInputWorker().Rearm();  // a worker stopped by an earlier test leaves its stop flag
  }
  void TearDown() override {
    testing::ResetDataStores();
    testing::PcLinkTest::TearDown();
  }

  // Sends first and reads afterwards. A line that fails to arrive ends the loop, so a missing
  // sentence shows as a short result rather than a hang. The checksum is tested here because Body
  // cuts it off.
  std::vector<std::string> SendAndRead(int route, int result, size_t lines) {
    EXPECT_EQ(SendRoute(route, GetPcLinkState(0)), result);
    std::vector<std::string> bodies;
    for (size_t i = 0; i < lines; ++i) {
      std::optional<std::string> line = peer_.ReadLine(2000);
      if (!line) break;
      EXPECT_TRUE(testing::HasStandardChecksum(*line)) << *line;
      bodies.push_back(Body(*line));
    }
    return bodies;
  }
};

// Three legs give 3 / 2 + 1 = 2 sentences, both full. Index 2 goes out as route 3, without a
// leading zero.
TEST_F(PcDataRouteSendTest, ThreeLegsGoOutAsTwoSentencesOfTwoPoints) {
  ASSERT_TRUE(MakeRoute(2, AddPoints(4)));
  const std::vector<std::string> bodies = SendAndRead(2, kPcLinkAck, 2);
  EXPECT_EQ(bodies, (std::vector<std::string>{"PZTLRTE,2,1,c,3,P0,a,P1,b", "PZTLRTE,2,2,c,3,P2,c,P3,d"}));
}

// Four legs give 4 / 2 + 1 = 3 sentences. Five points leave one for the last sentence, whose
// second name and icon stay empty but keep their commas.
TEST_F(PcDataRouteSendTest, FourLegsEndWithTheFinalPointAlone) {
  ASSERT_TRUE(MakeRoute(11, AddPoints(5)));
  const std::vector<std::string> bodies = SendAndRead(11, kPcLinkAck, 3);
  EXPECT_EQ(bodies, (std::vector<std::string>{"PZTLRTE,3,1,c,12,P0,a,P1,b", "PZTLRTE,3,2,c,12,P2,c,P3,d",
                                              "PZTLRTE,3,3,c,12,P4,e,,"}));
}

TEST_F(PcDataRouteSendTest, SentSentencesBuildTheSameRoute) {
  // 31 points make 30 legs, the most a route holds, and so 30 / 2 + 1 = 16 sentences.
  const std::vector<int> slots = AddPoints(31);
  ASSERT_TRUE(MakeRoute(19, slots));
  // This has to be a copy: Route returns a reference to the record that is deleted and rebuilt
  // below.
  const RouteRecord before = Route(19);
  const std::vector<std::string> bodies = SendAndRead(19, kPcLinkAck, 16);
  ASSERT_EQ(bodies.size(), 16u);
  RouteStore::Delete(19);
  for (const std::string& body : bodies) {
    // Body removed the '*' and the checksum, so an ending is put back; the reader doesn't compare
    // its digits. Adding 8 skips "PZTLRTE,". The temporary string lives until the end of the full
    // expression, so the pointer stays valid during the call.
    ASSERT_EQ(ParseRteSentence((body + "*00").c_str() + 8), kPcLinkAck) << body;
  }
  EXPECT_EQ(Route(19).inUse, 1);
  EXPECT_EQ(RoutePoints(19), slots);
  EXPECT_EQ(std::memcmp(Route(19).legs, before.legs, sizeof before.legs), 0);
  EXPECT_EQ(Route(19).activeLeg, 0);
}

// Index 3 is valid but its route is empty; -1 and 20 lie just outside the range 0 to 19.
TEST_F(PcDataRouteSendTest, RouteNotInUseIsNotSent) {
  EXPECT_EQ(SendRoute(3, GetPcLinkState(0)), kPcLinkUnable);
  EXPECT_EQ(SendRoute(-1, GetPcLinkState(0)), kPcLinkUnable);
  EXPECT_EQ(SendRoute(20, GetPcLinkState(0)), kPcLinkUnable);
}

// The two routes make one and two sentences, sent in index order. Reading goes on until no line
// arrives, so a surplus sentence would show up as well.
TEST_F(PcDataRouteSendTest, SendRoutesSendsEveryRouteInUseAndEnds) {
  const std::vector<int> slots = AddPoints(3);
  ASSERT_TRUE(MakeRoute(0, {slots[0], slots[1]}));
  ASSERT_TRUE(MakeRoute(7, {slots[1], slots[2], slots[0]}));
  EXPECT_EQ(SendRoutes(GetPcLinkState(0)), kPcLinkEnd);
  std::vector<std::string> bodies;
  while (std::optional<std::string> line = peer_.ReadLine(300)) bodies.push_back(Body(*line));
  EXPECT_EQ(bodies, (std::vector<std::string>{"PZTLRTE,1,1,c,1,P0,a,P1,b", "PZTLRTE,2,1,c,8,P1,b,P2,c",
                                              "PZTLRTE,2,2,c,8,P0,a,,"}));
}

class PcDataRouteReceiveTest : public testing::PcDataTest {};

TEST_F(PcDataRouteReceiveTest, SentencesInOrderBuildAndCommitTheRoute) {
  const std::vector<int> slots = AddPoints(5);
  EXPECT_EQ(ParseRteSentence("3,1,c,05,P0,a,P1,b*00"), kPcLinkAck);
  // The route is not in use until its last sentence has arrived, so nobody can follow a half-built
  // one.
  EXPECT_EQ(Route(4).inUse, 0);
  EXPECT_EQ(ParseRteSentence("3,2,c,05,P2,c,P3,d*00"), kPcLinkAck);
  EXPECT_EQ(ParseRteSentence("3,3,c,05,P4,e,,*00"), kPcLinkAck);
  EXPECT_EQ(Route(4).inUse, 1);
  EXPECT_EQ(RoutePoints(4), slots);
  int active = -1;
  ASSERT_EQ(RouteStore::GetActiveLeg(4, active), 1);
  EXPECT_EQ(active, 0);
}

// A point named twice in a row becomes one point, so P0,P0,P1,P2 gives three. Icons may be left
// out, but a field like XX that is neither a waypoint nor an icon fails the sentence. The second
// call starts afresh because it is a sentence 1.
TEST_F(PcDataRouteReceiveTest, PointsWithoutIconsAndRepeatedPointsAreTaken) {
  const std::vector<int> slots = AddPoints(3);
  EXPECT_EQ(ParseRteSentence("1,1,c,1,P0,P0,P1,XX,P2*00"), kPcLinkUnable);  // no waypoint XX
  EXPECT_EQ(ParseRteSentence("1,1,c,1,P0,P0,P1,P2*00"), kPcLinkAck);
  EXPECT_EQ(RoutePoints(0), slots);
}

TEST_F(PcDataRouteReceiveTest, SecondSentenceWithoutTheFirstIsRefused) {
  AddPoints(4);
  EXPECT_EQ(ParseRteSentence("2,2,c,01,P2,c,P3,d*00"), kPcLinkUnable);
  EXPECT_EQ(Route(0).legCount, 0);
  EXPECT_EQ(Route(0).inUse, 0);
}

TEST_F(PcDataRouteReceiveTest, OutOfOrderSentenceDropsTheRouteUnderConstruction) {
  AddPoints(6);
  EXPECT_EQ(ParseRteSentence("3,1,c,02,P0,a,P1,b*00"), kPcLinkAck);
  // The leg already stands in the record while the route is being built, so dropping the route has
  // to clear the count as well as end the construction.
  EXPECT_EQ(Route(1).legCount, 1);
  EXPECT_EQ(ParseRteSentence("3,3,c,02,P4,e,,*00"), kPcLinkUnable);
  EXPECT_EQ(Route(1).legCount, 0);
  // Sentence 2 would have been next in order, but the wrong one before it ended the construction;
  // the sender has to begin again with sentence 1.
  EXPECT_EQ(ParseRteSentence("3,2,c,02,P2,c,P3,d*00"), kPcLinkUnable);  // construction has ended
  EXPECT_EQ(Route(1).inUse, 0);
}

TEST_F(PcDataRouteReceiveTest, UnknownWaypointFailsTheRouteAndFreesIt) {
  const std::vector<int> slots = AddPoints(3);
  ASSERT_TRUE(MakeRoute(6, slots));
  EXPECT_EQ(ParseRteSentence("1,1,c,07,P0,a,NOSUCH,b*00"), kPcLinkUnable);
  EXPECT_EQ(Route(6).inUse, 0);  // sentence 1 replaced the stored route
  EXPECT_EQ(Route(6).legCount, 0);
  // Route 6 was the only user of this waypoint, so freeing the route must also release its points.
  EXPECT_FALSE(WaypointStore::IsInRoute(slots[0]));
}

// The header is checked in full before the stored route is deleted, unlike an unknown name, which
// is found only after the replacement has begun. Routes 0 and 19 are the two ends of the range,
// where a wrong index would do its damage.
TEST_F(PcDataRouteReceiveTest, MalformedHeaderDeletesNothing) {
  const std::vector<int> slots = AddPoints(3);
  ASSERT_TRUE(MakeRoute(0, slots));
  ASSERT_TRUE(MakeRoute(19, {slots[2], slots[0]}));
  const char* refused[] = {
      "1,1,m,01,P0,a,P1,b*00",  // a route of another type
      "1,1,x,01,P0,a,P1,b*00",
      "1,1,c,21,P0,a,P1,b*00",  // route 21 does not exist
      "1,1,c,00,P0,a,P1,b*00",
      "1,1,c,-1,P0,a,P1,b*00",
      "1,2,c,01,P0,a,P1,b*00",  // number beyond the total
      "1,0,c,01,P0,a,P1,b*00",
      "1,1,c*00",               // fields missing
      "x,1,c,01,P0,a*00",
  };
  for (const char* fields : refused) {
    EXPECT_EQ(ParseRteSentence(fields), kPcLinkUnable) << fields;
    EXPECT_EQ(Route(0).inUse, 1) << fields;
    EXPECT_EQ(Route(19).inUse, 1) << fields;
  }
  EXPECT_EQ(RoutePoints(0), slots);
}

// 33 points would need 32 legs. The reader keeps the first 31 points, ignores the rest and still
// acknowledges the sentence.
TEST_F(PcDataRouteReceiveTest, LegsBeyondThirtyAreNotTaken) {
  std::vector<int> slots = AddPoints(33);
  std::string sentence = "1,1,c,03";
  for (int i = 0; i < 33; ++i) sentence += ",P" + std::to_string(i);
  EXPECT_EQ(ParseRteSentence((sentence + "*00").c_str()), kPcLinkAck);
  EXPECT_EQ(Route(2).inUse, 1);
  EXPECT_EQ(Route(2).legCount, kRouteLegs);
  slots.resize(31);
  EXPECT_EQ(RoutePoints(2), slots);
}

// This sentence carries the index itself, counted from 0, and not the number from 1 that RTE uses:
// "19" deletes Route(19) and "20" is out of range.
TEST_F(PcDataRouteReceiveTest, DeleteSentenceTakesTheIndexAndChecksIt) {
  const std::vector<int> slots = AddPoints(2);
  ASSERT_TRUE(MakeRoute(0, slots));
  ASSERT_TRUE(MakeRoute(19, slots));
  EXPECT_EQ(DeleteRouteSentence("20*00"), kPcLinkUnable);
  EXPECT_EQ(DeleteRouteSentence("-1*00"), kPcLinkUnable);
  EXPECT_EQ(DeleteRouteSentence("*00"), kPcLinkUnable);
  EXPECT_EQ(DeleteRouteSentence("5*00"), kPcLinkUnable);  // not in use
  EXPECT_EQ(DeleteRouteSentence("19*00"), kPcLinkAck);
  EXPECT_EQ(Route(19).inUse, 0);
  EXPECT_EQ(Route(0).inUse, 1);
  EXPECT_EQ(DeleteRouteSentence("0*00"), kPcLinkAck);
  // Both routes shared these waypoints, so they are released only now that the second route is
  // gone too.
  EXPECT_FALSE(WaypointStore::IsInRoute(slots[0]));
}

}  // namespace
}  // namespace ostrel
