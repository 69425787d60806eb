// End to end: the real program, headless, on a demonstration root whose
// pending job (written by make_demo_root --job) is opened at start-up, with
// the receiver emulator driving east along a straight track. Key 9 opens the
// New Feature list, a road is logged for about 20 emulated seconds, paused
// through Options and finished with Done, then a street light is logged with
// its condition chosen. The snapshots are judged by content (texts found at
// their places) and the job file is read back with the fixture dump parser
// and opened again by the job engine.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "desktop/jobwrite/job_file_writer.h"
#include "gis/job/feature_values.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/storage/device_root.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/maths_constants.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel::testing {
namespace data_collection_run {

using gui::BuiltInFontId;

constexpr double kLatitude = 47.0;
constexpr double kLongitude = 8.0;
constexpr double kSpeed = 10.0;  // m/s, due east
constexpr int kEpochMs = 200;    // one epoch (a second of GPS time) every 200 ms

// The logging run: past the start screen, a fix, key 9 (keypad '/'), Down to
// "Road", ENTER; 4 s of 200 ms epochs; Options (tap), "Pause Road"; Done
// (tap); Up to "Str Light", ENTER; ENTER on "Condition", Down, ENTER; Done.
// Each step waits for the screen it needs and the road for the receiver's
// fix (the receiver is searched for at several rates first), so a busy
// machine only makes the run longer.
const std::string kLoggingRun =
    testing::kLaterStart + "until 60000 fix\n"
    "until 60000 receiver-position\nuntil 20000 drawn\nkey 0x6F\nuntil 20000 text New Feature\nshot list\n"
    "key 0x28\nkey 13\nuntil 20000 text Logging...\nwait 4300\nshot logging\n"
    "tap 60 294\nuntil 20000 text Pause Road\nshot options\nkey 13\nuntil 20000 drawn\nshot paused\n"
    "tap 178 294\nuntil 20000 text New Feature\nshot next\n"
    "key 0x26\nkey 13\nuntil 20000 drawn\nkey 13\nuntil 20000 text Needs repair\nshot condition\nkey 0x28\nkey 13\n"
    "until 20000 text Condition Needs repair\nshot light\n"
    "tap 178 294\nuntil 20000 drawn\nquit\n";

using DataCollectionRun = LiveProgram;

TEST_F(DataCollectionRun, TheKeyOpensTheListAndARoadAndALightAreLoggedFromTheReceiver) {
  ASSERT_EQ(ChildProcess({kMakeDemoRoot, "--job", "ROADS", Dir()}, false).Wait(), 0);
  ASSERT_TRUE(PatchMemoryDatSetting(MemoryDat(), kLogTimeInterval, int16_t{1}));

  int64_t runMs = 0;
  {
    ChildProcess emulator({kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "47", "--lon", "8", "--speed",
                           "10", "--course", "90", "--sats", "8", "--epoch-ms", std::to_string(kEpochMs)});
    ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run(kLoggingRun), 0);
    runMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  }

  // The New Feature list of the pending job.
  const std::vector<uint32_t> list = Shot("list");
  for (const char* type : {"Str Light", "Road", "Park", "Soil dpth"}) {
    EXPECT_TRUE(Shows(list, gui::GuiRect(0, 20, 239, 225), type, BuiltInFontId::kArial15)) << type;
  }
  EXPECT_TRUE(Shows(list, gui::GuiRect(0, 0, 239, 40), "New Feature", BuiltInFontId::kBArial16));

  // The road's logging screen: its type, values, state, length and fix.
  const std::vector<uint32_t> logging = Shot("logging");
  EXPECT_TRUE(Shows(logging, gui::GuiRect(0, 18, 239, 42), "Road", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(logging, gui::GuiRect(0, 38, 239, 150), "Name Unknown", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(logging, gui::GuiRect(0, 38, 239, 150), "# of lanes 2", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(logging, gui::GuiRect(0, 151, 239, 174), "Logging...", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(logging, gui::GuiRect(0, 174, 239, 197), "Length:", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(logging, gui::GuiRect(2, 225, 115, 275), "8", BuiltInFontId::kBArial19)) << "Num Sat";
  EXPECT_TRUE(Shows(logging, gui::GuiRect(4, 279, 117, 309), "Options", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(logging, gui::GuiRect(121, 279, 235, 309), "Done", BuiltInFontId::kBArial16));

  EXPECT_TRUE(Shows(Shot("options"), gui::GuiRect(34, 80, 205, 207), "Pause Road", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("paused"), gui::GuiRect(0, 151, 239, 174), "Pause", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(Shot("next"), gui::GuiRect(0, 0, 239, 40), "New Feature", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(Shot("condition"), gui::GuiRect(0, 38, 239, 318), "Needs repair", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("light"), gui::GuiRect(0, 38, 239, 150), "Condition Needs repair", BuiltInFontId::kArial15));

  // The job file: the road's line along the track, its values and timing,
  // then the light.
  const jobwrite::JobFileDump dump = jobwrite::JobFileDump::Parse(root_.ReadFile("DaVadero/ROADS.QVJ"));
  ASSERT_TRUE(dump.complete);
  std::vector<const jobwrite::DumpedRecord*> lines, timings, texts, menus, numbers;
  for (const jobwrite::DumpedRecord& record : dump.records) {
    if (record.type == 21) lines.push_back(&record);
    if (record.type == 11) timings.push_back(&record);
    if (record.type == 14) texts.push_back(&record);
    if (record.type == 12) menus.push_back(&record);
    if (record.type == 13) numbers.push_back(&record);
  }
  ASSERT_EQ(lines.size(), 1u);
  const jobwrite::JobVertices& road = std::get<jobwrite::JobVertices>(lines[0]->fields[1]);
  EXPECT_GE(road.size(), 10u) << "about 20 vertices";
  // No more vertices than the receiver sent epochs while the program ran (a
  // busy machine takes longer to pause, and the road grows meanwhile).
  EXPECT_LE(road.size(), size_t(runMs / kEpochMs + 1)) << "one vertex an epoch at most";
  const double unitsPerSecond = kSpeed / (kEarthRadius * std::cos(kLatitude * kDeg)) / kDeg / 0.00001;
  const int32_t trackY = int32_t(std::lround(-kLatitude / 0.00001));
  for (size_t i = 0; i < road.size(); ++i) {
    EXPECT_NEAR(road[i][1], trackY, 2) << "on the track, " << i;
    if (i > 0) {
      EXPECT_NEAR(road[i][0] - road[i - 1][0], unitsPerSecond, 2.0) << "one emulated second apart, " << i;
    }
  }
  EXPECT_GT(road.front()[0], int32_t(kLongitude / 0.00001)) << "east of the emulator's start";
  EXPECT_GE(timings.size(), 2u) << "the pause and the end";
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(std::get<std::string>(texts[0]->fields[0]), "Unknown");
  ASSERT_GE(menus.size(), 2u);
  EXPECT_EQ(std::get<int64_t>(menus[0]->fields[0]), 65535) << "the pavement left unchosen";
  ASSERT_GE(numbers.size(), 2u);
  EXPECT_EQ(std::get<double>(numbers[0]->fields[0]), 2.0);
  EXPECT_EQ(std::get<int64_t>(menus[1]->fields[0]), 1) << "the light's condition";

  // Opened again by the job engine: the same features and values.
  storage::SetDeviceRoot(root_.Path());
  ASSERT_TRUE(OpenJob("ROADS.QVJ"));
  {
    JobModelGuard lock;
    const JobDocument& document = GetJobDocument();
    ASSERT_EQ(document.entries.Count(), 2);
    EXPECT_EQ(document.entries[0].TypeIndex(), 1);
    EXPECT_EQ(document.entries[1].TypeIndex(), 0);
    const auto& roadValues = GetFeatureAttributeValues(&document.entries[0]);
    ASSERT_EQ(roadValues.Count(), 3);
    EXPECT_EQ(static_cast<const TextAttributeValue&>(*roadValues[0]).text, "Unknown");
    EXPECT_EQ(static_cast<const NumericAttributeValue&>(*roadValues[2]).value, 2.0);
    const auto& lightValues = GetFeatureAttributeValues(&document.entries[1]);
    ASSERT_EQ(lightValues.Count(), 3);
    EXPECT_EQ(static_cast<const MenuAttributeValue&>(*lightValues[0]).index, 1);
  }
  ResetJobState();
}

}  // namespace data_collection_run
}  // namespace ostrel::testing
