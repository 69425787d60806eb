// End to end: the real program, headless, on a demonstration root, with the
// receiver emulator where a fix is needed. Data collection starts from the
// Welcome screen: a post-processing job created and a line logged, the job
// opened again and a point added, a grid walked point by point, a reference
// station started, and a job whose detail map is on the root chosen with a
// restart. Snapshots are judged by content; the job and raw-data files are
// read back with the fixture parsers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "desktop/jobwrite/job_file_writer.h"
#include "desktop/mapwrite/container_writer.h"
#include "frame/window/program_quit.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/storage/device_root.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/raw_file_dump.h"

namespace ostrel::testing {
namespace data_collection_start_run {

using gui::BuiltInFontId;

const gui::GuiRect kCaption(0, 0, 239, 40);

// Past the start screen, then the emulator's first fix, however long a busy
// machine takes to bring the receiver link up.
const std::string kStart = testing::kLaterStart + "until 60000 fix\n";
// Key 9 (keypad '/').
constexpr const char* kDataKey = "key 0x6F\nwait 300\n";
// Done of the logging screen and of the New Feature list (a tap), Yes.
constexpr const char* kDone = "tap 178 294\nwait 400\n";
constexpr const char* kYes = "key 0x25\nkey 13\nwait 400\n";

class DataCollectionStartRun : public LiveProgram {
 protected:
  std::unique_ptr<ChildProcess> StartEmulator() {
    auto emulator = std::make_unique<ChildProcess>(std::vector<std::string>{
        kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "47", "--lon", "8", "--speed", "2", "--course",
        "90", "--sats", "8", "--epoch-ms", "200"});
    EXPECT_FALSE(emulator->ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
    return emulator;
  }
  void LogEverySecond() { ASSERT_TRUE(PatchMemoryDatSetting(MemoryDat(), kLogTimeInterval, int16_t{1})); }
  std::string FileSetting(uint32_t offset) {
    char text[kFileNameFieldSize + 1] = {};
    EXPECT_TRUE(ReadMemoryDatSettings(MemoryDat(), offset, text, kFileNameFieldSize));
    return text;
  }
  int32_t IntSetting(uint32_t offset) {
    int32_t value = -1;
    EXPECT_TRUE(ReadMemoryDatSettings(MemoryDat(), offset, &value, sizeof value));
    return value;
  }
  jobwrite::JobFileDump JobFile(const std::string& name) { return jobwrite::JobFileDump::Parse(root_.ReadFile("DaVadero/" + name)); }
  static std::vector<size_t> IndexesOf(const jobwrite::JobFileDump& dump, uint8_t type) {
    std::vector<size_t> found;
    for (size_t i = 0; i < dump.records.size(); ++i) {
      if (dump.records[i].type == type) found.push_back(i);
    }
    return found;
  }
  // Opens the job file with the job engine of the test process.
  void OpenHere(const std::string& name) {
    storage::SetDeviceRoot(root_.Path());
    ASSERT_TRUE(OpenJob(name));
  }
  void TearDown() override { ResetJobState(); }
};

// Create New Job, ENTER on "JOB1", GENERIC.QVF (below TUTORIAL.QVF),
// Post-processing, "Line" (below "Point"), 30 emulated seconds, Done, Done
// and Yes to close the job. Then Open Existing Job, "JOB1.QVJ", a Point,
// Done, and the job closed again.
constexpr const char* kCreateAndLog =
    "key 0x6F\nwait 300\nshot welcome\nkey 13\nwait 300\nshot name\nkey 13\nwait 300\nshot libraries\n"
    "key 0x28\nkey 13\nwait 300\nshot mode\nkey 0x28\nkey 13\nwait 500\nshot features\n"
    "key 0x28\nkey 13\nuntil 60000 text Logging...\nwait 6000\nshot line\n";
constexpr const char* kReopenAndLog =
    "key 0x6F\nwait 300\nkey 0x28\nkey 13\nwait 400\nshot jobs\nkey 13\nwait 500\nshot reopened\n"
    "key 13\nwait 1200\nshot point\n";

TEST_F(DataCollectionStartRun, ANewPostProcessingJobLogsALineRecordsRawDataAndIsOpenedAgainForAPoint) {
  LogEverySecond();
  {
    auto emulator = StartEmulator();
    ASSERT_EQ(Run(kStart + kCreateAndLog + kDone + kDone + kYes + "quit\n"), 0);
  }
  EXPECT_TRUE(Shows(Shot("welcome"), gui::GuiRect(34, 120, 205, 199), "Create New Job", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("welcome"), gui::GuiRect(34, 100, 205, 199), "Welcome", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(Shot("name"), gui::GuiRect(9, 57, 230, 81), "JOB1", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("libraries"), gui::GuiRect(0, 20, 239, 319), "GENERIC.QVF", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("mode"), gui::GuiRect(0, 20, 239, 319), "Post-processing", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("features"), kCaption, "JOB1", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(Shot("features"), gui::GuiRect(0, 20, 239, 225), "Line", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("line"), gui::GuiRect(0, 151, 239, 174), "Logging...", BuiltInFontId::kBArial16));

  const jobwrite::JobFileDump job = JobFile("JOB1.QVJ");
  ASSERT_TRUE(job.complete);
  const std::vector<size_t> lines = IndexesOf(job, 21);
  ASSERT_EQ(lines.size(), 1u);
  const jobwrite::JobVertices& line = std::get<jobwrite::JobVertices>(job.records[lines[0]].fields[1]);
  EXPECT_GE(line.size(), 20u) << "about 30 vertices";
  EXPECT_LE(line.size(), 40u);
  const RawFileDump raw = RawFileDump::Parse(root_.ReadFile("DaVadero/JOB1.R00"));
  EXPECT_TRUE(raw.complete) << raw.error;
  EXPECT_GE(raw.Count(RawRecordKind::kEpoch), 25u) << "about 30 epochs";
  EXPECT_LE(raw.Count(RawRecordKind::kEpoch), 50u);

  {
    auto emulator = StartEmulator();
    ASSERT_EQ(Run(kStart + kReopenAndLog + kDone + kDone + kYes + "quit\n"), 0);
  }
  EXPECT_TRUE(Shows(Shot("jobs"), gui::GuiRect(0, 20, 239, 60), "JOB1.QVJ", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("reopened"), kCaption, "JOB1", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(Shot("point"), gui::GuiRect(0, 18, 239, 42), "Point", BuiltInFontId::kBArial16));
  const jobwrite::JobFileDump reopened = JobFile("JOB1.QVJ");
  ASSERT_TRUE(reopened.complete);
  const std::vector<size_t> entries = IndexesOf(reopened, 6);
  const std::vector<size_t> kinds = IndexesOf(reopened, 25);
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_GE(kinds.size(), 2u);
  EXPECT_GT(kinds.back(), IndexesOf(reopened, 21).front()) << "the reopening's job kind after the line";
  EXPECT_LT(kinds.back(), entries[1]) << "and before the point";
  OpenHere("JOB1.QVJ");
  JobModelGuard lock;
  const JobDocument& document = GetJobDocument();
  ASSERT_EQ(document.entries.Count(), 2);
  EXPECT_STREQ(document.TypeOf(document.entries[0])->name, "Line");
  EXPECT_STREQ(document.TypeOf(document.entries[1])->name, "Point");
  EXPECT_EQ(document.jobKind, kJobKindPostProcessing);
}

// A new real-time job of GENERIC.QVF, its "Grid" (fourth row) laid out as
// 3 x 2: Down to Columns, ENTER, "003", ENTER, Down to Rows, "002", OK.
constexpr const char* kGridJob =
    "key 0x6F\nwait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 0x28\nkey 13\nwait 300\nkey 13\nwait 500\n"
    "key 0x28\nkey 0x28\nkey 0x28\nkey 13\nwait 400\n"
    "key 0x28\nkey 13\nchar 48\nchar 48\nchar 51\nkey 13\nkey 0x28\nkey 13\nchar 48\nchar 48\nchar 50\nkey 13\n"
    "wait 200\nshot setup\ntap 119 294\nwait 1200\nshot first\n";
// Done, Yes to the next grid point, key 9 to open it.
constexpr const char* kNextPoint = "tap 178 294\nwait 400\nshot question\nkey 0x25\nkey 13\nwait 400\nkey 0x6F\nwait 1200\n";

TEST_F(DataCollectionStartRun, AGridIsLaidOutAndWalkedPointByPoint) {
  LogEverySecond();
  std::string script = kStart + kGridJob;
  for (int i = 0; i < 5; ++i) script += kNextPoint;
  script += "shot last\ntap 178 294\nwait 500\nquit\n";
  {
    auto emulator = StartEmulator();
    ASSERT_EQ(Run(script), 0);
  }
  const std::vector<uint32_t> setup = Shot("setup");
  EXPECT_TRUE(Shows(setup, gui::GuiRect(0, 0, 239, 20), "Grid Setup", BuiltInFontId::kBArial16));
  // Edited fields keep their leading zeros, as the screen writes its values.
  EXPECT_TRUE(Shows(setup, gui::GuiRect(116, 130, 185, 160), "003", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(setup, gui::GuiRect(116, 180, 185, 210), "002", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(Shot("first"), gui::GuiRect(0, 18, 239, 42), "Grid", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(Shot("question"), kWholeScreen, "Go to next", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(Shot("last"), gui::GuiRect(0, 18, 239, 42), "Grid", BuiltInFontId::kBArial16));

  OpenHere("JOB1.QVJ");
  JobModelGuard lock;
  const JobDocument& document = GetJobDocument();
  ASSERT_EQ(document.entries.Count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(document.entries[size_t(i)].IsRevisited()) << "point " << i;
}

// Reference Station (third row), "AB" typed over the site ID, ENTER; key 9.
constexpr const char* kReferenceStation =
    "key 0x6F\nwait 300\nkey 0x28\nkey 0x28\nkey 13\nwait 300\nchar A\nchar B\nshot site\nkey 13\nwait 500\n"
    "shot page\nkey 0x6F\nwait 500\nshot after\nwait 1500\n";

TEST_F(DataCollectionStartRun, AReferenceStationShowsTheSatellitePageAndRecordsUnderItsSite) {
  {
    auto emulator = StartEmulator();
    ASSERT_EQ(Run(kStart + kReferenceStation + "quit\n"), 0);
  }
  EXPECT_TRUE(Shows(Shot("site"), kWholeScreen, "Site ID", BuiltInFontId::kBArial16));
  for (const char* shot : {"page", "after"}) {
    const std::vector<uint32_t> page = Shot(shot);
    EXPECT_TRUE(Shows(page, gui::GuiRect(6, 280, 235, 315), "Power", BuiltInFontId::kBArial16))
        << shot << ": the satellite status page";
    EXPECT_FALSE(Shows(page, kWholeScreen, "Welcome", BuiltInFontId::kBArial16)) << shot << ": key 9 does nothing";
  }
  EXPECT_EQ(IntSetting(kNavPageIndex), 0) << "the satellite status page";
  std::vector<std::string> raw;
  for (const auto& entry : std::filesystem::directory_iterator(root_.Internal())) {
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, std::regex(R"(R__ABA\d\d\.\d\d\d)"))) raw.push_back(name);
  }
  ASSERT_EQ(raw.size(), 1u) << "R__ABA, the year, '.', the day of the year";
  const RawFileDump dump = RawFileDump::Parse(root_.ReadFile("DaVadero/" + raw[0]));
  EXPECT_FALSE(dump.damaged) << dump.error;
  EXPECT_GE(dump.Count(RawRecordKind::kEpoch), 5u);
  EXPECT_EQ(dump.records.at(0).header.site, "AB");
}

// Open Existing Job, ENTER on the one job; the run ends with the restart.
constexpr const char* kChooseJob = "wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 500\nkey 0x6F\nwait 300\nkey 0x28\nkey 13\nwait 400\n"
                                   "shot jobs\nkey 13\nwait 3000\nquit\n";

TEST_F(DataCollectionStartRun, AJobWithItsDetailMapRestartsTheProgramAndOpensAtTheNextStart) {
  ASSERT_EQ(ChildProcess({kMakeDemoRoot, "--job", "FARM", Dir()}, false).Wait(), 0);
  const char none[kFileNameFieldSize] = {};
  ASSERT_TRUE(PatchMemoryDatSettings(MemoryDat(), kPendingJobFile, none, sizeof none)) << "not opened yet";
  root_.WriteFile("DaVadero/FARM.IMI", mapwrite::ContainerWriter().Add("meta.cfg", "; farm\r\n").Bytes());

  // The exit status holds the low byte of the restart code 999.
  EXPECT_EQ(Run(kChooseJob), kRestartQuitCode & 0xFF) << "the restart request ends the scripted run";
  EXPECT_TRUE(Shows(Shot("jobs"), gui::GuiRect(0, 20, 239, 60), "FARM.QVJ", BuiltInFontId::kArial15));
  EXPECT_EQ(FileSetting(kPendingJobFile), "FARM.QVJ");
  EXPECT_EQ(FileSetting(kDetailMapFile), "FARM.IMI");
  EXPECT_EQ(IntSetting(kStartupMode), 2);

  ASSERT_EQ(Run("wait 800\nkey 0x6F\nwait 400\nshot opened\nquit\n"), 0);
  const std::vector<uint32_t> opened = Shot("opened");
  EXPECT_TRUE(Shows(opened, kCaption, "FARM", BuiltInFontId::kBArial16)) << "the job opened at start-up";
  EXPECT_TRUE(Shows(opened, kCaption, "New Feature", BuiltInFontId::kBArial16));
  EXPECT_EQ(FileSetting(kPendingJobFile), "");
  EXPECT_EQ(FileSetting(kDetailMapFile), "FARM.IMI") << "the map stays selected";
  EXPECT_EQ(IntSetting(kStartupMode), 0);
}

}  // namespace data_collection_start_run
}  // namespace ostrel::testing
