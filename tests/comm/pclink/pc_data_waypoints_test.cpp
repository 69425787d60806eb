// WPL and DWP sentences: received waypoints land in the store (replacing a
// waypoint of the same name in its slot), malformed or out-of-range ones are
// refused without a change, and a stored waypoint's sentence reads back to
// the same waypoint, also at the ends of the ranges the entry takes.
#include "comm/pclink/pc_link_waypoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "comm/pclink/pc_link_dispatch.h"
#include "comm/pclink/pc_link_sentence.h"
#include "navigation/stores/waypoint_icon_table.h"
#include "tests/comm/pc_data_fixture.h"
#include "tests/comm/pc_sentence_text.h"

namespace ostrel {
namespace {

using testing::AddWaypoint;
using testing::FindSlot;
using testing::kDeg;
using testing::kFoot;
using testing::kFieldsStart;
using testing::StoredName;

// Feeds the comma-separated fields of hand-written or freshly formatted sentences to the parser
// and then reads the shared static stores (records, name index and messages) to see what changed.
// The cases count on starting with empty stores, since the first waypoint added must get slot 0.
// Round-trip cases run the other way first: store a waypoint, format it, reset the stores, then
// parse the text from kFieldsStart on, past the header. The digits after the '*' do not decide the
// result here: sentences with different contents are accepted with the same 00.
class PcDataWaypointsTest : public testing::PcDataTest {};

// The field 4807.038 is 48 degrees and 7.038 minutes, not a decimal number of degrees, and the
// store holds radians. The 1000 ft become 304.8 m, and the geoid height at the parsed position is
// added, so the position must be known before the height can be.
TEST_F(PcDataWaypointsTest, AltitudeInFeetIsStoredAboveTheGeoid) {
  ASSERT_EQ(ParseWplSentence("4807.038,N,01131.000,E,0001000,F,FEET,,a*00"), kPcLinkAck);
  const int slot = FindSlot("FEET");
  ASSERT_GE(slot, 0);
  WaypointRecord record{};
  ASSERT_EQ(WaypointStore::Get(record, slot), 1);
  EXPECT_NEAR(record.latitude, (48 + 7.038 / 60) * kDeg, 1e-9);
  EXPECT_NEAR(record.longitude, (11 + 31.0 / 60) * kDeg, 1e-9);
  EXPECT_NEAR(record.height, 304.8 + GeoidHeight(record.latitude, record.longitude), 1e-3);
  EXPECT_EQ(record.status, kWaypointInUse);
  EXPECT_EQ(WaypointNameIndex::Count(), 1);
}

// Both the return values of AddWaypoint and the final count matter: a parser that deleted and
// added again could move FIRST, and routes refer to waypoints by slot.
TEST_F(PcDataWaypointsTest, ExistingNameIsReplacedInItsSlot) {
  ASSERT_EQ(AddWaypoint("FIRST", 10, 10), 0);
  ASSERT_EQ(AddWaypoint("SECOND", 20, 20), 1);
  ASSERT_EQ(ParseWplSentence("3000.000,S,04500.000,W,0000012,M,FIRST,new text,c*00"), kPcLinkAck);
  WaypointRecord record{};
  ASSERT_EQ(WaypointStore::Get(record, 0), 1);
  EXPECT_EQ(StoredName(0), "FIRST");
  EXPECT_NEAR(record.latitude, -30 * kDeg, 1e-12);
  EXPECT_NEAR(record.longitude, -45 * kDeg, 1e-12);
  // Icon codes count from "a" as 0, so "c" is index 2.
  EXPECT_EQ(record.icon, 2);
  ASSERT_EQ(WaypointStore::Get(record, 1), 1);
  EXPECT_NEAR(record.latitude, 20 * kDeg, 1e-12);
  EXPECT_EQ(WaypointNameIndex::Count(), 2);
  char message[kWaypointMessageLength];
  ASSERT_EQ(WaypointMessageStore::Get(0, message), 1);
  // Messages are stored without a terminating NUL and padded with spaces: 8 characters of text and
  // 22 spaces fill the 30. The string is therefore built with an explicit size.
  EXPECT_EQ(std::string(message, sizeof message), "new text" + std::string(22, ' '));
}

// The name search for a received waypoint must leave out the engine's slots. If it matched SRCE
// there, the sentence would overwrite the start point instead of creating a user waypoint in slot
// 0.
TEST_F(PcDataWaypointsTest, NameOfAnEngineSlotTakesAUserSlot) {
  WaypointRecord engine{};
  std::memcpy(engine.name, "SRCE", 4);
  engine.status = kWaypointInUse;
  ASSERT_EQ(WaypointStore::Put(engine, kGotoStartWaypoint), 1);
  ASSERT_EQ(ParseWplSentence("0100.000,N,00100.000,E,0000000,M,SRCE,,a*00"), kPcLinkAck);
  WaypointRecord record{};
  ASSERT_EQ(WaypointStore::Get(record, 0), 1);
  EXPECT_EQ(StoredName(0), "SRCE");
  ASSERT_EQ(WaypointStore::Get(record, kGotoStartWaypoint), 1);
  // The sentence carries latitude 1 degree, so the zero left from the empty record shows that the
  // engine slot was not written.
  EXPECT_EQ(record.latitude, 0.0);
}

TEST_F(PcDataWaypointsTest, RefusedSentencesChangeNothing) {
  // Apart from its one fault each row is meant to be acceptable, so a refusal points to the rule
  // named beside it. The numbers lie just past the limits: -657 ft is -200.25 m, while -656 ft
  // would be -199.95 m and within range. In the last row the octal escape ends after three digits,
  // so the name holds an ESC character followed by the text 00.
  const char* refused[] = {
      "4807.038,N,01131.000,E,0000010,M,        ,,a*00",  // blank name
      "4807.038,N,01131.000,E,0000010,M,,,a*00",          // empty name
      "9000.001,N,01131.000,E,0000010,M,POLE,,a*00",      // beyond the pole
      "4807.038,N,18000.001,E,0000010,M,DATE,,a*00",      // beyond the date line
      "4807.038,N,18000.001,W,0000010,M,DATE,,a*00",      // beyond it westward
      "4807.038,N,01131.000,E,-000201,M,LOW,,a*00",       // below -200 m
      "4807.038,N,01131.000,E,0060961,M,HIGH,,a*00",      // above 60960 m
      "4807.038,N,01131.000,E,-000657,F,LOWFT,,a*00",     // -200.25 m in feet
      "4807.038,N,01131.000,E,0200004,F,HIGHFT,,a*00",    // 60961.2 m in feet
      "4807.038,N,01131.000,E,0000010*00",                // fewer than 6 fields
      "48O7.038,N,01131.000,E,0000010,M,BADLAT,,a*00",    // malformed latitude
      "4807.038,N,01131.000,E,12x,M,BADALT,,a*00",        // malformed altitude
      "4807.038,N,01131.000,E,0000010,M,BAD\03300,,a*00",     // escaped NUL in the name
  };
  for (const char* fields : refused) {
    EXPECT_EQ(ParseWplSentence(fields), kPcLinkUnable) << fields;
  }
  WaypointRecord record{};
  // The scan covers the engine's slots as well as the user's, so a refused sentence that wrote to
  // the wrong place would also show up.
  for (int slot = 0; slot < kWaypointSlots; ++slot) ASSERT_EQ(WaypointStore::Get(record, slot), 0) << slot;
  EXPECT_EQ(WaypointNameIndex::Count(), 0);
}

TEST_F(PcDataWaypointsTest, FullStoreRefusesANewNameButTakesAKnownOne) {
  for (int i = 0; i < kUserWaypointSlots; ++i) {
    // The positions form a grid of 0.01 degree steps, which keeps them distinct: i = 999 gives
    // latitude 0.99 and longitude 0.09. Slots must be handed out in ascending order for the check
    // of W999 below to hold.
    ASSERT_EQ(AddWaypoint("W" + std::to_string(i), 0.01 * (i % 100), 0.01 * (i / 100)), i);
  }
  EXPECT_EQ(ParseWplSentence("0100.000,N,00100.000,E,0000000,M,NEWONE,,a*00"), kPcLinkUnable);
  EXPECT_EQ(ParseWplSentence("0100.000,N,00100.000,E,0000000,M,W999,,a*00"), kPcLinkAck);
  EXPECT_EQ(FindSlot("W999"), 999);
}

// Name and message contain ',', '*' and '$', which would end a field or the sentence if they were
// sent as they are, so this covers the escaping in both directions.
TEST_F(PcDataWaypointsTest, SentenceOfAStoredWaypointReadsBackTheSame) {
  const int slot = AddWaypoint("A,B*C", -33.85678, 151.21504, 57.4f, 30);
  ASSERT_EQ(slot, 0);
  ASSERT_EQ(WaypointMessageStore::Set(slot, "Opera house, $ and *"), 1);
  char sentence[kPcLinkSentenceBytes + 1];
  size_t length = 0;
  ASSERT_EQ(FormatWaypointSentence(slot, sentence, length), 1);
  // The length leaves out the terminating NUL, for which the buffer has its extra byte.
  ASSERT_EQ(length, std::strlen(sentence));
  ASSERT_EQ(std::string(sentence, kFieldsStart), "$PZTLWPL,");
  EXPECT_EQ(std::string(sentence + length - 2), "\r\n");
  // After "z" (25) the codes go on with two letters from "aa" (26), so icon 30 is "ae".
  EXPECT_NE(std::string(sentence).find(",ae*"), std::string::npos) << sentence;
  WaypointRecord before{};
  WaypointStore::Get(before, slot);

  // Without the reset the parser would find the name still stored and replace it, and fields it
  // failed to set could pass with their old values.
  testing::ResetDataStores();
  ASSERT_EQ(ParseWplSentence(sentence + kFieldsStart), kPcLinkAck);
  WaypointRecord after{};
  ASSERT_EQ(WaypointStore::Get(after, 0), 1);
  EXPECT_EQ(std::memcmp(after.name, before.name, sizeof after.name), 0);
  EXPECT_EQ(after.icon, 30);
  // Half of a thousandth of a minute is the largest error that rounding to three decimals can
  // cause.
  EXPECT_NEAR(after.latitude, before.latitude, 0.0005 / 60 * kDeg);
  EXPECT_NEAR(after.longitude, before.longitude, 0.0005 / 60 * kDeg);
  EXPECT_NEAR(after.height, before.height, 0.5 + 1e-3);
  char message[kWaypointMessageLength];
  ASSERT_EQ(WaypointMessageStore::Get(0, message), 1);
  EXPECT_EQ(std::string(message, 20), "Opera house, $ and *");

  // Formatting the parsed waypoint must give the identical text, so repeated transfers do not let
  // a position or height drift.
  size_t again = 0;
  char second[kPcLinkSentenceBytes + 1];
  ASSERT_EQ(FormatWaypointSentence(0, second, again), 1);
  EXPECT_STREQ(second, sentence);
}

// A stored waypoint at the edge of what the reader takes: sent, it reads
// back within half a step of the sentence's rounding (a thousandth of a
// minute, whole metres). The reader takes the ends of its ranges, so the
// usual rounding never leaves them.
struct EdgeCase {
  // Names the case in failure messages, also through the stream operator below, which the test
  // framework uses to print the parameter.
  const char* what;
  double latitude;   // degrees
  double longitude;  // degrees
  float altitude;    // metres above the geoid
};

std::ostream& operator<<(std::ostream& out, const EdgeCase& c) { return out << c.what; }

// The parameter interface is mixed in separately because the base fixture already is a test class.
class WaypointEdgeTable : public PcDataWaypointsTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(WaypointEdgeTable, SentWaypointReadsBackWithinItsRounding) {
  const EdgeCase c = GetParam();
  // The sentence carries altitude above the geoid but the record holds height including it, so the
  // geoid height is added here to put the sent altitude exactly on the intended edge.
  const float geoid = GeoidHeight(c.latitude * kDeg, c.longitude * kDeg);
  ASSERT_EQ(AddWaypoint("EDGE", c.latitude, c.longitude, c.altitude + geoid), 0);
  WaypointRecord before{};
  ASSERT_EQ(WaypointStore::Get(before, 0), 1);
  char sentence[kPcLinkSentenceBytes + 1];
  size_t length = 0;
  ASSERT_EQ(FormatWaypointSentence(0, sentence, length), 1);

  testing::ResetDataStores();
  ASSERT_EQ(ParseWplSentence(sentence + kFieldsStart), kPcLinkAck) << c.what << ": " << sentence;
  WaypointRecord after{};
  ASSERT_EQ(WaypointStore::Get(after, 0), 1);
  const double angleStep = 0.001 / 60 * kDeg;
  EXPECT_NEAR(after.latitude, before.latitude, 0.5 * angleStep + 1e-12) << c.what << ": " << sentence;
  // The comparison does not wrap around: a waypoint stored at -180 degrees that came back as +180
  // would fail by a full turn, so the hemisphere letter must survive too.
  EXPECT_NEAR(after.longitude, before.longitude, 0.5 * angleStep + 1e-12) << c.what << ": " << sentence;
  EXPECT_NEAR(after.height, before.height, 0.5 + 1e-3) << c.what << ": " << sentence;
}

constexpr double kLastMinute = 59.9999 / 60;  // 59.9999 minutes in degrees

// The altitudes test rounding towards the limits: -199.6 m becomes -200 and 60959.6 m becomes
// 60960, both the last accepted values, while -199.4 m stays inside at -199.
INSTANTIATE_TEST_SUITE_P(
    Edges, WaypointEdgeTable,
    ::testing::Values(EdgeCase{"179 59.9999 E", 0.0, 179 + kLastMinute, 10.0f},
                      EdgeCase{"179 59.9999 W", -1.0, -(179 + kLastMinute), 10.0f},
                      EdgeCase{"179 59.9994 E", 10.0, 179 + 59.9994 / 60, 10.0f},
                      EdgeCase{"180 W", 10.0, -180.0, 10.0f},
                      EdgeCase{"180 E", -10.0, 180.0, 10.0f},
                      EdgeCase{"89 59.9999 N", 89 + kLastMinute, 20.0, 10.0f},
                      EdgeCase{"89 59.9999 S", -(89 + kLastMinute), -20.0, 10.0f},
                      EdgeCase{"the north pole", 90.0, 0.0, 10.0f},
                      EdgeCase{"-200 m", 45.0, 7.0, -200.0f},
                      EdgeCase{"-199.6 m", 45.0, 7.0, -199.6f},
                      EdgeCase{"-199.5 m", 45.0, 7.0, -199.5f},
                      EdgeCase{"-656 ft", 45.0, 7.0, -656 * kFoot},
                      EdgeCase{"-199.4 m", 45.0, 7.0, -199.4f},
                      EdgeCase{"17499.6 m", 45.0, 7.0, 17499.6f},
                      EdgeCase{"17500 m", 45.0, 7.0, 17500.0f},
                      EdgeCase{"60959.6 m", 45.0, 7.0, 60959.6f},
                      EdgeCase{"60960 m", 45.0, 7.0, 60960.0f},
                      EdgeCase{"99999 ft", 45.0, 7.0, 99999 * kFoot}));

TEST_F(PcDataWaypointsTest, FreeSlotHasNoSentence) {
  char sentence[kPcLinkSentenceBytes + 1];
  // Starts at a nonzero value to show that the length is set to 0 when there is nothing to send.
  size_t length = 99;
  EXPECT_EQ(FormatWaypointSentence(5, sentence, length), 0);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(FormatWaypointSentence(-1, sentence, length), 0);
  EXPECT_EQ(FormatWaypointSentence(kWaypointSlots, sentence, length), 0);
}

// A waypoint in a route must stay, since the route refers to its slot. An unknown name, here one
// already deleted, and an empty name are refused too, and the count of 2 shows that the refusals
// removed nothing.
TEST_F(PcDataWaypointsTest, DeleteSentenceRemovesOnlyAFreeUserWaypoint) {
  const int a = AddWaypoint("ALPHA", 1, 1);
  const int b = AddWaypoint("BRAVO", 1, 2);
  const int c = AddWaypoint("CHARLIE", 1, 3);
  ASSERT_TRUE(testing::MakeRoute(4, {b, c}));
  EXPECT_EQ(DeleteWaypointSentence("ALPHA*00"), kPcLinkAck);
  EXPECT_EQ(FindSlot("ALPHA"), -1);
  EXPECT_EQ(WaypointNameIndex::Count(), 2);
  EXPECT_EQ(DeleteWaypointSentence("ALPHA*00"), kPcLinkUnable);
  EXPECT_EQ(DeleteWaypointSentence("BRAVO*00"), kPcLinkUnable);  // used by route 4
  EXPECT_EQ(FindSlot("BRAVO"), b);
  EXPECT_EQ(DeleteWaypointSentence("*00"), kPcLinkUnable);
  EXPECT_EQ(WaypointNameIndex::Count(), 2);
  (void)a;
}

TEST(PcDataIconCodes, CodesAndIndexesMapBothWays) {
  for (int i = 0; i < kWaypointIconRows; ++i) {
    EXPECT_EQ(GetWaypointIconIndexByCode(GetWaypointIconByIndex(i)), i) << i;
  }
  EXPECT_STREQ(GetWaypointIconByIndex(0), "a");
  EXPECT_STREQ(GetWaypointIconByIndex(25), "z");
  EXPECT_STREQ(GetWaypointIconByIndex(26), "aa");
  EXPECT_STREQ(GetWaypointIconByIndex(41), "ap");
  EXPECT_STREQ(GetWaypointIconByIndex(42), "a");   // no entry: the first one's code
  EXPECT_STREQ(GetWaypointIconByIndex(105), "a");
  // "zz" maps one way only: it gives 105, but index 105 gives "a". Other codes without an entry,
  // as well as empty and null ones, give 0, so the result cannot be told from that of a real "a".
  EXPECT_EQ(GetWaypointIconIndexByCode("zz"), 105);
  EXPECT_EQ(GetWaypointIconIndexByCode("aq"), 0);
  EXPECT_EQ(GetWaypointIconIndexByCode("apx"), 0);
  EXPECT_EQ(GetWaypointIconIndexByCode(""), 0);
  EXPECT_EQ(GetWaypointIconIndexByCode(nullptr), 0);
}

}  // namespace
}  // namespace ostrel
