// The NMEA output over a pseudo-terminal: what the scheduler sends for each
// sentence set, the field rules that matter (stale fixes, slow lines, GSV
// paging, rounding to 360), the pause, the write lock shared with the PC
// link, and gpsd parsing what we send.
#include "comm/nmea/nmea_output.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "comm/receiver/state/satellite_snapshot.h"
#include "comm/serial/port_write_lock.h"
#include "comm/serial/serial_port_hub.h"
#include "frame/settings/settings_store.h"
#include "geodesy/earth/geoid_height.h"
#include "geodesy/earth/magnetic_variation.h"
#include "frame/base/status_flags.h"
#include "navigation/track/fix_pipeline.h"
#include "frame/time/gps_clock.h"
#include "frame/base/gps_time.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/almanac/receiver_channel_table.h"
#include "navigation/stores/route_store.h"
#include "frame/time/utc_time.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/comm/port_registry_fixture.h"
#include "tests/support/maths_constants.h"
#include "tests/support/pty_pair.h"

// Drives the NMEA scheduler against pseudo-terminals and compares the lines that come out of the
// other end. The fixture registers two of them as COM1 and COM2, opens them through the port hub
// and sets the clock and a fix to known values, so that many expected sentences can be written out
// literally. A test then changes the fix, guidance, satellite tables or settings and calls Tick,
// which runs the scheduler once and splits what arrived into lines. Further tests run the sender
// beside a second writer, start the worker thread, and pass the output to a real gpsd process.
extern char** environ;

namespace ostrel {
namespace {

using testing::Degrees;
using testing::PtyPair;
using testing::Radians;
using Clock = std::chrono::steady_clock;

constexpr char kSerialDriver[] = "Drivers\\BuiltIn\\Serial";
// Bit in StatusFlags() that silences the output for as long as it is set.
constexpr uint32_t kStatusNmeaOutputSuspended = 0x200000;

// The checksum as NMEA defines it, written here independently.
bool HasGoodChecksum(const std::string& line) {
  size_t star = line.rfind('*');
  // The star must be followed by exactly two characters, so a cut-off checksum or trailing bytes
  // fail as well.
  if (line.empty() || line[0] != '$' || star == std::string::npos || star + 3 != line.size()) return false;
  unsigned x = 0;
  // The XOR covers the characters between the dollar sign and the star, leaving out both.
  for (size_t i = 1; i < star; ++i) x ^= static_cast<unsigned char>(line[i]);
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", x);
  return line.compare(star + 1, 2, hex) == 0;
}

// Field i of a sentence ('$' head is field 0), empty when it has fewer.
std::string FieldAt(const std::string& line, size_t i);

std::string Head(const std::string& line) { return line.substr(0, line.find(',')); }

// Cuts off the checksum and splits at the commas, keeping empty fields so that positions match the
// field numbers: "$X,,B" gives three entries. A line without a star is split whole.
std::vector<std::string> Fields(const std::string& line) {
  std::string body = line.substr(0, line.find('*'));
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = body.find(',', start);
    out.push_back(body.substr(start, comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

std::string FieldAt(const std::string& line, size_t i) {
  std::vector<std::string> f = Fields(line);
  return i < f.size() ? f[i] : std::string("<none>");
}

class NmeaOutputTest : public testing::PortRegistryTest {
 protected:
  // The order matters: the registry entries must exist before the ports are discovered, and the
  // ports must be discovered before the hub opens them. The week and time must be set before
  // PutFix, which dates the fix by them.
  void SetUp() override {
    PortRegistryTest::SetUp();
    ASSERT_TRUE(com1_.Ok() && com2_.Ok());
    WriteRegistry({{"COM1:", kSerialDriver, com1_.SlavePath()}, {"COM2:", kSerialDriver, com2_.SlavePath()}});
    DiscoverSerialPorts();
    SerialPortHub::OpenAll();
    SerialPortHub::SetActivePort(1);  // the PC link serves another port meanwhile
    ResetSettingsToFactory();
    ResetNavSolution();
    ResetSatelliteSnapshots();
    ResetReceiverChannelTable();
    ResumeNmeaOutput();
    SetNmeaOutputMode(NmeaOutputMode::kHubCom1);
    // Read first because the calendar time below is UTC, and subtracting the offset turns it into
    // the GPS time that the clock and fixes use.
    utcMinusGps_ = GetUtcMinusGpsSeconds();
    // Wednesday 2024-07-10 12:35:19 UTC.
    CalendarToGpsTime(2024, 7, 10, 12, 35, 19.0 - utcMinusGps_, week_, now_);
    StoreGpsClock(now_, week_);
    PutFix(0);
    SetSentenceSet(3, 2);
  }
  // The ports, settings, guidance and status flags are shared by the whole process, so what one
  // test leaves would change the next.
  void TearDown() override {
    SerialPortHub::CloseAll();
    ResetSettingsToFactory();
    ResetNavSolution();
    StatusFlags().store(0);
    PortRegistryTest::TearDown();
  }

  // Fills the 12-byte port setting: the sentence set goes in the first four bytes and the baud
  // code in byte 8, where 1 is 4800 baud and 2 is 9600. The other bytes stay zero.
  void SetSentenceSet(int32_t set, uint8_t baudCode) {
    std::array<uint8_t, 12> s{};
    std::memcpy(s.data(), &set, 4);
    s[8] = baudCode;
    WriteSetting(setting::PcLinkPortSettings, s);
  }

  // A 3-D fix of 8 satellites near Munich, ageSeconds old, moving at 22.4 kn
  // on 84.4 degrees.
  void PutFix(int ageSeconds) {
    fix_ = PositionFix{};
    fix_.latitude = Radians(48 + 7.038 / 60);
    fix_.longitude = Radians(11 + 31.0 / 60);
    fix_.height = 600.0f;
    fix_.pdop = 1.5f;
    fix_.hdop = 0.9f;
    fix_.vdop = 1.2f;
    fix_.week = week_;
    // The age is made by dating the fix back from the stored clock, which itself stands still; no
    // test has to wait.
    fix_.secondsOfWeek = now_ - ageSeconds;
    fix_.satellitesUsed = 8;
    // All fourteen slots are filled with 3 to 16, while satellitesUsed decides how many count:
    // with 8, GSA lists 03 to 10.
    for (int i = 0; i < 14; ++i) fix_.satellites[i] = static_cast<uint8_t>(i + 3);
    fix_.fixMode = 3;
    fix_.valid = 1;
    Store();
    VelocityRecord v{};
    // The record holds metres per second, so 22.4 knots is stored as about 11.52.
    v.speed = static_cast<float>(22.4 / 1.9438444924406049);
    v.course = static_cast<float>(Radians(84.4));
    v.valid = 1;
    StoreVelocity(v);
  }
  void Store() {
    SetCurrentFix(fix_, FixHeader{}, false);
    // The output treats a fix as the receiver's own once this flag is set. Each Store sets it
    // again, so a test that needs it clear must clear it afterwards.
    StatusFlags().fetch_or(kStatusReceiverPosition);
  }

  // Guidance toward a Goto destination, on the leg.
  NavSolution Guidance() {
    // The values are in metres and metres per second, chosen to give round sentence fields: 18520
    // m is 10.0 nautical miles, 926 m off track is 0.50, and 5 m/s is 9.7 knots.
    NavSolution nav{};
    nav.targetKind = kNavTargetGoto;
    nav.legIndex = 0;
    nav.startLatitude = fix_.latitude;
    nav.startLongitude = fix_.longitude;
    nav.destinationLatitude = Radians(48 + 17.24 / 60);
    nav.destinationLongitude = Radians(11 + 40.5 / 60);
    nav.desiredTrack = static_cast<float>(Radians(30.0));
    nav.bearing = static_cast<float>(Radians(31.0));
    nav.distance = 18520.0f;
    nav.crossTrackError = 926.0f;
    nav.speedAlongLeg = 5.0f;
    nav.sideMatchesPassed = 1;
    nav.nearLeg = 1;
    return nav;
  }

  // One scheduler tick; the lines that reached COM1 (CR LF checked and cut).
  std::vector<std::string> Tick() {
    RunNmeaOutput();
    return Lines(com1_);
  }
  // Splits the received text at CR LF. A last piece without its line end is recorded as a failure
  // and dropped, while the complete lines before it are still returned.
  std::vector<std::string> Lines(PtyPair& pty, int silenceMs = 40) {
    std::string text = pty.Receive(1 << 20, silenceMs);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << "unterminated: " << text.substr(start);
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
  static std::vector<std::string> HeadsOf(const std::vector<std::string>& lines) {
    std::vector<std::string> heads;
    for (const auto& l : lines) heads.push_back(Head(l));
    return heads;
  }
  // Positive means east, so a magnetic direction is the true one minus this value.
  double VariationDegrees() const {
    return Degrees(MagneticVariation(static_cast<float>(fix_.latitude), static_cast<float>(fix_.longitude)));
  }

  PtyPair com1_, com2_;
  PositionFix fix_{};
  int16_t week_ = 0;
  double now_ = 0.0;
  double utcMinusGps_ = 0.0;
};

using HeadList = std::vector<std::string>;

TEST_F(NmeaOutputTest, SetThreeSendsItsSentencesInOrderWithChecksums) {
  SetNavSolution(Guidance());
  std::vector<std::string> lines = Tick();
  EXPECT_EQ(HeadsOf(lines), (HeadList{"$GPGLL", "$GPGGA", "$GPRMB", "$GPRMC", "$GPAPB", "$GPGSA",
                                                 "$GPGSV", "$PZTLST"}));
  for (const auto& line : lines) EXPECT_TRUE(HasGoodChecksum(line)) << line;
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].substr(0, lines[0].find('*')), "$GPGLL,4807.0380,N,01131.0000,E,123519.000,A");
  // The fix holds the height above the ellipsoid; GGA gives it above the geoid, so the geoid
  // height is subtracted and the result rounded to whole metres.
  char gga[128];
  std::snprintf(gga, sizeof gga, "$GPGGA,123519.00,4807.0380,N,01131.0000,E,1,08,0.9,%05d,M,,,,",
                static_cast<int>(std::lround(600.0 - GeoidHeight(fix_.latitude, fix_.longitude))));
  EXPECT_EQ(lines[1].substr(0, lines[1].find('*')), gga);
  // A Goto has no route leg to name, so both name fields are filled with eight spaces instead of
  // being left empty.
  EXPECT_EQ(lines[2].substr(0, lines[2].find('*')),
            "$GPRMB,A,0.50,L,        ,        ,4817.2400,N,01140.5000,E,010.0,031,009.7,V");
  const double variation = VariationDegrees();
  char rmc[128];
  // RMC gives the variation as whole degrees without a sign, and the letter after it carries the
  // direction.
  std::snprintf(rmc, sizeof rmc, "$GPRMC,123519.00,A,4807.038000,N,01131.000000,E,22.4,084.4,100724,%02d,%c",
                static_cast<int>(std::lround(std::fabs(variation))), variation < 0 ? 'W' : 'E');
  EXPECT_EQ(lines[3].substr(0, lines[3].find('*')), rmc);
  EXPECT_EQ(lines[4].substr(0, lines[4].find('*')),
            "$GPAPB,A,A,0.5,L,N,,,030.0,T,        ,031.0,T,,");
  // GSA has twelve satellite slots; the eight used are followed by four empty ones, and then the
  // three dilution values.
  EXPECT_EQ(lines[5].substr(0, lines[5].find('*')), "$GPGSA,A,3,03,04,05,06,07,08,09,10,,,,,01.5,00.9,01.2");
  // With no satellites known, one GSV sentence still goes out with a count of zero.
  EXPECT_EQ(lines[6].substr(0, lines[6].find('*')), "$GPGSV,1,1,00");
}

// A 2D fix whose receiver gave no height: GGA's altitude is empty (its unit
// still there), not the geoid's depth under the ellipsoid's 0.
TEST_F(NmeaOutputTest, AFixWithoutAHeightHasAnEmptyAltitude) {
  fix_.height = 0.0f;
  fix_.noHeight = 1;
  fix_.fixMode = 2;
  Store();
  std::vector<std::string> lines = Tick();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, lines[1].find('*')), "$GPGGA,123519.00,4807.0380,N,01131.0000,E,1,08,0.9,,M,,,,");
  EXPECT_TRUE(HasGoodChecksum(lines[1])) << lines[1];
}

TEST_F(NmeaOutputTest, MagneticApbFollowsTheNorthReference) {
  SetNavSolution(Guidance());
  WriteSetting(setting::NorthReference, int32_t{1});
  std::vector<std::string> lines = Tick();
  ASSERT_EQ(lines.size(), 8u);
  std::vector<std::string> f = Fields(lines[4]);
  const double variation = VariationDegrees();
  EXPECT_EQ(f[9], "M");
  EXPECT_EQ(f[12], "M");
  // The field has one decimal, so rounding alone can move it by 0.05; the tolerance is just above
  // that.
  EXPECT_NEAR(std::stod(f[8]), 30.0 - variation, 0.051) << "variation at the leg start";
  EXPECT_NEAR(std::stod(f[11]), 31.0 - variation, 0.051);
}

TEST_F(NmeaOutputTest, AStaleFixIsMarkedAndAnOldOneSendsOnlySatellitesAndStatus) {
  SetNavSolution(Guidance());
  // At 40 seconds the fix is still sent but marked invalid in every sentence that carries a
  // status. At 70 seconds, below, the sentences built on the fix are left out altogether.
  PutFix(40);
  std::vector<std::string> lines = Tick();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(FieldAt(lines[0], 6), "V") << lines[0];
  EXPECT_EQ(FieldAt(lines[1], 6), "0") << "GGA quality";
  EXPECT_EQ(FieldAt(lines[2], 1), "V") << "RMB status";
  EXPECT_EQ(FieldAt(lines[3], 2), "V") << "RMC status";
  EXPECT_EQ(FieldAt(lines[4], 1), "V") << "APB status";
  // For a stale fix GSA reports mode 1, no fix, and leaves the satellites and dilution values
  // empty.
  EXPECT_EQ(lines[5].substr(0, lines[5].find('*')), "$GPGSA,A,1,,,,,,,,,,,,,,,");

  PutFix(70);
  EXPECT_EQ(HeadsOf(Tick()), (HeadList{"$GPGSV", "$PZTLST"}));
  StatusFlags().fetch_and(~kStatusReceiverPosition);
  PutFix(0);
  // PutFix has just set the flag again through Store. Clearing it here leaves a fix that is fresh
  // but not marked as the receiver's, so age can't be the reason for the missing sentences.
  StatusFlags().fetch_and(~kStatusReceiverPosition);
  EXPECT_EQ(HeadsOf(Tick()), (HeadList{"$GPGSV", "$PZTLST"})) << "no receiver position yet";
}

TEST_F(NmeaOutputTest, SlowLinesAlternateSatellitesAndStatus) {
  // The old fix leaves just GSV and the status sentence, the two that a slow line takes in turns.
  PutFix(70);
  SetSentenceSet(3, 1);  // 4800 baud
  HeadList first = HeadsOf(Tick());
  HeadList second = HeadsOf(Tick());
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  // Which of the two comes first is left open; the test asks that they differ and that the third
  // tick repeats the first.
  EXPECT_NE(first, second);
  EXPECT_EQ(HeadsOf(Tick()), first);
  SetSentenceSet(3, 2);  // 9600 baud
  EXPECT_EQ(HeadsOf(Tick()), (HeadList{"$GPGSV", "$PZTLST"}));
}

TEST_F(NmeaOutputTest, GsvAnnouncesEverySatelliteAndListsSixteen) {
  PutFix(70);
  WriteSetting(setting::WaasEnabled, uint8_t{1});
  SatelliteSnapshot& s = WorkingSatelliteSnapshot();
  s = SatelliteSnapshot{};
  // Fifteen satellites and the two SBAS ones below make the announced 17. Four sentences of four
  // hold 16, so the last one is counted but not listed.
  s.count = 15;
  s.hasDirection = 1;
  for (int i = 0; i < 15; ++i) {
    s.entries[i].satellite = static_cast<uint8_t>(i + 1);
    s.entries[i].elevation = static_cast<uint8_t>(10 + i);
    s.entries[i].azimuth = static_cast<int16_t>(20 * i);
    s.entries[i].present = 1;
  }
  SbasSatelliteList& sbas = WorkingSbasSatelliteList();
  sbas = SbasSatelliteList{};
  sbas.count = 2;
  // The entry holds azimuth, elevation and the number NMEA uses for the satellite, which is its
  // PRN less 87: 120 becomes 33.
  sbas.entries[0] = {200, 30, 33};  // PRN 120
  sbas.entries[1] = {100, 20, 51};  // PRN 138, the 17th: announced, not listed
  sbas.channel[0] = 3;
  sbas.channel[1] = 4;
  PublishSatelliteSnapshot();
  // The last argument is the satellite and the fourth its signal strength. The channel state
  // decides whether that strength is written.
  WriteReceiverChannel(1, 0, 0, 45, kChannelTracking, 1);
  WriteReceiverChannel(2, 0, 0, 41, 1, 2);  // not tracking: no SNR
  WriteReceiverChannel(3, 0, 0, 120, kChannelUsed, 3);  // capped at 99
  WriteReceiverChannel(4, 0, 0, 40, 2, 33);
  std::vector<std::string> lines = Tick();
  ASSERT_EQ(lines.size(), 5u);
  // Each group is number, elevation, azimuth and signal strength. Satellite 15 comes from i = 14,
  // so its elevation is 24 and its azimuth 280; its strength is empty because no channel has it.
  const char* expected[] = {
      "$GPGSV,4,1,17,01,10,000,45,02,11,020,,03,12,040,99,04,13,060,",
      "$GPGSV,4,2,17,05,14,080,,06,15,100,,07,16,120,,08,17,140,",
      "$GPGSV,4,3,17,09,18,160,,10,19,180,,11,20,200,,12,21,220,",
      "$GPGSV,4,4,17,13,22,240,,14,23,260,,15,24,280,,33,30,200,40",
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].substr(0, lines[i].find('*')), expected[i]);
    EXPECT_TRUE(HasGoodChecksum(lines[i])) << lines[i];
  }

  // Without direction, without WAAS, with an SBAS number outside 120..138.
  s.count = 1;
  s.hasDirection = 0;
  sbas.count = 1;
  sbas.entries[0] = {0, 0, 10};
  PublishSatelliteSnapshot();
  lines = Tick();
  ASSERT_EQ(lines.size(), 2u);
  // The SBAS satellite still counts in the 02 and takes up a group, but all four of its fields are
  // empty.
  EXPECT_EQ(lines[0].substr(0, lines[0].find('*')), "$GPGSV,1,1,02,01,,,45,,,,");
  WriteSetting(setting::WaasEnabled, uint8_t{0});
  lines = Tick();
  ASSERT_EQ(lines.size(), 2u);
  // With WAAS off the empty group goes away, while the announced count stays at 02.
  EXPECT_EQ(lines[0].substr(0, lines[0].find('*')), "$GPGSV,1,1,02,01,,,45");
}

TEST_F(NmeaOutputTest, SetOneSendsGuidanceWithoutChecksums) {
  SetSentenceSet(1, 2);
  NavSolution nav = Guidance();
  nav.within61m = 1;
  nav.crossTrackError = 1852.0f * 20;  // held at 9.99
  SetNavSolution(nav);
  std::vector<std::string> lines = Tick();
  EXPECT_EQ(HeadsOf(lines), (HeadList{"$GPAPA", "$GPGLL", "$GPBWC", "$GPVTG"}));
  // The sentences of this set end without a star and checksum, so they are compared whole from
  // here on.
  for (const auto& line : lines) EXPECT_EQ(line.find('*'), std::string::npos) << line;
  ASSERT_EQ(lines.size(), 4u);
  const double var = VariationDegrees();
  char apa[96];
  std::snprintf(apa, sizeof apa, "$GPAPA,A,A,9.99,L,N,A,V,%03ld,M,001", std::lround(30.0 - var));
  EXPECT_EQ(lines[0], apa);
  EXPECT_EQ(lines[1], "$GPGLL,4807.04,N,01131.00,E");
  char bwc[96];
  std::snprintf(bwc, sizeof bwc, "$GPBWC,,4817.24,N,01140.50,E,031,T,%03ld,M,010.0,N,001", std::lround(31.0 - var));
  EXPECT_EQ(lines[2], bwc);
  char vtg[96];
  // The same speed appears twice, in knots and in km/h: 22.4 times 1.852 is 41.5. The magnetic
  // course is the true one less the variation.
  std::snprintf(vtg, sizeof vtg, "$GPVTG,084,T,%03ld,M,22.4,N,41.5,K", std::lround(84.4 - var));
  EXPECT_EQ(lines[3], vtg);

  SetSentenceSet(2, 2);
  nav.nearLeg = 0;  // no BWC off the leg, status V
  SetNavSolution(nav);
  lines = Tick();
  EXPECT_EQ(HeadsOf(lines), (HeadList{"$GPXTE", "$GPGLL", "$GPVTG"}));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "$GPXTE,V,V,9.99,L,N");
  ResetNavSolution();
  // XTE needs a guidance solution; position and speed don't and go on without it.
  EXPECT_EQ(HeadsOf(Tick()), (HeadList{"$GPGLL", "$GPVTG"})) << "no guidance without a solution";
}

TEST_F(NmeaOutputTest, CoursesThatRoundTo360AreWrittenAsZero) {
  SetSentenceSet(1, 2);
  VelocityRecord v{};
  v.speed = static_cast<float>(0.1 / 1.9438444924406049);  // 0.1 kn: standing
  v.course = static_cast<float>(Radians(123.0));
  StoreVelocity(v);
  std::vector<std::string> lines = Tick();
  ASSERT_EQ(lines.size(), 2u);
  std::vector<std::string> f = Fields(lines[1]);
  // At standing speed the stored course of 123 degrees is not used and zero is written in its
  // place.
  EXPECT_EQ(f[1], "000");
  // With a westerly variation 360 minus the variation goes past 360, so the remainder brings it
  // back into one turn. The rounded value below needs the same for 359.5 and above.
  double magnetic = std::fmod(360.0 - VariationDegrees(), 360.0);
  EXPECT_EQ(std::stoi(f[3]), std::lround(magnetic) % 360);

  v.speed = 10.0f;
  v.course = static_cast<float>(Radians(359.7));  // "03" would show 360
  StoreVelocity(v);
  lines = Tick();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(FieldAt(lines[1], 1), "000");
  SetSentenceSet(3, 2);
  // This field has one decimal, so it takes 359.96 to round to 360.0; the 359.7 used above would
  // be written as it is.
  v.course = static_cast<float>(Radians(359.96));
  StoreVelocity(v);
  lines = Tick();
  ASSERT_GE(lines.size(), 4u);
  // Without guidance RMB and APB are left out, so RMC is the third line here and not the fourth.
  EXPECT_EQ(FieldAt(lines[2], 8), "000.0") << lines[2];
}

TEST_F(NmeaOutputTest, GsaListsTheFirstTwelveOfFourteen) {
  // The fix holds satellites 3 to 16, and the twelve slots of GSA take 03 to 14. The dilution of
  // 123 is held at 99.9, and the 2-D fix leaves the vertical value empty.
  fix_.satellitesUsed = 14;
  fix_.fixMode = 2;
  fix_.pdop = 123.0f;
  Store();
  std::vector<std::string> lines = Tick();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3].substr(0, lines[3].find('*')),
            "$GPGSA,A,2,03,04,05,06,07,08,09,10,11,12,13,14,99.9,00.9,");
  WriteSetting(setting::ElevationMode, int32_t{1});
  lines = Tick();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(FieldAt(lines[3], 1), "M");
}

TEST_F(NmeaOutputTest, RouteLegNamesAreWrittenSafely) {
  WaypointStore::Validate(2);
  WaypointRecord a{}, b{};
  // The names fill eight bytes without a terminator. The comma, star and dollar sign in the first
  // would break a sentence apart, so each must come out as a space; the zero bytes after HUT must
  // become spaces too.
  std::memcpy(a.name, "HOME,*$A", 8);
  std::memcpy(b.name, "HUT", 3);
  a.latitude = fix_.latitude, a.longitude = fix_.longitude, a.status = kWaypointInUse;
  b.latitude = Radians(48.3), b.longitude = Radians(11.7), b.status = kWaypointInUse;
  ASSERT_TRUE(WaypointStore::Put(a, 0));
  ASSERT_TRUE(WaypointStore::Put(b, 1));
  RouteStore::DeleteAll();
  // The leg runs from waypoint 0 to waypoint 1, so both must be stored first, and the route is
  // committed before the guidance refers to its leg 0.
  ASSERT_TRUE(RouteStore::AppendLeg(0, LegRecord{20000.0f, 0.5f, 3.6f}, {0, 0}, {0, 1}));
  ASSERT_TRUE(RouteStore::Commit(0));
  NavSolution nav = Guidance();
  // In place of a Goto this makes the guidance follow the route, and the sentences take the
  // waypoint names from leg 0.
  nav.targetKind = 0;
  SetNavSolution(nav);
  std::vector<std::string> lines = Tick();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_TRUE(HasGoodChecksum(lines[2]));
  std::vector<std::string> f = Fields(lines[2]);
  EXPECT_EQ(f[4], "HOME   A");
  EXPECT_EQ(f[5], "HUT     ");
  EXPECT_EQ(FieldAt(lines[4], 10), "HUT     ");
  RouteStore::DeleteAll();
  WaypointStore::Validate(2);
}

TEST_F(NmeaOutputTest, PauseSkipsTicksByTheWaypointCount) {
  // The pause grows with the number of stored waypoint names: 400 ticks with these hundred, 300
  // once they are removed.
  for (int16_t i = 0; i < 100; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "W%03d", i);
    ASSERT_TRUE(WaypointNameIndex::Insert(name, i));
  }
  PauseNmeaOutput();
  EXPECT_EQ(GetNmeaOutputPause(), 400);
  // Each run uses up one tick of the pause, so 400 runs send nothing and the next one sends again.
  for (int i = 0; i < 400; ++i) RunNmeaOutput();
  EXPECT_TRUE(Lines(com1_).empty());
  EXPECT_FALSE(Tick().empty());
  for (int16_t i = 0; i < 100; ++i) WaypointNameIndex::Remove(i);
  PauseNmeaOutput();
  EXPECT_EQ(GetNmeaOutputPause(), 300);
  // Ends the pause at once, without running down the remaining 300 ticks.
  ResumeNmeaOutput();
  EXPECT_FALSE(Tick().empty());
}

TEST_F(NmeaOutputTest, NothingIsSentWhenSilencedOrNotChosen) {
  // Each cause of silence is lifted or replaced before the next is tried, so every empty tick has
  // one reason. The tick with output near the end shows that nothing else was holding it back.
  StatusFlags().fetch_or(kStatusNmeaOutputSuspended);
  EXPECT_TRUE(Tick().empty());
  StatusFlags().fetch_and(~kStatusNmeaOutputSuspended);
  SetSentenceSet(0, 2);
  EXPECT_TRUE(Tick().empty());
  SetSentenceSet(7, 2);
  EXPECT_TRUE(Tick().empty()) << "an unknown set is none";
  SetSentenceSet(3, 2);
  SetNmeaOutputMode(NmeaOutputMode::kNone);
  EXPECT_TRUE(Tick().empty());
  SetNmeaOutputMode(NmeaOutputMode::kDedicatedPort);
  EXPECT_TRUE(Tick().empty()) << "the dedicated port is not open";
  SetNmeaOutputMode(NmeaOutputMode::kHubCom1);
  EXPECT_FALSE(Tick().empty());
  EXPECT_TRUE(Lines(com2_).empty()) << "nothing on the port the PC link serves";
}

TEST_F(NmeaOutputTest, PcLinkRepliesNeverLandInsideASentence) {
  const std::string reply = "$PZTLCMD,END*3B\r\n";
  std::atomic<bool> done{false};
  std::string received;
  // The line has to be drained while both writers run, because a pseudo-terminal buffers a limited
  // amount and full buffers would hold them up.
  std::thread reader([&] {
    while (!done.load()) received += com1_.Receive(1 << 16, 20);
    // One more read after the flag is seen picks up what was written after the loop's last read.
    received += com1_.Receive(1 << 16, 50);
  });
  std::thread pcLink([&] {
    // The replies go to the very port the scheduler writes to, through the shared write lock.
    // Without that lock a reply could split a sentence, and the checksum test below would show it.
    for (int i = 0; i < 300; ++i) WritePortLocked(reply.data(), reply.size(), SerialPortHub::GetCom1Port());
  });
  SetNavSolution(Guidance());
  for (int i = 0; i < 60; ++i) RunNmeaOutput();
  // The writer is joined before the flag is set, so the reader can't stop while replies are still
  // coming. The fatal checks come after both joins, since leaving the test with a running thread
  // would end the program.
  pcLink.join();
  done = true;
  reader.join();
  size_t replies = 0, sentences = 0, start = 0;
  while (start < received.size()) {
    size_t end = received.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    std::string line = received.substr(start, end - start);
    start = end + 2;
    if (line == "$PZTLCMD,END*3B") {
      ++replies;
    } else {
      ASSERT_TRUE(HasGoodChecksum(line)) << "interleaved: " << line;
      ++sentences;
    }
  }
  EXPECT_EQ(replies, 300u);
  // With guidance set, each of the 60 ticks sends all eight sentences of set three, so a lost
  // sentence shows as well as a damaged one.
  EXPECT_EQ(sentences, 60u * 8);
}

TEST_F(NmeaOutputTest, TheWorkerTicksAndStopsAtOnce) {
  auto start = Clock::now();
  StartNmeaOutput();
  StartNmeaOutput();  // a second start does nothing
  // Asks for a single byte so that the read can return as soon as the first sentence begins.
  // Together with the next check it places the first tick between 1.5 and 2.6 seconds after the
  // start.
  EXPECT_EQ(com1_.Receive(1, 2600), "$") << "one tick within its period";
  EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(1500)) << "not before it";
  auto stopAt = Clock::now();
  StopNmeaOutput();
  // The limit is well below the tick period, so stopping must wake the waiting worker and not sit
  // out its wait.
  EXPECT_LT(Clock::now() - stopAt, std::chrono::milliseconds(500));
  com1_.Receive(1 << 16, 40);
}

// ---- gpsd parses what we send ----

class GpsdProcess {
 public:
  // Starts gpsd on the given device, connects to it as a client and asks for JSON reports.
  // Failures are not thrown but show in Ok(), which the caller has to check.
  GpsdProcess(const std::string& device, int port) {
    std::string portText = std::to_string(port);
    // The process id in the name keeps test programs that run at the same time from sharing a
    // control socket.
    socket_ = "/tmp/ostrel-gpsd-" + std::to_string(getpid()) + ".sock";
    // -N keeps gpsd in the foreground, so pid_ is the daemon itself and can be ended later. -n
    // makes it read the device without waiting for a client, and -b keeps it from writing to the
    // device.
    std::vector<std::string> args = {"/usr/sbin/gpsd", "-N", "-n", "-b", "-S", portText, "-F", socket_, device};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // list ends with a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ok_ = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!ok_) return;
    auto deadline = Clock::now() + std::chrono::seconds(5);
    // gpsd needs a moment before it listens, so refused connections are tried again every 20 ms
    // for up to five seconds. Each try uses a new socket, and the failed one is closed.
    while (client_ < 0 && Clock::now() < deadline) {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        client_ = fd;
      } else {
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    const char watch[] = "?WATCH={\"enable\":true,\"json\":true};\n";
    // The length leaves out the terminating zero, which is not part of the command.
    if (client_ >= 0) ok_ = ::write(client_, watch, sizeof watch - 1) > 0;
  }
  ~GpsdProcess() {
    if (client_ >= 0) ::close(client_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // Waiting after the signal collects the ended child, so no zombie process stays behind and
      // the device is released before the caller goes on.
      waitpid(pid_, nullptr, 0);
    }
    ::unlink(socket_.c_str());
  }
  bool Ok() const { return ok_ && client_ >= 0; }
  // What gpsd reported within ms.
  std::string Read(int ms) {
    // Polls in steps of 20 ms so that a quiet gpsd can't hold the call much past its deadline. The
    // text may end in the middle of a JSON line, so the caller joins the pieces before searching
    // them.
    std::string out;
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
      pollfd p{client_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[4096];
      ssize_t n = ::read(client_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }

 private:
  pid_t pid_ = -1;
  int client_ = -1;
  bool ok_ = false;
  std::string socket_;
};

// Binds to port 0, which makes the system pick a free port, and reads the number back. The socket
// is closed again so that gpsd can bind the port itself.
int FreeTcpPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

// The last value of "key": in the JSON lines of class TPV, or NAN.
double TpvNumber(const std::string& json, const std::string& key) {
  // Stays NAN when no report has the key, and a comparison with NAN fails in EXPECT_NEAR, so a
  // missing value can't pass.
  double value = NAN;
  size_t at = 0;
  while ((at = json.find("{\"class\":\"TPV\"", at)) != std::string::npos) {
    size_t end = json.find('\n', at);
    std::string line = json.substr(at, end - at);
    size_t k = line.find("\"" + key + "\":");
    // Skips the key, its two quotes and the colon; stod then stops at the comma or brace after the
    // number.
    if (k != std::string::npos) value = std::stod(line.substr(k + key.size() + 3));
    at = end;
  }
  return value;
}

TEST_F(NmeaOutputTest, GpsdReadsPositionSpeedCourseAndVariation) {
  if (access("/usr/sbin/gpsd", X_OK) != 0) GTEST_SKIP() << "gpsd is not installed (scripts/deps)";
  PtyPair gpsLine;
  ASSERT_TRUE(gpsLine.Ok());
  // Declared after the line it reads, so it is destroyed first and gpsd has ended before its
  // terminal closes.
  GpsdProcess gpsd(gpsLine.SlavePath(), FreeTcpPort());
  ASSERT_TRUE(gpsd.Ok());
  // What the scheduler sends goes on to gpsd's line unchanged.
  std::string ours;
  for (int i = 0; i < 3; ++i) {
    RunNmeaOutput();
    ours += com1_.Receive(1 << 16, 40);
  }
  ASSERT_FALSE(ours.empty());
  // A damaged RMC far away, which gpsd must drop.
  std::string bad = "$GPRMC,123520.00,A,1000.000000,N,02000.000000,E,01.0,010.0,100724,03,E*00\r\n";
  // gpsd probes the line before it reads it: feed until it reports a course
  // (from RMC), then a little longer.
  std::string json;
  auto deadline = Clock::now() + std::chrono::seconds(8);
  int after = 0;
  while (Clock::now() < deadline && after < 3) {
    ASSERT_TRUE(gpsLine.Send(ours));
    ASSERT_TRUE(gpsLine.Send(bad));
    json += gpsd.Read(100);
    // Counts the rounds since a course first appeared. Three of them give gpsd time to report the
    // other values too, and the eight-second deadline ends the loop if no course comes.
    if (json.find("\"track\":") != std::string::npos) ++after;
  }
  ASSERT_NE(json.find("\"class\":\"TPV\""), std::string::npos) << json;
  // The damaged sentence has a valid form and a wrong checksum, so a latitude of 10 in the reports
  // would mean it was accepted.
  EXPECT_EQ(json.find("\"lat\":10.0"), std::string::npos) << "the damaged sentence was used";
  EXPECT_NEAR(TpvNumber(json, "lat"), 48 + 7.038 / 60, 1e-7);
  EXPECT_NEAR(TpvNumber(json, "lon"), 11 + 31.0 / 60, 1e-7);
  EXPECT_NEAR(TpvNumber(json, "speed"), 22.4 / 1.9438444924406049, 0.01);
  EXPECT_NEAR(TpvNumber(json, "track"), 84.4, 1e-6);
  // RMC carries the variation in whole degrees and GGA the altitude in whole metres, so the
  // expected values are rounded the same way before the tight comparison.
  EXPECT_NEAR(TpvNumber(json, "magvar"), std::lround(VariationDegrees()), 1e-6);
  EXPECT_NEAR(TpvNumber(json, "altMSL"), std::lround(600.0 - GeoidHeight(fix_.latitude, fix_.longitude)), 1e-6);
}

}  // namespace
}  // namespace ostrel
