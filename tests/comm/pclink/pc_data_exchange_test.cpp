// A full exchange with a scripted PC over a pseudo-terminal, through the
// real worker and dispatcher with acknowledgements off: 1000 waypoints, 20
// routes, a full 2000-point track and the almanac go to the PC, the stores
// are emptied, everything but the almanac comes back, and the stores then
// send exactly what they sent before, also after a MEMORY.DAT save and load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "comm/pclink/pc_link_almanac.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/warm_start.h"
#include "geodesy/earth/quick_distance.h"
#include "navigation/almanac/almanac_store.h"
#include "frame/time/gps_clock.h"
#include "navigation/fix/position_fix.h"
#include "navigation/track/track_log.h"
#include "tests/comm/pc_data_fixture.h"
#include "tests/comm/pc_link_fixture.h"
#include "tests/comm/pc_sentence_text.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kEndReply;
using testing::kPi;
using testing::SplitFields;
using testing::StartsWith;

// Upload sends once a batch reaches this size, so a batch can exceed it by nearly one line; the
// gap up to the ring's size has to hold that rest and the memory request that follows.
constexpr size_t kBatchBytes = 900;  // below the hub's ring of 1400 bytes
// Slots set aside for each route, enough for 30 legs with their 31 points, so no two routes share
// a waypoint.
constexpr int kRoutePoints = 31;

// Needs an empty store, as waypoint i must land in slot i: the routes pick their points by slot
// number. The positions form a grid over all four hemispheres without duplicates; i = 41 lies at
// -56.877, -156.544 degrees.
void FillWaypoints() {
  for (int i = 0; i < kUserWaypointSlots; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "W%03d", i);
    const double latitude = -60.0 + (i % 40) * 3.0 + 0.123;
    const double longitude = -170.0 + (i / 40) * 13.0 + 0.456;
    ASSERT_EQ(testing::AddWaypoint(name, latitude, longitude, 50.0f + i * 7.3f, uint8_t(i % 42)), i);
    if (i < kWaypointMessageUsableSlots) {
      // The comma and the dollar sign are the link's own field separator and sentence start, which
      // makes this text a harder case than plain letters.
      ASSERT_EQ(WaypointMessageStore::Set(i, "Message, $" + std::to_string(i)), 1);
    }
  }
}

void FillRoutes() {
  for (int r = 0; r < kRouteCount; ++r) {
    std::vector<int> slots;
    // Route 0 gets 30 legs, route 1 gets 2, route 2 gets 3 and so on, so short and long routes are
    // both exchanged. The waypoints must be stored before, since MakeRoute computes each leg from
    // their positions.
    const int legs = r % kRouteLegs + 1 + (r == 0 ? 29 : 0);
    for (int j = 0; j <= legs; ++j) slots.push_back(r * kRoutePoints + j);
    ASSERT_TRUE(testing::MakeRoute(r, slots)) << r;
  }
}

// 2000 points about 150 m apart, one a second, ending in a full ring.
void FillTrack() {
  float length = 0.0f;
  PositionFix previous{};
  for (int i = 0; i < kTrackPoints; ++i) {
    PositionFix fix{};
    // Neighbouring points must lie well apart: a received track point too close to the last one is
    // acknowledged but not logged, and the track would come back shorter.
    fix.latitude = (47.0 + 0.001 * i) * kDeg;
    fix.longitude = (8.0 + 0.0011 * i) * kDeg;
    fix.height = 400.0f + 0.37f * i;
    fix.week = 2100;
    // The quarter second makes the fraction of the time count too. The last point is at 301999.25,
    // so the track stays within one week and one day.
    fix.secondsOfWeek = 300000.25 + i;
    // The first point has no predecessor; measuring from the zeroed fix would add the distance
    // from latitude and longitude 0.
    if (i > 0) length += QuickDistance(fix.latitude, fix.longitude, previous.latitude, previous.longitude);
    track_log::Append(fix, length);
    previous = fix;
  }
}

class PcDataExchangeTest : public testing::PcLinkTest {
 protected:
  void SetUp() override {
    testing::PcLinkTest::SetUp();
    testing::ResetDataStores();
    // ResetDataStores leaves the almanac alone, so it is set up here.
    AlmanacStore::Validate(2);
    StoreGpsClock(300000.0, 2100);
  }
  void TearDown() override {
    // Stops the worker first, so that the stores are not reset under a running thread.
    testing::PcLinkTest::TearDown();
    testing::ResetDataStores();
    SetWarmStartMarker(0);
  }

  // Sends a CMD and collects every line up to the end reply.
  std::vector<std::string> Request(const std::string& command) {
    EXPECT_TRUE(peer_.SendSentence("PZTLCMD," + command));
    std::vector<std::string> lines;
    while (std::optional<std::string> line = peer_.ReadLine()) {
      // The end reply is compared whole, checksum included, and is not part of the result. A read
      // that times out first ends the loop and fails the test.
      if (*line == kEndReply) return lines;
      EXPECT_TRUE(testing::HasStandardChecksum(*line)) << *line;
      lines.push_back(*line);
    }
    ADD_FAILURE() << "no end reply to " << command << " after " << lines.size() << " lines";
    return lines;
  }

  // The PC's almanac request: one sentence per stored satellite, no end.
  std::vector<std::string> RequestAlmanac() {
    EXPECT_TRUE(peer_.SendSentence("PZTLCMD,ALMANAC"));
    std::vector<std::string> lines;
    // Starts at 1 so that at least one line is read; each sentence then gives the real total in
    // its field 1. With no almanac stored the read times out and the result is empty.
    size_t total = 1;
    while (lines.size() < total) {
      std::optional<std::string> line = peer_.ReadLine();
      if (!line) break;
      lines.push_back(*line);
      total = std::strtoul(SplitFields(*line)[1].c_str(), nullptr, 10);
    }
    return lines;
  }

  // The memory report proves that the worker has handled everything before.
  void Sync() {
    ASSERT_TRUE(peer_.SendSentence("PZTLCMD,MEM"));
    std::optional<std::string> line = peer_.ReadLine();
    ASSERT_TRUE(line);
    // An unable reply to an earlier sentence would be read here in place of the report, so this
    // also shows that nothing before was refused.
    ASSERT_TRUE(StartsWith(*line, "$PZTLMEM,")) << *line;
  }

  // Sends the lines back (each answered by nothing, acknowledgements being
  // off), in batches that the hub's ring takes whole.
  void Upload(const std::vector<std::string>& lines) {
    std::string batch;
    for (const std::string& line : lines) {
      batch += line + "\r\n";
      // Waiting for the report after each batch lets the worker empty the ring before more bytes
      // arrive.
      if (batch.size() < kBatchBytes) continue;
      ASSERT_TRUE(peer_.Send(batch));
      batch.clear();
      Sync();
    }
    ASSERT_TRUE(peer_.Send(batch));
    Sync();
  }

  void Delete(const char* what) {
    // A deletion answers with the end reply alone, so any collected line is an error.
    EXPECT_TRUE(Request(std::string("DEL,") + what).empty()) << what;
  }

  struct Download {
    std::vector<std::string> waypoints, routes, track, almanac;
  };

  Download DownloadAll() {
    // The order must match the members of Download. A braced list is evaluated from left to right,
    // so each request is finished before the next is sent.
    return {Request("WAYPOINTS"), Request("ROUTES"), Request("TRACK,2"), RequestAlmanac()};
  }
};

void ExpectSameDownload(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                        const char* what) {
  // The sizes are compared first, as the loop indexes both lists; it stops at the first
  // difference, since one lost line would shift all that follow.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << what << " " << i;
}

// The ALM sentences give the stored almanac back within half a unit.
void ExpectAlmanacOfStore(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::vector<std::string> f = SplitFields(line);
    ASSERT_EQ(f.size(), 16u) << line;
    const int prn = std::atoi(f[3].c_str());
    AlmanacRecord record{};
    AlmanacStore::Get(record, prn);
    const double angle = kPi / std::ldexp(1.0, 23);
    const long node = std::strtol(f[12].c_str(), nullptr, 16);
    // Six hexadecimal digits are 24 bits in two's complement: 0xFFFFFE is at or above 2^23 and
    // becomes -2.
    const double decoded = (node >= (1L << 23) ? node - (1L << 24) : node) * angle;
    EXPECT_NEAR(decoded, record.ascendingNode, 0.5 * angle + 1e-6) << line;
    EXPECT_EQ(std::atoi(f[4].c_str()), record.week) << line;
  }
}

TEST_F(PcDataExchangeTest, EverythingSentComesBackTheSame) {
  FillWaypoints();
  FillRoutes();
  FillTrack();
  const Download first = DownloadAll();
  ASSERT_EQ(first.waypoints.size(), size_t(kUserWaypointSlots));
  ASSERT_FALSE(first.routes.empty());
  ASSERT_EQ(first.track.size(), size_t(kTrackPoints));
  ASSERT_FALSE(first.almanac.empty());
  ExpectAlmanacOfStore(first.almanac);
  // A copy, because GetRouteRecords gives the live store, which the upload overwrites.
  std::vector<RouteRecord> routesBefore(GetRouteRecords().begin(), GetRouteRecords().end());
  const float lengthBefore = GetTrackLog().length;

  Delete("WAY");
  Delete("TRA");
  ASSERT_EQ(WaypointNameIndex::Count(), 0);
  // Waypoints go first: route sentences refer to them by name, so the names must be known when the
  // routes arrive.
  Upload(first.waypoints);
  Upload(first.routes);
  Upload(first.track);
  ASSERT_EQ(WaypointNameIndex::Count(), kUserWaypointSlots);
  for (int r = 0; r < kRouteCount; ++r) {
    const RouteRecord& route = GetRouteRecords()[r];
    ASSERT_EQ(route.inUse, 1) << r;
    ASSERT_EQ(route.legCount, routesBefore[r].legCount) << r;
    // The emptied store fills again from slot 0 in the order sent, so even the slot numbers must
    // agree. A route has one point more than legs, hence the <=.
    for (int j = 0; j <= route.legCount; ++j) EXPECT_EQ(route.points[j].waypoint, routesBefore[r].points[j].waypoint);
    // The positions have been through decimal text, so lengths agree only within a tolerance.
    EXPECT_NEAR(route.legs[0].length, routesBefore[r].legs[0].length, 2.0) << r;
  }
  EXPECT_NEAR(GetTrackLog().length, lengthBefore, lengthBefore * 1e-3);

  // The text itself must match exactly: values once rounded to a sentence's decimals have to give
  // the same sentence again.
  const Download second = DownloadAll();
  ExpectSameDownload(first.waypoints, second.waypoints, "waypoints");
  ExpectSameDownload(first.routes, second.routes, "routes");
  ExpectSameDownload(first.track, second.track, "track");
  ExpectSameDownload(first.almanac, second.almanac, "almanac");

  SetWarmStartMarker(1);
  ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
  // The reset and the load replace the stores' contents, so the worker must not be reading them.
  StopWorker();
  // Empties the waypoints, routes and track, so that what the third download returns of them can
  // come only from the file.
  testing::ResetDataStores();
  ASSERT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  // Validation with 0 has to keep the loaded records, unlike the 2 with which the fixture empties
  // the stores.
  WaypointStore::Validate(0);
  WaypointMessageStore::Validate(0);
  StartWorker();
  const Download third = DownloadAll();
  ExpectSameDownload(first.waypoints, third.waypoints, "waypoints after MEMORY.DAT");
  ExpectSameDownload(first.routes, third.routes, "routes after MEMORY.DAT");
  ExpectSameDownload(first.track, third.track, "track after MEMORY.DAT");
  ExpectSameDownload(first.almanac, third.almanac, "almanac after MEMORY.DAT");
}

}  // namespace
}  // namespace ostrel
