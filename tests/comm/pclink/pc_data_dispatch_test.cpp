// The data sentences' replies through the real dispatcher with
// acknowledgements on: a track point too close to be logged and a stored
// waypoint are both acknowledged and nothing more; a route sentence 2 whose
// sentence 1 never came and a malformed waypoint get the unable reply.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "frame/time/gps_clock.h"
#include "navigation/track/track_log.h"
#include "tests/comm/pc_data_fixture.h"
#include "tests/comm/pc_link_fixture.h"
#include "tests/comm/pc_sentence_text.h"

namespace ostrel {
namespace {

using testing::AckOf;
using testing::kUnableReply;

class PcDataDispatchTest : public testing::PcLinkTest {
 protected:
  void SetUp() override {
    testing::PcLinkTest::SetUp();
    testing::ResetDataStores();
    StoreGpsClock(300000.0, 2100);
    HandshakeOn();
  }
  void TearDown() override {
    testing::PcLinkTest::TearDown();
    testing::ResetDataStores();
  }

  std::string Next() {
    std::optional<std::string> line = peer_.ReadLine();
    EXPECT_TRUE(line);
    return line.value_or("");
  }

  // Sends a body and expects its acknowledgement.
  void SendAcknowledged(const std::string& body) {
    ASSERT_TRUE(peer_.SendSentence(body));
    EXPECT_EQ(Next(), AckOf(body)) << body;
  }

  // A memory request answered at once proves nothing else was sent before.
  void ExpectNothingMore() {
    SendAcknowledged("PZTLCMD,MEM");
    EXPECT_EQ(Next().rfind("$PZTLMEM,", 0), 0u);
  }
};

TEST_F(PcDataDispatchTest, TrackPointTooCloseIsAcknowledgedButNotLogged) {
  SendAcknowledged("PZTLTRK,4500.000,N,00700.000,E,00250,M,120000.00,A");
  SendAcknowledged("PZTLTRK,4500.005,N,00700.000,E,00250,M,120001.00,A");  // 9.3 m
  ExpectNothingMore();
  EXPECT_EQ(GetTrackLog().count, 1);
}

TEST_F(PcDataDispatchTest, WaypointIsAcknowledgedAndAMalformedOneRefused) {
  SendAcknowledged("PZTLWPL,4807.038,N,01131.000,E,0000545,M,HOME,,a");
  ExpectNothingMore();
  SendAcknowledged("PZTLWPL,4807.038,N,01131.000,E,0099999,M,HIGH,,a");
  EXPECT_EQ(Next(), kUnableReply);
  EXPECT_EQ(WaypointNameIndex::Count(), 1);
}

TEST_F(PcDataDispatchTest, RouteSentenceTwoWithoutOneGetsTheUnableReply) {
  testing::AddWaypoint("A", 1, 1);
  testing::AddWaypoint("B", 1, 1.1);
  SendAcknowledged("PZTLRTE,2,2,c,01,A,a,B,a");
  EXPECT_EQ(Next(), kUnableReply);
  ExpectNothingMore();
  EXPECT_EQ(GetRouteRecords()[0].legCount, 0);
}

}  // namespace
}  // namespace ostrel
