// The per-second position epoch from bytes: position sentence, measurements
// and binary position through the router to the fix pipeline and the
// navigation update.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <latch>
#include <thread>

#include "comm/receiver/decode/receiver_decode_epoch.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "frame/base/critical_section.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/support/receiver_decode_test_fixture.h"
#include "tests/support/maths_constants.h"

namespace ostrel::decode_test {
namespace {

using testing::kDeg;
using testing::kSecondsPerWeek;

// POS, one MCA per satellite and PBN of the state (no NMEA sentences).
std::string EpochFrames(const rf::EpochState& s) {
  std::string out = rf::Pos(s);
  const int count = static_cast<int>(s.satellites.size());
  // The left count falls to 0 while the channel rises from 1. Five satellites give left counts 4,
  // 3, 2, 1, 0 on channels 1 to 5.
  for (int i = 0; i < count; ++i) out += rf::Mca(s.satellites[size_t(i)], count - 1 - i, i + 1, s.gpsSeconds);
  return out + rf::Pbn(s);
}

// Replaces the default satellites with numbers counted from 1. Each row is satellite, elevation,
// azimuth and signal, so the fourth is satellite 4 at elevation 23 and azimuth 30.
rf::EpochState StateWith(int satellites) {
  rf::EpochState s;
  s.satellites.clear();
  for (int i = 0; i < satellites; ++i) s.satellites.push_back({i + 1, 20 + i, 10 * i, 30 + i});
  return s;
}

class EpochTest : public DecoderTest {
 protected:
  // Has to run before the epoch is fed, because without a receiver week the epoch is ignored. A
  // failed ASSERT_TRUE here leaves only this helper; the calling test records the failure and
  // carries on.
  void StartReceiverTime(const rf::EpochState& s) { ASSERT_TRUE(SetReceiverTime(s.gpsWeek, s.gpsSeconds)); }
};

// Follows one epoch through each store it reaches, then feeds a second one with a Goto target set,
// so that the navigation update has something to compute.
TEST_F(EpochTest, FullEpochReachesFixPipelineAndNavigationUpdate) {
  rf::EpochState s;
  StartReceiverTime(s);
  Feed(EpochFrames(s));

  PositionFix fix{};
  FixHeader header{};
  ASSERT_EQ(GetCurrentFix(fix, header), 1);
  EXPECT_NEAR(fix.latitude, s.latitudeDeg * kDeg, 1e-8);
  EXPECT_NEAR(fix.longitude, s.longitudeDeg * kDeg, 1e-8);
  EXPECT_NEAR(fix.height, s.heightM, 1e-3);
  EXPECT_EQ(fix.week, s.gpsWeek);
  EXPECT_DOUBLE_EQ(fix.secondsOfWeek, s.gpsSeconds);
  EXPECT_EQ(fix.satellitesUsed, 5);
  EXPECT_EQ(fix.fixMode, 3u);
  double x, y, z;
  rf::Ecef(s, x, y, z);
  EXPECT_DOUBLE_EQ(header.x, x);


  const uint32_t flags = StatusFlags().load();
  // The mask covers three separate bits. Comparing the masked value with the mask itself fails if
  // even one of them is missing.
  EXPECT_EQ(flags & 0x0406u, 0x0406u) << "receiver position, receiver fix, clock from receiver";
  EXPECT_EQ(GetReceiverDecodeState().clockSetPending, 0);
  // Idle again means that the binary position closed the epoch and left nothing open for the next
  // one.
  EXPECT_EQ(GetReceiverDecodeState().epochState, kEpochIdle);

  const SatelliteSnapshot snapshot = GetSatelliteSnapshot();
  EXPECT_EQ(snapshot.count, 5);
  EXPECT_EQ(snapshot.epochCounter, 1);
  EXPECT_EQ(snapshot.entries[1].satellite, 6);
  EXPECT_EQ(snapshot.entries[1].azimuth, 140);
  EXPECT_EQ(snapshot.entries[1].elevation, 42);
  EXPECT_EQ(snapshot.entries[1].rangeLow, 6000);
  EXPECT_EQ(CountTrackingChannels(), 5);
  const ReceiverChannelTable table = GetReceiverChannelTable();
  EXPECT_EQ(table[0].satellite, 3);
  // The channel table holds the signal level in sixty-fourths: 44 becomes 2816.
  EXPECT_EQ(table[0].signalLevel64, 44u * 64u);
  EXPECT_EQ(table[0].state, kChannelUsed);

  const ReceiverMeasurementEpoch& epoch = GetReceiverEpochRecord().epoch;
  EXPECT_EQ(epoch.count, 5);
  EXPECT_EQ(epoch.week, s.gpsWeek);
  EXPECT_EQ(epoch.seconds, 302400);
  // The same instant as the seconds field above, in milliseconds: 302400 s is 302400000 ms.
  EXPECT_EQ(epoch.position.milliseconds, 302400000u);
  // The length is given because the tag is compared as exactly four characters, the trailing blank
  // included, without relying on a terminator.
  EXPECT_EQ(std::string(epoch.position.tag, 4), "GPS ");
  EXPECT_FLOAT_EQ(epoch.doppler[0], 1.25f);
  EXPECT_DOUBLE_EQ(epoch.range[2], 9000.0);

  // With a Goto target the next epoch's navigation update follows its fix.
  WaypointStore::Validate(2);
  WaypointRecord north{};
  // Fills the whole name field with blanks, so it holds no terminating zero.
  std::memset(north.name, ' ', sizeof north.name);
  // Latitudes are in radians here, so 0.001 puts the waypoint roughly 6.4 km north of the fix.
  north.latitude = fix.latitude + 0.001;
  north.longitude = fix.longitude;
  north.status = kWaypointInUse;
  // StartGoto takes what Add returns, so the waypoint must be in the store before the Goto starts.
  ASSERT_EQ(StartGoto(WaypointStore::Add(north)), 1);
  rf::Advance(s, 1.0);
  Feed(EpochFrames(s));
  ASSERT_EQ(GetCurrentFix(fix, header), 1);
  EXPECT_DOUBLE_EQ(fix.secondsOfWeek, s.gpsSeconds);
  NavSolution nav{};
  ASSERT_EQ(GetNavSolution(nav), 1);
  EXPECT_DOUBLE_EQ(nav.fixLatitude, fix.latitude) << "the navigation update ran on this fix";
  // The time belongs to the second epoch only, so a solution left from an earlier fix cannot pass.
  EXPECT_DOUBLE_EQ(nav.fixSeconds, s.gpsSeconds);
  ClearGoto();
  WaypointStore::Validate(2);
}

// Four measurements are the least that complete a fix. The expected validity also serves as the
// expected epoch counter, which works because ResetWorld runs before each case: 3 satellites give
// 0 and 4 give 1.
TEST_F(EpochTest, ThreeMeasurementsCompleteNoFixFourDo) {
  struct Case {
    int satellites;
    uint8_t valid;
  };
  for (const Case c : {Case{3, 0}, Case{4, 1}}) {
    ResetWorld();
    rf::EpochState s = StateWith(c.satellites);
    StartReceiverTime(s);
    Feed(EpochFrames(s));
    PositionFix fix{};
    FixHeader header{};
    EXPECT_EQ(GetCurrentFix(fix, header), c.valid) << c.satellites << " measurements";
    EXPECT_EQ(GetSatelliteSnapshot().epochCounter, c.valid);
  }
}

// StartReceiverTime is left out on purpose. The frames themselves are well formed, yet neither a
// fix nor a single measurement may be stored while the receiver week is unknown.
TEST_F(EpochTest, NothingDecodedBeforeTheReceiverWeek) {
  rf::EpochState s;
  Feed(EpochFrames(s));
  PositionFix fix{};
  FixHeader header{};
  EXPECT_EQ(GetCurrentFix(fix, header), 0);
  EXPECT_EQ(GetReceiverEpochRecord().epoch.count, 0);
}

TEST_F(EpochTest, WeekRollOverBetweenTimeSentenceAndEpoch) {
  rf::EpochState s;
  // The receiver time is the last second of the week and the epoch falls at second 1. The gap of
  // 604798 s is more than half a week, so the epoch belongs to the following week.
  ASSERT_TRUE(SetReceiverTime(s.gpsWeek, 604799.0));
  s.gpsSeconds = 1.0;
  Feed(EpochFrames(s));
  PositionFix fix{};
  FixHeader header{};
  ASSERT_EQ(GetCurrentFix(fix, header), 1);
  EXPECT_EQ(fix.week, s.gpsWeek + 1);
  EXPECT_DOUBLE_EQ(fix.secondsOfWeek, 1.0);
  EXPECT_EQ(GetReceiverDecodeState().epochWeek, s.gpsWeek + 1);
}

// The receiver week is 2300 in each case. A gap of exactly 302400 s keeps that week, while 302401
// s moves it: forward when the receiver is late in its week, back when the epoch is.
TEST(EpochWeek, HalfWeekRule) {
  struct Case {
    int32_t receiverSeconds, epochSeconds;
    int16_t week;
  };
  // Half a week either way of the receiver's time of week.
  const Case cases[] = {{604799, 1, 2301},
                        {kSecondsPerWeek / 2 + 1, 0, 2301},
                        {kSecondsPerWeek / 2, 0, 2300},
                        {0, kSecondsPerWeek / 2 + 1, 2299},
                        {0, kSecondsPerWeek / 2, 2300},
                        {1000, 1001, 2300}};
  for (const Case& c : cases) {
    EXPECT_EQ(EpochWeekOf(2300, c.receiverSeconds, c.epochSeconds), c.week)
        << c.receiverSeconds << " " << c.epochSeconds;
  }
}

TEST_F(EpochTest, MeasurementOutOfTurnDropsTheEpoch) {
  rf::EpochState s;
  StartReceiverTime(s);
  std::string frames = rf::Pos(s);
  // Left counts 4, 3, 3: the third does not fall.
  frames += rf::Mca(s.satellites[0], 4, 1, s.gpsSeconds) + rf::Mca(s.satellites[1], 3, 2, s.gpsSeconds) +
            rf::Mca(s.satellites[2], 3, 3, s.gpsSeconds) + rf::Mca(s.satellites[3], 1, 4, s.gpsSeconds) +
            rf::Mca(s.satellites[4], 0, 5, s.gpsSeconds) + rf::Pbn(s);
  // The binary position still arrives at the end, but the broken count has already dropped the
  // epoch, so it finds nothing to complete.
  Feed(frames);
  PositionFix fix{};
  FixHeader header{};
  EXPECT_EQ(GetCurrentFix(fix, header), 0);
}

// The limit itself does not count: 0.15 m/s stays out of averaging and 0.1 m/s starts it. Each
// case begins from a reset world, so an averaging start cannot carry over from the case before.
TEST_F(EpochTest, AveragingStartsBelowFifteenCentimetresPerSecond) {
  struct Case {
    double speed;
    bool averaging;
  };
  for (const Case c : {Case{0.15, false}, Case{0.1, true}, Case{1.5, false}}) {
    ResetWorld();
    rf::EpochState s;
    s.speedMps = c.speed;
    StartReceiverTime(s);
    Feed(EpochFrames(s));
    if (c.averaging) {
      // The start time is the epoch's own second of the week, 302400.
      EXPECT_EQ(GetAveragingStartTime(), 302400) << c.speed;
    } else {
      EXPECT_EQ(GetAveragingStartTime(), kNotAveraging) << c.speed;
    }
  }
}

// The same corrected mode in the position sentence sets one of two marks on the fix. SbasInUseFlag
// decides which, and the other mark must stay 0.
TEST_F(EpochTest, CorrectedModeIsSbasWhenSbasInUse) {
  struct Case {
    uint8_t sbasInUse;
    uint8_t sbas, differential;
  };
  for (const Case c : {Case{1, 1, 0}, Case{0, 0, 1}}) {
    ResetWorld();
    // Set after ResetWorld, so that the reset cannot undo it.
    SbasInUseFlag.store(c.sbasInUse);
    rf::EpochState s;
    StartReceiverTime(s);
    std::string pos = rf::Pos(s);
    // Cuts off the leading '$' and the checksum, then changes the character at index 10, which is
    // the mode just after "PKVRR,POS,". Sentence frames the changed body anew, so the altered text
    // gets a checksum that fits.
    std::string corrected = rf::Sentence(pos.substr(1, pos.find('*') - 1).replace(10, 1, "1"));
    // EpochFrames begins with the same position sentence. Skipping its length leaves the
    // measurements and the binary position to follow the changed one.
    Feed(corrected + EpochFrames(s).substr(pos.size()));
    PositionFix fix{};
    FixHeader header{};
    ASSERT_EQ(GetCurrentFix(fix, header), 1);
    EXPECT_EQ(fix.sbas, c.sbas);
    EXPECT_EQ(fix.differential, c.differential);
  }
}

// A receiver that gives no height leaves the position sentence's height
// field empty: the fix is 2D and marked as having none (read as 0 it was a
// height of 0 m above the ellipsoid, and a 3D fix without DOPs). With a
// height, the DOPs decide as before.
TEST_F(EpochTest, APositionWithoutAHeightIsATwoDimensionalFixWithoutOne) {
  // NAN stands for an empty field. With a height present, missing PDOP and VDOP together still
  // give a 3D fix, but a PDOP without a VDOP gives 2D. A height of 0 is a real height and must not
  // be marked as missing.
  struct Case {
    const char* what;
    double heightM, pdop, vdop;
    uint32_t fixMode;
    uint8_t noHeight;
  } cases[] = {
      {"no height, 3D DOPs", NAN, 1.8, 1.5, 2, 1},
      {"no height, no DOPs", NAN, NAN, NAN, 2, 1},
      {"a height, no DOPs", 545.4, NAN, NAN, 3, 0},
      {"a height, a PDOP and no VDOP", 545.4, 1.8, NAN, 2, 0},
      {"a height of 0, 3D DOPs", 0.0, 1.8, 1.5, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWorld();
    rf::EpochState s;
    StartReceiverTime(s);
    rf::PositionFields p;
    p.satellites = 5;
    p.utc = rf::UtcOf(s);
    p.latitudeDeg = s.latitudeDeg;
    p.longitudeDeg = s.longitudeDeg;
    p.heightM = c.heightM;
    p.pdop = c.pdop;
    p.hdop = 0.9;
    p.vdop = c.vdop;
    // The hand-built sentence takes the place of the usual one. Pos(s) is called here only for the
    // length to skip.
    Feed(rf::PosOf(p) + EpochFrames(s).substr(rf::Pos(s).size()));
    PositionFix fix{};
    FixHeader header{};
    ASSERT_EQ(GetCurrentFix(fix, header), 1);
    EXPECT_EQ(fix.fixMode, c.fixMode);
    EXPECT_EQ(fix.noHeight, c.noHeight);
    // The expected height is rounded to float before the exact comparison, since 545.4 has no
    // exact binary form. Without a height the field reads 0, and noHeight tells that apart from a
    // true 0.
    EXPECT_EQ(fix.height, std::isfinite(c.heightM) ? float(c.heightM) : 0.0f);
  }
}

// Losing the position and losing the stored fix are separate things: the valid mark, the status
// bit and the satellite lists are cleared, while GetCurrentFix goes on returning the old fix byte
// for byte.
TEST_F(EpochTest, EmptyPositionInvalidatesButKeepsTheLastFix) {
  rf::EpochState s;
  StartReceiverTime(s);
  Feed(EpochFrames(s));
  PositionFix before{};
  FixHeader header{};
  ASSERT_EQ(GetCurrentFix(before, header), 1);

  // Carries a time but no coordinates. The sentence reader accepts this form, so it acts as a
  // report of no position and is not thrown away as garbled.
  Feed(rf::Sentence("PKVRR,POS,0,00,123519.00,,,,,,,,,,0.0,0.0,0.0,0.0"));
  EXPECT_EQ(GetReceiverDecodeState().positionValid, 0);
  EXPECT_EQ(StatusFlags().load() & kStatusReceiverFix, 0u);
  EXPECT_EQ(GetSatelliteSnapshot().count, 0);
  EXPECT_EQ(GetSbasSatelliteList().count, 0);
  PositionFix after{};
  ASSERT_EQ(GetCurrentFix(after, header), 1);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  // The next binary position completes nothing.
  rf::Advance(s, 1.0);
  Feed(rf::Pbn(s));
  GetCurrentFix(after, header);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// Numbers 40, 44 and 51 are SBAS satellites. Their list has room for two, whereas the epoch block
// takes all three and marks each one's system.
TEST_F(EpochTest, SbasSatellitesGoToTheirListAndAreMarkedInTheEpoch) {
  rf::EpochState s = StateWith(4);
  s.satellites.push_back({40, 35, 200, 40});
  s.satellites.push_back({44, 30, 100, 38});
  s.satellites.push_back({51, 25, 50, 36});
  StartReceiverTime(s);
  Feed(EpochFrames(s));

  const SbasSatelliteList list = GetSbasSatelliteList();
  ASSERT_EQ(list.count, 2) << "a third SBAS satellite is not listed";
  EXPECT_EQ(list.entries[0].satellite, 40);
  EXPECT_EQ(list.entries[0].azimuth, 200);
  EXPECT_EQ(list.entries[0].elevation, 35);
  // The zero-based place of the measurement that was sent on channel 5.
  EXPECT_EQ(list.channel[0], 4);
  EXPECT_EQ(GetSatelliteSnapshot().count, 4);

  const ReceiverEpochRecord& record = GetReceiverEpochRecord();
  ASSERT_EQ(record.epoch.count, 7) << "but every one is in the epoch";
  // The epoch block stores SBAS numbers less 32: 40 becomes 8 and 51 becomes 19. The SBAS list
  // above keeps the full number.
  EXPECT_EQ(record.epoch.satellite[4], 8);
  EXPECT_EQ(record.epoch.satellite[6], 19);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(record.system[size_t(i)], i < 4 ? MeasurementSystem::kGps : MeasurementSystem::kSbas) << i;
  }
}

// The left counts run from 14 down to 0, so the sequence is in order and the epoch completes. Only
// the storage is limited: the fifteenth measurement is left out of the block and out of the count
// in the fix.
TEST_F(EpochTest, FifteenMeasurementsKeepFourteenInTheEpoch) {
  rf::EpochState s = StateWith(15);
  StartReceiverTime(s);
  Feed(EpochFrames(s));
  EXPECT_EQ(GetReceiverEpochRecord().epoch.count, 14);
  PositionFix fix{};
  FixHeader header{};
  ASSERT_EQ(GetCurrentFix(fix, header), 1);
  EXPECT_EQ(fix.satellitesUsed, 14);
}

TEST_F(EpochTest, DeviceClockIsSetOnlyOnce) {
  rf::EpochState s;
  StartReceiverTime(s);
  Feed(EpochFrames(s));
  EXPECT_EQ(GetReceiverDecodeState().clockSetPending, 0);
  // Clears the bit by hand. Setting the clock a second time would raise it again, so a bit still
  // clear after the next epoch shows that the clock was left alone.
  StatusFlags().fetch_and(~kStatusGpsTimeKnown);
  rf::Advance(s, 1.0);
  Feed(EpochFrames(s));
  EXPECT_EQ(StatusFlags().load() & kStatusGpsTimeKnown, 0u);
}

TEST(ReceiverTime, RangeChecked) {
  ResetWorld();
  EXPECT_FALSE(SetReceiverTime(0, 100.0));
  EXPECT_FALSE(SetReceiverTime(2300, double(kSecondsPerWeek)));
  EXPECT_FALSE(SetReceiverTime(2300, -1.0));
  EXPECT_FALSE(SetReceiverTime(2300, NAN));
  EXPECT_EQ(GetReceiverDecodeState().time.week, 0);
  EXPECT_TRUE(SetReceiverTime(2300, 1234.9));
  EXPECT_EQ(GetReceiverDecodeState().time.week, 2300);
  EXPECT_EQ(GetReceiverDecodeState().time.seconds, 1234);
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  EXPECT_EQ(week, 2300);
  EXPECT_EQ(seconds, 1234);
  // This is a plain TEST without the fixture, so it puts the shared state back itself.
  ResetWorld();
}


TEST_F(EpochTest, ChannelsOutsideOneToFourteenAreNotWritten) {
  rf::EpochState s = StateWith(5);
  StartReceiverTime(s);
  std::string frames = rf::Pos(s);
  // Only 1 and 14 are valid, the two ends of the range. Satellites 1 and 4 are sent on them and
  // land in table entries 0 and 13.
  const int channels[] = {1, 0, 15, 14, 255};
  // The left counts still fall from 4 to 0, so a bad channel is the only thing wrong with these
  // measurements.
  for (int i = 0; i < 5; ++i) frames += rf::Mca(s.satellites[size_t(i)], 4 - i, channels[i], s.gpsSeconds);
  Feed(frames + rf::Pbn(s));
  const ReceiverChannelTable table = GetReceiverChannelTable();
  EXPECT_EQ(table[0].satellite, 1);
  EXPECT_EQ(table[13].satellite, 4);
  EXPECT_EQ(CountTrackingChannels(), 2);
  EXPECT_EQ(GetReceiverEpochRecord().epoch.count, 5) << "the measurements still count";
  PositionFix fix{};
  FixHeader header{};
  EXPECT_EQ(GetCurrentFix(fix, header), 1);
}


// Readers on another thread, some holding GlobalDataLock as the screens do,
// see only whole published epochs (never the working copy being filled), and
// nobody deadlocks with the epoch step that takes GlobalDataLock and the
// atomic section.
TEST_F(EpochTest, ReadersSeeWholeEpochsWithoutDeadlock) {
  rf::EpochState s;
  StartReceiverTime(s);
  std::atomic<bool> done{false};
  std::atomic<int> badReads{0};
  std::atomic<int> reads{0};
  // Holds the main thread back until the reader really runs; otherwise many epochs could pass
  // before the first read.
  std::latch readerRunning(1);
  std::thread reader([&] {
    readerRunning.count_down();
    while (!done.load()) {
      // Held across both reads below. If the epoch step took its locks in a conflicting order, the
      // two threads would block each other and the test would hang.
      CriticalSectionGuard lock(GlobalDataLock());
      const SatelliteSnapshot snapshot = GetSatelliteSnapshot();
      // A count of 0 is right until the first epoch is published, and 5 afterwards. Anything
      // between is a snapshot caught half filled.
      if (snapshot.count != 0 && snapshot.count != 5) ++badReads;
      // Looks at the last entry, because a count of 5 alone does not show that the entries behind
      // it were filled.
      if (snapshot.count == 5 && snapshot.entries[4].satellite != 28) ++badReads;
      CountTrackingChannels();
      ++reads;
    }
  });
  // Epochs keep coming until the reader has read many times while they were
  // being published, so the overlap the test is about always happens.
  readerRunning.wait();
  const int readsBefore = reads.load();
  int epochs = 0;
  // Both conditions must be met: at least 60 epochs, and at least 50 reads since the loop began.
  while (epochs < 60 || reads.load() - readsBefore < 50) {
    Feed(EpochFrames(s));
    rf::Advance(s, 1.0);
    ++epochs;
  }
  // Has to come before the join, since the reader leaves its loop only on this flag.
  done.store(true);
  reader.join();
  EXPECT_EQ(badReads.load(), 0);
  // Equal counts show that no epoch was lost or published twice while the reader competed for the
  // lock.
  EXPECT_EQ(GetSatelliteSnapshot().epochCounter, epochs);
}

// The raw-data recorder copies the epoch block from another thread (the
// output tick) while holding ReceiverDataLock: the decoders must not change
// the block while that lock is held by someone else.
TEST_F(EpochTest, EpochBlockStaysStillWhileTheRecorderHoldsReceiverDataLock) {
  rf::EpochState s;
  StartReceiverTime(s);
  std::atomic<bool> done{false};
  std::atomic<int> changed{0};
  std::atomic<int> holds{0};
  std::thread recorder([&] {
    while (!done.load()) {
      {
        CriticalSectionGuard lock(ReceiverDataLock());
        ReceiverMeasurementEpoch before;
        // Copying raw bytes takes any padding along too, so the memcmp below compares like with
        // like.
        std::memcpy(&before, &GetReceiverEpochRecord().epoch, sizeof before);
        // Gives the feeding thread many chances to run while the lock is held, so that a write
        // made without the lock would show up in the second copy.
        for (int i = 0; i < 50; ++i) std::this_thread::yield();
        ReceiverMeasurementEpoch after;
        std::memcpy(&after, &GetReceiverEpochRecord().epoch, sizeof after);
        if (std::memcmp(&before, &after, sizeof before) != 0) ++changed;
        ++holds;
      }
      // Sleeps outside the inner block, where the guard has already released the lock. This leaves
      // the decoders a gap in which to take it.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  // As above: publish until the recorder has held the lock many times.
  int epochs = 0;
  // Needs at least 100 epochs and 20 completed holds, whichever takes longer.
  while (epochs < 100 || holds.load() < 20) {
    Feed(EpochFrames(s));
    rf::Advance(s, 1.0);
    ++epochs;
  }
  done.store(true);
  recorder.join();
  EXPECT_EQ(changed.load(), 0);
  EXPECT_EQ(GetReceiverEpochRecord().epoch.count, 5);
}

}  // namespace
}  // namespace ostrel::decode_test
