// ".QVW" waypoint files: WPL and RTE lines go through the PC link's readers,
// with their checksums checked; other lines are skipped, a route whose last
// sentence is missing is dropped at the end of the file, and a file never
// disturbs a route the PC is sending at the same time.
#include "comm/pclink/pc_link_qvw.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "comm/pclink/pc_link_dispatch.h"
#include "tests/comm/pc_data_fixture.h"
#include "tests/comm/pc_sentence_text.h"

namespace ostrel {
namespace {

using testing::FindSlot;
using testing::Line;

class PcDataQvwTest : public testing::PcDataTest {};

// The count of 5 is three waypoints and two route sentences; the blank line, the comment and the
// GGA line add nothing. The waypoints stand before the route because its sentences refer to them
// by name.
TEST_F(PcDataQvwTest, FileOfWaypointsAndARouteIsStored) {
  // Line ends are mixed on purpose: both "\r\n" and a bare "\n" must end a line.
  const std::string text = "\r\n" + Line("PZTLWPL,4807.038,N,01131.000,E,0000520,M,HOME,,a") + "\r\n" +
                           "# a comment line\n" + Line("PZTLWPL,4808.000,N,01132.000,E,0000530,M,TOWER,,b") +
                           "\r\n" + Line("PZTLWPL,4809.000,N,01133.000,E,0000540,M,PEAK,summit,c") + "\n" +
                           Line("PZTLRTE,2,1,c,04,HOME,a,TOWER,b") + "\r\n" + Line("PZTLRTE,2,2,c,04,PEAK,c,,") +
                           "\r\n" + Line("PZTLGGA,1,2,3") + "\n";
  EXPECT_EQ(ReadQvwText(text.data(), text.size()), 5);
  EXPECT_EQ(FindSlot("HOME"), 0);
  EXPECT_EQ(FindSlot("TOWER"), 1);
  EXPECT_EQ(FindSlot("PEAK"), 2);
  // Sentences number routes from 1, so route 04 is the record at index 3. Its three points make
  // two legs, and the last point is PEAK in slot 2.
  const RouteRecord& route = GetRouteRecords()[3];
  EXPECT_EQ(route.inUse, 1);
  EXPECT_EQ(route.legCount, 2);
  EXPECT_EQ(route.points[2].waypoint, 2);
}

TEST_F(PcDataQvwTest, ChecksumsAreCheckedWhenPresent) {
  QvwReader reader;
  BeginQvwFile(reader);
  const std::string good = Line("PZTLWPL,0100.000,N,00100.000,E,0000000,M,GOOD,,a");
  std::string bad = good;
  // Swapping the last checksum digit for '0', or for '1' if it was '0' already, guarantees a wrong
  // checksum whatever the right one is.
  bad[bad.size() - 1] = bad[bad.size() - 1] == '0' ? '1' : '0';
  const std::string dollar = "PZTLWPL,0100.000,N,00300.000,E,0000000,M,DOLLAR,,a";
  // The sum starts at '$' instead of 0, so it covers the dollar sign as well; the reader has to
  // accept this form too. An XOR of bytes stays below 256, so two hex digits and a terminator fit
  // in the buffer below.
  unsigned sum = '$';
  for (char c : dollar) sum ^= static_cast<unsigned char>(c);
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", sum);
  const std::string withDollar = "$" + dollar + "*" + digits;
  const std::string none = "$PZTLWPL,0100.000,N,00400.000,E,0000000,M,NONE,,a";
  const std::string trailing = good + "x";

  // The two refused lines carry the same waypoint as the good one and come first. Had either been
  // stored, the slots checked at the end would not show it, but the results here would.
  EXPECT_EQ(ReadQvwLine(reader, bad.data(), bad.size()), QvwLineResult::kRefused);
  EXPECT_EQ(ReadQvwLine(reader, trailing.data(), trailing.size()), QvwLineResult::kRefused);
  EXPECT_EQ(ReadQvwLine(reader, good.data(), good.size()), QvwLineResult::kStored);
  EXPECT_EQ(ReadQvwLine(reader, withDollar.data(), withDollar.size()), QvwLineResult::kStored);
  EXPECT_EQ(ReadQvwLine(reader, none.data(), none.size()), QvwLineResult::kStored);
  EXPECT_EQ(FindSlot("GOOD"), 0);
  EXPECT_EQ(FindSlot("DOLLAR"), 1);
  EXPECT_EQ(FindSlot("NONE"), 2);
  EndQvwFile(reader);
}

TEST_F(PcDataQvwTest, OverlongAndForeignLinesAreNotRead) {
  QvwReader reader;
  BeginQvwFile(reader);
  // The line has the link's own header, so its length makes it refused; a line with a foreign
  // header is merely ignored, as the next case shows.
  const std::string overlong = "$PZTLWPL,0100.000,N,00100.000,E,0000000,M,LONG," + std::string(300, 'x');
  EXPECT_EQ(ReadQvwLine(reader, overlong.data(), overlong.size()), QvwLineResult::kRefused);
  const std::string foreign = "$GPWPL,4807.038,N,01131.000,E,WPT";
  EXPECT_EQ(ReadQvwLine(reader, foreign.data(), foreign.size()), QvwLineResult::kIgnored);
  EXPECT_EQ(ReadQvwLine(reader, "", 0), QvwLineResult::kIgnored);
  // A null pointer counts as an empty line even when a length comes with it.
  EXPECT_EQ(ReadQvwLine(reader, nullptr, 5), QvwLineResult::kIgnored);
  // Twenty bytes reach just past "N,", so the latitude is there but the longitude is missing. The
  // text goes on in memory, which shows that the length ends the line and not a terminator.
  const std::string cut = Line("PZTLWPL,0100.000,N,00100.000,E,0000000,M,CUT,,a");
  EXPECT_EQ(ReadQvwLine(reader, cut.data(), 20), QvwLineResult::kRefused);  // only the first 20 bytes count
  EXPECT_EQ(WaypointNameIndex::Count(), 0);
  EndQvwFile(reader);
}

// With no '*' to close the fields, the line break has to end the last one, here the icon code. The
// route's names are found only if both waypoints were read properly.
TEST_F(PcDataQvwTest, LinesWithoutChecksumEndWithTheirIconCode) {
  const std::string text = "$PZTLWPL,0100.000,N,00100.000,E,0000000,M,A,,a\n"
                           "$PZTLWPL,0100.000,N,00101.000,E,0000000,M,B,,b\n"
                           "$PZTLRTE,1,1,c,09,A,a,B,b\n";
  EXPECT_EQ(ReadQvwText(text.data(), text.size()), 3);
  EXPECT_EQ(GetRouteRecords()[8].inUse, 1);
  EXPECT_EQ(GetRouteRecords()[8].legCount, 1);
}

TEST_F(PcDataQvwTest, RouteWithoutItsLastSentenceIsDroppedAtTheEnd) {
  const std::string text = Line("PZTLWPL,0100.000,N,00100.000,E,0000000,M,A,,a") + "\n" +
                           Line("PZTLWPL,0100.000,N,00101.000,E,0000000,M,B,,a") + "\n" +
                           Line("PZTLWPL,0100.000,N,00102.000,E,0000000,M,C,,a") + "\n" +
                           Line("PZTLRTE,2,1,c,01,A,a,B,a");
  // The route sentence is counted because it was accepted when read; the route is dropped only
  // afterwards, when the file ends without the promised second sentence. The last line has no line
  // break and is still read.
  EXPECT_EQ(ReadQvwText(text.data(), text.size()), 4);
  EXPECT_EQ(GetRouteRecords()[0].inUse, 0);
  EXPECT_EQ(GetRouteRecords()[0].legCount, 0);
}

// The PC has sent half of route 05 when the file brings a whole route 06. The PC's second sentence
// must still be accepted, so a file needs construction state of its own; with shared state its
// sentence 1 would replace the PC's unfinished route.
TEST_F(PcDataQvwTest, FileLeavesTheRouteThePcIsSendingAlone) {
  testing::AddWaypoint("A", 1, 1);
  testing::AddWaypoint("B", 1, 1.01);
  testing::AddWaypoint("C", 1, 1.02);
  ASSERT_EQ(ParseRteSentence("2,1,c,05,A,a,B,a*00"), kPcLinkAck);
  const std::string text = Line("PZTLRTE,1,1,c,06,C,a,A,a");
  EXPECT_EQ(ReadQvwText(text.data(), text.size()), 1);
  EXPECT_EQ(ParseRteSentence("2,2,c,05,C,a,,*00"), kPcLinkAck);
  EXPECT_EQ(GetRouteRecords()[4].inUse, 1);
  EXPECT_EQ(GetRouteRecords()[4].legCount, 2);
  EXPECT_EQ(GetRouteRecords()[5].inUse, 1);
}

}  // namespace
}  // namespace ostrel
