// The survey screen with a live receiver: the receiver emulator on a
// pseudo-terminal named "GPS2:" drives the real receiver link, decoders and
// raw-data recorder (an epoch every 100 ms, each a second of GPS time)
// while the survey screen, opened directly as the road page in survey mode
// would, divides the recording into occupations. The raw file is read back
// with RawFileDump.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "comm/receiver/setup/receiver_commander.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "app/startup/program_threads.h"
#include "tests/app/startup/receiver_emulator_run.h"
#include "tests/screens/gis/survey_screen_fixture.h"
#include "tests/support/child_process.h"
#include "gis/survey/site_id_counter.h"
#include "tests/support/raw_file_dump.h"

namespace ostrel {
namespace {

using testing::DumpedComment;
using testing::DumpedRawRecord;
using testing::kEmulator;
using testing::kSurveyWeek;
using testing::RawFileDump;
using testing::RawRecordKind;
using testing::WaitUntil;

class SurveyLiveTest : public testing::SurveyScreenTest {
 protected:
  SurveyLiveTest() {
    ResetGpsClock(1);
    ResetReceiverDecoders();
    StatusFlags().store(0);
    SetReceiverCommanderTimesForTest({100, 300});
    emulator_ = std::make_unique<testing::ChildProcess>(std::vector<std::string>{
        kEmulator, "--root", root_.Path().string(), "--baud", "57600", "--epoch-ms", "100", "--quiet", "1"});
    EXPECT_FALSE(emulator_->ReadLine(20000).empty()) << "the emulator maps GPS2: to its pty";
    StartReceiverLink();
    EXPECT_TRUE(WaitUntil([] { return (StatusFlags().load() & kStatusGpsTimeKnown) != 0; }, 15000));
    // The decoders set the device clock once from the receiver's time; from
    // here on the test moves it.
    SetSystemClock(kSurveyWeek, 1000.0);
  }
  ~SurveyLiveTest() override {
    StopReceiverLink();
    SetReceiverCommanderTimesForTest({});
  }

  // Waits for n more recorded epochs.
  static bool RecordEpochs(uint32_t n) {
    const uint32_t first = GetRawEpochCount();
    return WaitUntil([&] { return GetRawEpochCount() - first >= n; }, 20000);
  }
  RawFileDump Dump() const { return RawFileDump::Parse(root_.ReadFile(std::filesystem::path("DaVadero") / "SURVEY.R00")); }
  static std::vector<const DumpedComment*> Sites(const RawFileDump& dump) {
    std::vector<const DumpedComment*> sites;
    for (const DumpedRawRecord* r : dump.All(RawRecordKind::kComment)) {
      if (r->comment.text.rfind("%FTR=", 0) == 0) sites.push_back(&r->comment);
    }
    return sites;
  }

  std::unique_ptr<testing::ChildProcess> emulator_;
};

TEST_F(SurveyLiveTest, KinematicStepsTheSiteIdWithEachRecordedEpoch) {
  WriteSetting(setting::SurveyModeSetting, kSurveyKinematic);
  SurveyScreen* screen = OpenSurvey();
  ASSERT_TRUE(RecordEpochs(2)) << "the header is written";
  Left();
  ASSERT_TRUE(IsOccupationActive());
  const int32_t base = OccupationEpochBase();
  ASSERT_TRUE(WaitUntil([&] { return int32_t(GetRawEpochCount()) - base >= 10; }, 20000));
  StopReceiverLink();  // the count stands still from here
  const int32_t epochs = int32_t(GetRawEpochCount()) - base;
  Tick();
  char expected[8];
  std::snprintf(expected, sizeof expected, "%04d", epochs);  // 0001 moved on epochs - 1 steps
  EXPECT_STREQ(screen->SiteIdText(), expected) << epochs << " epochs";
  EXPECT_EQ(SiteSetting(), expected);
  EXPECT_STREQ(Survey().lastSiteId, expected);
  Left();  // Pause
  EXPECT_FALSE(IsOccupationActive());
  Right();  // Done
  EXPECT_FALSE(IsRawDataFileOpen());

  RawFileDump dump = Dump();
  ASSERT_TRUE(dump.complete) << dump.error;
  const auto sites = Sites(dump);
  ASSERT_EQ(sites.size(), 2u) << (sites.empty() ? "" : sites[0]->text);
  EXPECT_EQ(sites[0]->text.rfind("%FTR=1,0001,\r\n", 0), 0u) << sites[0]->text;
  EXPECT_EQ(sites[1]->text.rfind("%FTR=1,????,\r\n", 0), 0u) << sites[1]->text;
}

TEST_F(SurveyLiveTest, StopAndGoSiteRecordsCarryTheSiteTheBarAndTheAntenna) {
  WriteSetting(setting::SurveyModeSetting, kSurveyStopAndGo);
  WriteSetting(setting::SurveyControlSetting, kSurveyInitBar);
  WriteSetting(setting::SurveyRecordInterval, uint8_t(30));
  WriteSetting(setting::AntennaHeightType, int16_t(2));
  WriteSetting(setting::AntennaHeight, 1.5);
  WriteSettingText(setting::SurveySiteDescription, "Fence post");
  Survey().occupationSeconds = 15;
  Survey().barOccupationSeconds = 20;
  SurveyScreen* screen = OpenSurvey();
  ASSERT_TRUE(RecordEpochs(2)) << "the header is written";
  Left();
  ASSERT_TRUE(IsOccupationActive());
  EXPECT_EQ(screen->TimeOnSite(), 30) << "the bar's 20 s raised to the interval";
  ASSERT_TRUE(RecordEpochs(3));
  AdvanceSystemClock(30.0);
  Tick();
  EXPECT_FALSE(IsOccupationActive());
  EXPECT_STREQ(screen->SiteIdText(), "0002");
  ExpectButtons(screen, "Log", "Done");
  ASSERT_TRUE(RecordEpochs(2)) << "recording goes on between occupations";
  Right();
  EXPECT_FALSE(IsRawDataFileOpen());

  RawFileDump dump = Dump();
  ASSERT_TRUE(dump.complete) << dump.error;
  const auto sites = Sites(dump);
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_EQ(sites[0]->text, "%FTR=0,0001,Fence post\r\n%INB=0001\r\n%ANT=000.000,0.000,001.500,,\r\n");
  EXPECT_EQ(sites[1]->text, "%FTR=1,????,Fence post\r\n%ANT=000.000,0.000,001.500,,\r\n");
  // The end is stamped with the start's GPS time plus the time on site;
  // the start record took the GPS time a moment after the screen did.
  const double start = std::stod(sites[0]->timeLine);
  const double end = std::stod(sites[1]->timeLine);
  EXPECT_GE(end - start, 29.0);
  EXPECT_LE(end - start, 30.0);
}

}  // namespace
}  // namespace ostrel
