// The gpsd bridge's conversion, judged by what the program makes of it: the
// epoch's messages fed through the program's router and handlers (the
// receiver's week set as its time and date sentence sets it), then the
// program's fix, fix mode, height, status and satellite page as stored.
#include "desktop/gnss/gpsd_report_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/receiver_decode_test_fixture.h"

namespace ostrel::desktop {
namespace {

constexpr double kDegPerRad = 57.29577951308232;
// 2024-02-07 12:00:00 UTC: GPS week 2300, 302418 s with 18 leap seconds.
constexpr double kNoon = 1707307200.0;
constexpr int kLeap = 18;

GpsdReport ThreeD() {
  GpsdReport r;
  r.mode = 3;
  r.utcSeconds = kNoon;
  r.latitudeDeg = 45.25;
  r.longitudeDeg = 16.5;
  r.heightM = 1140.0;
  r.speedMps = 1.5;
  r.courseDeg = 84.4;
  r.pdop = 1.8;
  r.hdop = 0.9;
  r.vdop = 1.5;
  r.sky = {{3, 61, 85, 44, true}, {6, 42, 140, 41, true}, {9, 33, 201, 39, true}, {17, 70, 310, 46, true},
           {28, 15, 45, 33, true}};
  r.skyReported = true;
  return r;
}

// What the program holds after the report's epoch and the next second's.
struct Held {
  bool fix = false;
  PositionFix working{};
  SatelliteSnapshot snapshot{};
  SbasSatelliteList sbas{};
};

Held Through(GpsdReport r) {
  decode_test::ResetWorld();
  EXPECT_TRUE(SetReceiverTime(2300, 302418.0));
  std::string bytes;
  for (int second = 0; second < 2; ++second, r.utcSeconds += 1.0)
    for (const ReceiverMessage& m : ReceiverMessagesOf(r, kLeap))
      if (m.name != "ZDA") bytes += m.frame;
  decode_test::Feed(bytes);
  Held h;
  h.fix = (StatusFlags().load() & kStatusReceiverFix) != 0;
  h.working = GetReceiverDecodeState().working.fix;
  h.snapshot = GetSatelliteSnapshot();
  h.sbas = GetSbasSatelliteList();
  return h;
}

// The satellites the satellite page would list: the snapshot's, and the SBAS
// list's on a receiver channel.
std::vector<int> Listed(const Held& h) {
  std::vector<int> out;
  for (int i = 0; i < h.snapshot.count; ++i) out.push_back(h.snapshot.entries[i].satellite);
  for (int i = 0; i < h.sbas.count; ++i)
    if (h.sbas.channel[i] < kReceiverChannels) out.push_back(h.sbas.entries[i].satellite);
  std::sort(out.begin(), out.end());
  return out;
}

struct Case {
  const char* what;
  std::function<void(GpsdReport&)> change;
  bool fix;
  uint32_t fixMode;  // when a fix
  double heightM;    // when a fix
  std::vector<int> listed;
  int used;
  uint8_t noHeight = 0;  // when a fix
};

TEST(GpsdReportFrames, TheProgramTakesWhatGpsdReports) {
  const std::vector<int> sky = {3, 6, 9, 17, 28};
  const Case cases[] = {
      {"a 3D fix", [](GpsdReport&) {}, true, 3, 1140.0, sky, 5},
      // A receiver that gives gpsd only GGA and RMC: no SKY report, only
      // GGA's count; the fix completes without a satellite made up.
      {"no SKY report, GGA's count", [](GpsdReport& r) { r.sky.clear(), r.skyReported = false, r.satellitesUsed = 7; }, true, 3, 1140.0,
       {}, 0},
      {"no SKY report, no count, no DOP",
       [](GpsdReport& r) { r.sky.clear(), r.skyReported = false, r.pdop = r.hdop = r.vdop = NAN; }, true, 3, 1140.0, {}, 0},
      // A SKY report naming fewer than a fix needs: no stand-in, as from a
      // receiver tracking too few satellites.
      {"a SKY report of two satellites", [](GpsdReport& r) { r.sky.resize(2); }, false, 0, 0.0, {}, 0},
      // The height the bridge holds for a 2D fix, and its HDOP as the PDOP.
      {"2D with a held height and only an HDOP",
       [](GpsdReport& r) { r.mode = 2, r.pdop = r.vdop = NAN; }, true, 2, 1140.0, sky, 5},
      {"2D with a PDOP under 0.05", [](GpsdReport& r) { r.mode = 2, r.pdop = 0.04; }, true, 2, 1140.0, sky, 5},
      {"3D with a VDOP under 0.05", [](GpsdReport& r) { r.vdop = 0.04; }, true, 3, 1140.0, sky, 5},
      {"3D without a VDOP", [](GpsdReport& r) { r.vdop = NAN; }, true, 3, 1140.0, sky, 5},
      {"negative zeros",
       [](GpsdReport& r) { r.speedMps = r.courseDeg = r.pdop = r.hdop = -0.0; }, true, 3, 1140.0, sky, 5},
      {"0 N 0 E at height 0, no SKY report",
       [](GpsdReport& r) { r.latitudeDeg = r.longitudeDeg = r.heightM = 0.0, r.sky.clear(), r.skyReported = false; }, true, 3, 0.0, {}, 0},
      // A receiver that leaves its satellites' elevations and azimuths out
      // (a Javad GREIS one through gpsd): every satellite still counts, with
      // no place in the sky plot; one without its azimuth as well.
      {"no elevation or azimuth for any satellite",
       [](GpsdReport& r) {
         for (GpsdSatellite& s : r.sky) s.elevationDeg = s.azimuthDeg = NAN;
       },
       true, 3, 1140.0, sky, 5},
      {"one satellite without its azimuth, one below the horizon",
       [](GpsdReport& r) { r.sky[4].azimuthDeg = NAN, r.sky[3].elevationDeg = -3.0; }, true, 3, 1140.0, sky, 5},
      // A receiver that never gives an altitude: the empty height makes a
      // 2D fix without a height, with or without DOPs, whatever gpsd's mode.
      {"2D without a height or a DOP, no SKY report",
       [](GpsdReport& r) {
         r.mode = 2, r.heightM = r.pdop = r.hdop = r.vdop = NAN, r.sky.clear(), r.skyReported = false;
       },
       true, 2, 0.0, {}, 0, 1},
      {"3D without a height", [](GpsdReport& r) { r.heightM = NAN; }, true, 2, 0.0, sky, 5, 1},
      {"gpsd's mode 7", [](GpsdReport& r) { r.mode = 7; }, false, 0, 0.0, {}, 0},
      {"gpsd's mode 1", [](GpsdReport& r) { r.mode = 1; }, false, 0, 0.0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GpsdReport r = ThreeD();
    c.change(r);
    const Held h = Through(r);
    EXPECT_EQ(h.fix, c.fix);
    if (!c.fix) continue;
    EXPECT_NEAR(h.working.latitude * kDegPerRad, r.latitudeDeg, 1e-7);
    EXPECT_NEAR(h.working.longitude * kDegPerRad, r.longitudeDeg, 1e-7);
    EXPECT_EQ(h.working.fixMode, c.fixMode);
    EXPECT_NEAR(h.working.height, c.heightM, 1e-3);
    EXPECT_EQ(h.working.noHeight, c.noHeight);
    EXPECT_EQ(Listed(h), c.listed) << "the satellite page lists gpsd's satellites only";
    EXPECT_EQ(h.working.satellitesUsed, c.used);
  }
}

// The empty position that the bridge sends while gpsd is gone or reports no
// fix without a time: the program's fix is lost.
TEST(GpsdReportFrames, TheEmptyPositionLosesTheFix) {
  for (const double at : {kNoon + 0.999, -1.0, double(NAN)}) {
    SCOPED_TRACE(at);
    decode_test::ResetWorld();
    ASSERT_TRUE(SetReceiverTime(2300, 302418.0));
    std::string bytes;
    for (const ReceiverMessage& m : ReceiverMessagesOf(ThreeD(), kLeap))
      if (m.name != "ZDA") bytes += m.frame;
    decode_test::Feed(bytes);
    ASSERT_NE(StatusFlags().load() & kStatusReceiverFix, 0u);
    decode_test::Feed(EmptyPositionOf(at));
    EXPECT_EQ(StatusFlags().load() & kStatusReceiverFix, 0u);
    EXPECT_EQ(GetReceiverDecodeState().positionValid, 0);
  }
}

// Dates: none past the weeks the program takes (its time and date sentence
// would be refused or wrap); the last one it takes goes out.
TEST(GpsdReportFrames, NoMessagePastTheWeeksTheProgramTakes) {
  GpsdReport r = ThreeD();
  r.utcSeconds = 315964800.0 + 10000.0 * 604800.0 - kLeap;
  EXPECT_TRUE(ReceiverMessagesOf(r, kLeap).empty());
  r.utcSeconds -= 1.0;
  EXPECT_FALSE(ReceiverMessagesOf(r, kLeap).empty());
}

}  // namespace
}  // namespace ostrel::desktop
