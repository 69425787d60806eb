// TRK sentences: a track point's sentence reads back to the same point,
// received points join the log only beyond 18.52 m from the newest one, and
// the distance they add is the plain quick distance at every latitude.
#include "comm/pclink/pc_link_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "comm/pclink/pc_link_dispatch.h"
#include "comm/pclink/pc_link_sentence.h"
#include "geodesy/earth/quick_distance.h"
#include "frame/time/gps_clock.h"
#include "navigation/fix/position_fix.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"
#include "frame/time/utc_time.h"
#include "tests/comm/pc_data_fixture.h"
#include "tests/comm/pc_sentence_text.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kFieldsStart;
using testing::kPi;

constexpr int16_t kWeek = 2100;
constexpr double kTuesdayNoon = 2 * 86400.0 + 12 * 3600.0;

int16_t Count() {
  int16_t head = 0, count = 0;
  GetTrackHeadAndCount(head, count);
  return count;
}

TrackPoint Newest() {
  int16_t head = 0, count = 0;
  GetTrackHeadAndCount(head, count);
  TrackPoint point{};
  GetTrackPoint(point, head);
  return point;
}

void AppendPoint(double latitudeDegrees, double longitudeDegrees, float height, double seconds) {
  PositionFix fix{};
  fix.latitude = latitudeDegrees * kDeg;
  fix.longitude = longitudeDegrees * kDeg;
  fix.height = height;
  fix.week = kWeek;
  fix.secondsOfWeek = seconds;
  track_log::Append(fix, 0.0f);
}

class PcDataTrackTest : public testing::PcDataTest {
 protected:
  void SetUp() override {
    testing::PcDataTest::SetUp();
    StoreGpsClock(kTuesdayNoon, kWeek);
  }
};

TEST_F(PcDataTrackTest, FirstPointIsTakenAtOnceWithNoLength) {
  EXPECT_EQ(ReceiveTrackPoint("4807.038,N,01131.000,E,00545,M,123519.00,A*00"), kPcLinkAck);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(GetTrackLog().length, 0.0f);
  const TrackPoint point = Newest();
  EXPECT_NEAR(point.height, 545 + GeoidHeight(point.latitude, point.longitude), 1e-3);
  EXPECT_EQ(point.week, kWeek);
  // 12:35:19 UTC on the clock's day, in GPS time.
  EXPECT_NEAR(point.secondsOfWeek, 2 * 86400.0 + 12 * 3600 + 35 * 60 + 19 - GetUtcMinusGpsSeconds(), 1e-6);
}

TEST_F(PcDataTrackTest, PointTenMetresFromTheNewestIsAcknowledgedButNotLogged) {
  AppendPoint(45.0, 7.0, 300.0f, kTuesdayNoon);
  // 0.005 minutes of latitude north: 9.3 m.
  EXPECT_EQ(ReceiveTrackPoint("4500.005,N,00700.000,E,00250,M,120100.00,A*00"), kPcLinkAck);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(ReceiveTrackPoint("4500.011,N,00700.000,E,00250,M,120100.00,A*00"), kPcLinkAck);  // 20.4 m
  EXPECT_EQ(Count(), 2);
}

struct SpacingCase {
  const char* newest;  // latitude, hemisphere, longitude, hemisphere
  const char* received;
  bool logged;
};

// QuickDistance already scales the longitude difference by the cosine of the
// latitude: the logged distance is the quick distance itself, so 15 m east
// at 60 degrees stays below the spacing, and a step onto the pole stays
// finite.
TEST_F(PcDataTrackTest, DistanceIsTheQuickDistanceAtEveryLatitude) {
  const SpacingCase cases[] = {
      {"6000.000,N,01000.000,E", "6000.000,N,01000.016,E", false},  // 14.8 m east
      {"6000.000,N,01000.000,E", "6000.000,N,01000.027,E", true},   // 25.0 m east
      {"8959.000,N,01000.000,E", "9000.000,N,01000.000,E", true},   // onto the pole
      {"0000.000,N,17959.990,E", "0000.000,N,17959.999,E", false},  // 16.7 m at the equator
  };
  for (const SpacingCase& c : cases) {
    testing::ResetDataStores();
    ASSERT_EQ(ReceiveTrackPoint((std::string(c.newest) + ",00100,M,120000.00,A*00").c_str()), kPcLinkAck);
    ASSERT_EQ(ReceiveTrackPoint((std::string(c.received) + ",00100,M,120010.00,A*00").c_str()), kPcLinkAck);
    ASSERT_EQ(Count(), c.logged ? 2 : 1) << c.received;
    if (!c.logged) continue;
    TrackPoint first{}, second{};
    GetTrackPoint(first, 0);
    GetTrackPoint(second, 1);
    const float d = QuickDistance(first.latitude, first.longitude, second.latitude, second.longitude);
    EXPECT_TRUE(std::isfinite(GetTrackLog().length)) << c.received;
    EXPECT_NEAR(GetTrackLog().length, d, d * 0.01) << c.received;
  }
}

TEST_F(PcDataTrackTest, FullLogDropsTheOldestSegmentFromTheLength) {
  // A full ring of points 0.001 degree of latitude apart, with its length.
  for (int i = 0; i < kTrackPoints; ++i) {
    PositionFix fix{};
    fix.latitude = (45.0 + 0.001 * i) * kDeg;
    fix.longitude = 7.0 * kDeg;
    fix.week = kWeek;
    fix.secondsOfWeek = kTuesdayNoon;
    track_log::Append(fix, track_log::LengthAfterAppending(i == 0 ? 0.0f : 111.0f));
  }
  ASSERT_EQ(Count(), kTrackPoints);
  const float before = GetTrackLog().length;
  TrackPoint oldest{}, second{};
  int16_t head = 0, count = 0;
  GetTrackHeadAndCount(head, count);
  GetTrackPoint(oldest, (head + 1) % kTrackPoints);
  GetTrackPoint(second, (head + 2) % kTrackPoints);
  const float dropped = QuickDistance(oldest.latitude, oldest.longitude, second.latitude, second.longitude);
  // 45 + 0.001 x 2000 = 47 degrees: the next point, 0.001 degree further.
  ASSERT_EQ(ReceiveTrackPoint("4700.060,N,00700.000,E,00100,M,120000.00,A*00"), kPcLinkAck);
  const TrackPoint newest = Newest();
  EXPECT_EQ(Count(), kTrackPoints);
  const float added = QuickDistance(newest.latitude, newest.longitude, 46.999 * kDeg, 7.0 * kDeg);
  // The oldest segment leaves the length (measured on the map's plane, so
  // somewhat longer than on the ground at 45 degrees).
  EXPECT_LT(GetTrackLog().length, before + added - 0.5f * dropped);
  EXPECT_GT(GetTrackLog().length, before + added - 2.0f * dropped);
}

TEST_F(PcDataTrackTest, SentenceOfAPointReadsBackTheSamePoint) {
  AppendPoint(-33.85678, 151.21504, 512.25f, kTuesdayNoon - 2 * 86400.0 + 0.5);  // Sunday
  const TrackPoint sent = Newest();
  char plain[kPcLinkSentenceBytes + 1], dated[kPcLinkSentenceBytes + 1];
  size_t plainLength = 0, datedLength = 0;
  ASSERT_EQ(FormatTrackSentence(0, plain, plainLength, '1'), 1);
  ASSERT_EQ(FormatTrackSentence(0, dated, datedLength, '2'), 1);
  EXPECT_EQ(std::string(plain, kFieldsStart), "$PZTLTRK,");
  EXPECT_EQ(std::string(plain).find(",A*"), plainLength - 7) << plain;
  // The literal comma and the conversion's comma both stand before the date.
  EXPECT_EQ(std::string(dated).find(",A,,"), std::string(plain).find(",A*")) << dated;
  EXPECT_EQ(datedLength, plainLength + 8) << plain << dated;

  testing::ResetDataStores();
  ASSERT_EQ(ReceiveTrackPoint(dated + kFieldsStart), kPcLinkAck);
  const TrackPoint received = Newest();
  EXPECT_NEAR(received.latitude, sent.latitude, 0.0005 / 60 * kDeg + 1e-7);
  EXPECT_NEAR(received.longitude, sent.longitude, 0.0005 / 60 * kDeg + 1e-7);
  EXPECT_NEAR(received.height, sent.height, 0.5 + 1e-3);
  EXPECT_EQ(received.week, sent.week);
  EXPECT_NEAR(received.secondsOfWeek, sent.secondsOfWeek, 0.005 + 1e-6);

  // Without the date the time of day lands on the clock's own day.
  testing::ResetDataStores();
  ASSERT_EQ(ReceiveTrackPoint(plain + kFieldsStart), kPcLinkAck);
  EXPECT_EQ(Newest().week, kWeek);
  EXPECT_NEAR(Newest().secondsOfWeek, sent.secondsOfWeek + 2 * 86400.0, 0.005 + 1e-6);
}

// Track points at the poles and the date line, sent and read back: each is
// taken and lies within a step (a thousandth of a minute) of the stored
// point, also one whose single-precision longitude lies a hair beyond 180
// degrees east.
TEST_F(PcDataTrackTest, PointsAtTheEdgesReadBack) {
  struct Edge {
    const char* what;
    double latitude, longitude;  // degrees
  };
  const Edge edges[] = {
      {"179 59.9999 E", 0.0, 179 + 59.9999 / 60},
      {"179 59.9999 W", 0.0, -(179 + 59.9999 / 60)},
      {"beyond 180 E as stored", 0.0, 179.9999999},
      {"89 59.9999 N", 89 + 59.9999 / 60, 0.0},
      {"the south pole", -90.0, 0.0},
  };
  const double step = 0.001 / 60 * kDeg;
  for (const Edge& e : edges) {
    testing::ResetDataStores();
    AppendPoint(e.latitude, e.longitude, 100.0f, kTuesdayNoon);
    const TrackPoint sent = Newest();
    char sentence[kPcLinkSentenceBytes + 1];
    size_t length = 0;
    ASSERT_EQ(FormatTrackSentence(0, sentence, length, '1'), 1);
    testing::ResetDataStores();
    ASSERT_EQ(ReceiveTrackPoint(sentence + kFieldsStart), kPcLinkAck) << e.what << ": " << sentence;
    const TrackPoint received = Newest();
    // Single precision holds these angles to about 2.4e-7 radians.
    EXPECT_NEAR(received.latitude, sent.latitude, step + 2.4e-7) << e.what << ": " << sentence;
    EXPECT_NEAR(std::remainder(double(received.longitude) - double(sent.longitude), 2 * kPi), 0.0,
                step + 2.4e-7)
        << e.what << ": " << sentence;
  }
}

TEST_F(PcDataTrackTest, NegativeNumbersCountBackFromTheEndOfTheRing) {
  for (int i = 0; i < 3; ++i) AppendPoint(1.0 + i, 2.0, 10.0f, kTuesdayNoon + i);
  char a[kPcLinkSentenceBytes + 1], b[kPcLinkSentenceBytes + 1];
  size_t n = 0;
  ASSERT_EQ(FormatTrackSentence(2, a, n, '1'), 1);
  ASSERT_EQ(FormatTrackSentence(2 - kTrackPoints, b, n, '1'), 1);
  EXPECT_STREQ(a, b);
  EXPECT_EQ(FormatTrackSentence(kTrackPoints, a, n, '1'), 0);
  EXPECT_EQ(FormatTrackSentence(-kTrackPoints - 1, a, n, '1'), 0);
}

TEST_F(PcDataTrackTest, AltitudeIsHeldAtFiveDigits) {
  AppendPoint(0.0, 0.0, 250000.0f, kTuesdayNoon);
  char sentence[kPcLinkSentenceBytes + 1];
  size_t n = 0;
  ASSERT_EQ(FormatTrackSentence(0, sentence, n, '1'), 1);
  EXPECT_NE(std::string(sentence).find(",99999,M,"), std::string::npos) << sentence;
}

TEST_F(PcDataTrackTest, UnreadablePositionsAreRefusedAndChangeNothing) {
  const char* refused[] = {
      "*00",
      "4807.038,N*00",                              // no longitude
      "4807.038,Q,01131.000,E,00545,M*00",          // no hemisphere
      "9100.000,N,01131.000,E,00545,M*00",          // beyond the pole
      "4807.038,N,18100.000,E,00545,M*00",          // beyond the date line
      "4807.038,N,01131.000,E,00545,M,120000,A,,321299*00",  // no such date
      "4807.038,N,01131.000,E,00545,M,120000,A,,0101*00",    // date too short
  };
  for (const char* fields : refused) EXPECT_EQ(ReceiveTrackPoint(fields), kPcLinkUnable) << fields;
  EXPECT_EQ(Count(), 0);
}

}  // namespace
}  // namespace ostrel
