// Raw-data recording from three threads at once: the receiver records
// epochs, ephemerides, SBAS data and blocks at full rate, the output worker
// records as it does every tick, and the GUI thread stops and starts the
// session and sets sites meanwhile. Every file must decode whole (no torn
// record), and the files together hold exactly the epochs the recorder
// counted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/gis/raw_session_fixture.h"

namespace ostrel::testing {
namespace {

constexpr int kSessions = 120;
constexpr int kFinalEpochs = 200;

TEST_F(RawSessionTest, StopAndSitesFromTheGuiWhileTheReceiverRecords) {
  for (int prn : {3, 6, 9, 17}) PutEphemeris(prn, 40);
  const uint32_t before = GetRawEpochCount();
  EnterReferenceStationMode();
  std::atomic<bool> guiDone{false};

  std::thread receiver([&] {
    const uint8_t sbas[128] = {1, 2, 3};
    const std::string block = "120,7,9A3F00C1*5B";
    int32_t t = 302400;
    auto record = [&] {
      Step(t++, {3, 6, 9, 17, 28});
      StartRawRecording();
      CriticalSectionGuard lock(ReceiverDataLock());
      RecordSbasData(68, sbas, 128, kWeek);
      RecordReceiverBlock("SBAS", reinterpret_cast<const uint8_t*>(block.data()), int(block.size()), kWeek);
    };
    while (!guiDone.load()) record();
    // The GUI's last step started a session: these all go into it.
    for (int i = 0; i < kFinalEpochs; ++i) record();
  });
  std::thread worker([&] {
    while (!guiDone.load()) {
      RecordObservationEpoch();
      CriticalSectionGuard lock(ReceiverDataLock());
      if (int prn = NextPendingEphemeris(); prn > 0) RecordEphemeris(prn);
    }
  });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (int i = 0; i < kSessions; ++i) {
    SetRawSiteOccupation(i % 2 ? "????" : "0001", i % 3 == 0);
    SetRawPendingSiteTime(302400.0 + i);
    StopRawRecording();
    StartRawRecording();
    // Each session records an epoch before the next stop (a session stopped
    // before it recorded anything leaves no file), while the receiver goes
    // on recording through the stops and starts.
    const uint32_t now = GetRawEpochCount();
    while (GetRawEpochCount() == now && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }
  guiDone.store(true);
  receiver.join();
  worker.join();
  StopRawRecording();

  // A session the GUI stopped before it recorded anything leaves no file;
  // every file left begins with its one header.
  size_t recorded = 0;
  const std::vector<std::string> files = RawFiles();
  EXPECT_GE(files.size(), size_t(kSessions));
  for (const std::string& name : files) {
    RawFileDump dump = DumpFile(name);
    ASSERT_TRUE(dump.complete) << name << ": " << dump.error;
    ASSERT_FALSE(dump.records.empty()) << name << " is left empty";
    EXPECT_EQ(dump.records[0].kind, RawRecordKind::kHeader) << name;
    EXPECT_EQ(dump.Count(RawRecordKind::kHeader), 1u) << name;
    recorded += dump.Count(RawRecordKind::kEpoch);
  }
  EXPECT_EQ(recorded, GetRawEpochCount() - before);
  EXPECT_GE(recorded, size_t(kFinalEpochs));
}

}  // namespace
}  // namespace ostrel::testing
