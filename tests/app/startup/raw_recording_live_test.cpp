// End to end: the receiver emulator on a pseudo-terminal named "GPS2:"
// drives the real receiver link and decoders into raw-data recording; the
// files are read back with the fixture reader. The emulator sends an epoch
// every 100 ms, each a second of GPS time, with ephemerides of its five
// satellites (every 30 epochs), SBAS messages and data each epoch and
// ionosphere data (every 30 epochs).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "tests/app/startup/raw_recording_live_fixture.h"
#include "tests/app/startup/receiver_emulator_run.h"
#include "tests/support/child_process.h"

namespace ostrel::testing {
namespace {

// Records raw data from a live receiver feed and reads the files back to check that epochs,
// ephemerides and SBAS records arrive complete. StartEmulator maps the port, the link thread
// decodes what comes in and feeds the recorder, and the test thread polls the epoch count or the
// file size until enough is written. The order matters: the emulator runs before the link starts,
// and recording has ended before DumpFile reads, in the last test because the recording child
// process was killed.
const std::set<int> kEmulatedSatellites = {3, 6, 9, 17, 28};
// The sum is 68, above the highest emulated satellite number, 28, so one comparison tells SBAS
// records from ephemerides.
constexpr int kSbasRecordNumber = 3 + 1 + 64;  // the emulator's SBAS slot 3

class RawRecordingLiveTest : public RawRecordingLiveFixture {
 protected:
  // Blocks until the emulator prints its first line, since the link finds the port by its name.
  // The check is an EXPECT because GoogleTest's ASSERT macros need a function that returns void.
  std::unique_ptr<ChildProcess> StartEmulator() {
    auto emulator = std::make_unique<ChildProcess>(std::vector<std::string>{
        kEmulator, "--root", root_.Path().string(), "--baud", "57600", "--epoch-ms", "100", "--quiet", "1"});
    EXPECT_FALSE(emulator->ReadLine(20000).empty()) << "the emulator maps GPS2: to its pty";
    return emulator;
  }
};

TEST_F(RawRecordingLiveTest, APostProcessingJobRecordsEveryEpochEphemerisAndSbasRecord) {
  auto emulator = StartEmulator();
  StartReceiverLink();
  ASSERT_TRUE(WaitUntil(GpsTimeFromReceiver, 15000));
  ASSERT_TRUE(NewJob("SURVEY", "GENERIC.QVF", true));
  // The count need not start at zero, so progress is a difference, which unsigned arithmetic keeps
  // right across a wrap. Sixty epochs take about 6 s at 100 ms each.
  const uint32_t first = GetRawEpochCount();
  ASSERT_TRUE(WaitUntil([&] { return GetRawEpochCount() - first >= 60; }, 30000)) << "60 emulated seconds";
  CloseJob(true);
  StopReceiverLink();

  RawFileDump dump = DumpFile("SURVEY.R00");
  ASSERT_TRUE(dump.complete) << dump.error;
  ASSERT_FALSE(dump.records.empty());
  const DumpedRawHeader& header = dump.records[0].header;
  ASSERT_EQ(dump.records[0].kind, RawRecordKind::kHeader);
  EXPECT_EQ(header.week, 2300u);
  EXPECT_EQ(header.version, "1.44");
  EXPECT_EQ(dump.Count(RawRecordKind::kHeader), 1u);

  const std::vector<const DumpedRawRecord*> epochs = dump.All(RawRecordKind::kEpoch);
  ASSERT_GE(epochs.size(), 60u);
  for (size_t i = 0; i < epochs.size(); ++i) {
    const DumpedEpoch& e = epochs[i]->epoch;
    if (i > 0) {
      // A repeated epoch gives a step of 0 and fails too. The run starts at 302400 s, far from the
      // week's end at 604800 s, so the time does not fall back to 0 on the way.
      EXPECT_EQ(e.milliseconds, epochs[i - 1]->epoch.milliseconds + 1000) << "one a second, none left out";
    }
    // The epoch record holds the low 11 bits of the week, 2300 - 2048 = 252, while the header
    // holds 2300 in full.
    EXPECT_EQ(e.week, 2300 & 0x7FF);
    EXPECT_EQ(e.site, "GPS ");
    std::set<int> prns;
    for (const DumpedEpochSatellite& s : e.satellites) prns.insert(s.prn);
    EXPECT_EQ(prns, kEmulatedSatellites) << i;
  }

  // A multiset, so that a second record for one satellite shows. Ephemerides are sent every 30
  // epochs, so sixty epochs bring repeats that must not be recorded again.
  std::multiset<int> gps;
  size_t sbasData = 0;
  for (const DumpedRawRecord* r : dump.All(RawRecordKind::kEfil)) {
    if (r->efil.satellite == kSbasRecordNumber) {
      ++sbasData;
    } else {
      gps.insert(r->efil.satellite);
      EXPECT_EQ(r->efil.ephemeris.ephemerisIssue, 77);
      EXPECT_EQ(r->efil.ephemeris.rootA, 5153.7);
      EXPECT_EQ(r->efil.ephemeris.week, 2300);
    }
  }
  EXPECT_EQ(gps, std::multiset<int>(kEmulatedSatellites.begin(), kEmulatedSatellites.end()))
      << "one ephemeris per satellite: the issue does not change within 900 s";
  // Leaves room for two missing records. At least 60 epochs were asserted above, so the unsigned
  // subtraction cannot wrap.
  EXPECT_GE(sbasData, epochs.size() - 2) << "an SBAS record per epoch";
  size_t sbasBlocks = 0, ionosphere = 0;
  for (const DumpedRawRecord* r : dump.All(RawRecordKind::kBlock)) {
    sbasBlocks += r->block.tag == "SBAS" ? 1 : 0;
    ionosphere += r->block.tag == "IREC" ? 1 : 0;
  }
  EXPECT_GE(sbasBlocks, epochs.size() - 2);
  EXPECT_GE(ionosphere, 1u);
}

TEST_F(RawRecordingLiveTest, AReferenceStationSessionNamesItsFileFromSiteAndDate) {
  WriteSettingText(setting::RawDataSiteName, "BASE");
  auto emulator = StartEmulator();
  StartReceiverLink();
  ASSERT_TRUE(WaitUntil(GpsTimeFromReceiver, 15000));
  EnterReferenceStationMode();
  const uint32_t first = GetRawEpochCount();
  ASSERT_TRUE(WaitUntil([&] { return GetRawEpochCount() - first >= 5; }, 15000));
  SetRawSiteOccupation("0001", false);
  // Counted from the same start as the first wait, so ten is the total that the epoch check at the
  // end relies on.
  ASSERT_TRUE(WaitUntil([&] { return GetRawEpochCount() - first >= 10; }, 15000));
  StopRawRecording();
  StopReceiverLink();
  // The emulator starts at GPS week 2300, 302400 s: 7 February 2024.
  ASSERT_EQ(RawFiles(), std::vector<std::string>{"RBASEA24.038"});
  // In the name, 24 is the year and 038 the day of the year: 31 days of January plus 7.
  RawFileDump dump = DumpFile("RBASEA24.038");
  ASSERT_TRUE(dump.complete) << dump.error;
  EXPECT_EQ(dump.records[0].header.site, "BASE");
  ASSERT_EQ(dump.Count(RawRecordKind::kComment), 1u);
  EXPECT_EQ(dump.All(RawRecordKind::kComment)[0]->comment.text.substr(0, 14), "%FTR=0,0001,\r\n");
  EXPECT_GE(dump.Count(RawRecordKind::kEpoch), 10u);
}

TEST_F(RawRecordingLiveTest, ARecorderKilledMidRecordingLeavesCompleteRecords) {
  auto emulator = StartEmulator();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The link starts after the fork because a fork copies no thread but the calling one. The
  // endless loop keeps the child from running on into the parent's checks, even when pause()
  // returns after a handled signal.
  if (child == 0) {
    // The recording program, until it is killed.
    StartReceiverLink();
    EnterReferenceStationMode();
    for (;;) pause();
  }
  const std::string name = "R__ABA24.038";
  const bool grown = WaitUntil(
      [&] {
        std::error_code error;
        // For a missing file file_size returns its largest value, which passes the comparison, so
        // the error has to be tested as well, and after the call that sets it.
        return std::filesystem::file_size(root_.Internal() / name, error) >= 12000 && !error;
      },
      30000);
  // SIGKILL cannot be caught, so the recorder gets no chance to flush or close. It comes before
  // the assertion so that a failed wait leaves no child behind.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(grown) << "the recorder wrote";
  RawFileDump dump = DumpFile(name);
  EXPECT_FALSE(dump.damaged) << dump.error;
  EXPECT_EQ(dump.records[0].kind, RawRecordKind::kHeader);
  EXPECT_GE(dump.Count(RawRecordKind::kEpoch), 20u);
  // The bytes past the last whole record must be fewer than one epoch record can take; more would
  // mean that whole records were lost.
  EXPECT_LT(Get(name).size() - dump.used, kMostEpochRecordBytes) << "only the last record may be cut";
}

}  // namespace
}  // namespace ostrel::testing
