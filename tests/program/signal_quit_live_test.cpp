// SIGTERM, SIGINT and SIGHUP end the real program as its Exit does: the
// headless program, on a demonstration root whose job "ROADS" is opened at
// start, goes two navigation pages on (a setting that only the end of the
// program saves) and logs a road along the receiver emulator's track; in the
// middle of the road, with the script still waiting for ten minutes, the
// test sends the signal. The program ends at once with the status 0,
// MEMORY.DAT holds the page, and the job file holds the road and opens again
// whole. A burst of signals (a second and third while
// the program ends) changes nothing, and neither do signals that keep
// coming all through the end, up to the process's exit.
//
// A program started with one of them ignored (nohup, a shell script's
// background job) keeps it ignored: it goes on past that signal and ends in
// order only when asked otherwise.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/jobwrite/job_file_writer.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "platform/storage/device_root.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/file_wait.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel::testing {
namespace signal_quit_live {

constexpr int kLineRecord = 21;

// Past the start screens; the page key (keypad '*') twice; once the
// receiver's fix is there, key 9 (keypad '/'), Down to "Road", ENTER; a few
// seconds of the road's vertices (200 ms epochs, a vertex each emulated
// second); then the file that tells the test to send the signal, and a long
// wait.
constexpr const char* kSession =
    "wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\n"
    "char *\nwait 200\nchar *\nwait 200\n"
    "until 20000 fix\n"
    "key 0x6F\nwait 300\nkey 0x28\nkey 13\n"
    "until 10000 text Logging...\nwait 2000\n"
    "touch signal.now\n"
    "wait 600000\n";

struct SignalCase {
  const char* name;
  std::vector<int> signals;  // sent one right after the other
  bool throughTheEnd = false;  // then more until the program has ended
};

// Sends the signals one right after the other; with throughTheEnd it then
// goes on sending SIGTERM, SIGINT and SIGHUP in turn, one each millisecond
// while it waits for the program to end, so that they land all through the
// end (the job and the raw file closed, MEMORY.DAT saved, the session gone,
// the process's own exit), however long each part takes on this machine.
// The program's exit code; `later` counts the signals sent after the first
// ones.
int SignalAndWait(ChildProcess& program, const std::vector<int>& signals, bool throughTheEnd, int& later) {
  for (int signal : signals) program.Signal(signal);
  later = 0;
  if (!throughTheEnd) return program.Wait();
  constexpr int kInTurn[] = {SIGTERM, SIGINT, SIGHUP};
  // A generous limit: a sanitized program on a busy machine ends slowly.
  for (int ms = 0; ms < 120000; ++ms) {
    const int code = program.WaitFor(1);
    if (code != ChildProcess::kStillRunning) return code;
    program.Signal(kInTurn[later++ % 3]);
  }
  return program.Wait();
}

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalQuit : public LiveProgram, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalQuit, EndsInOrderWithTheSessionSavedAndTheJobWhole) {
  ASSERT_EQ(ChildProcess({kMakeDemoRoot, "--job", "ROADS", Dir()}, false).Wait(), 0);
  ASSERT_TRUE(PatchMemoryDatSetting(MemoryDat(), kLogTimeInterval, int16_t{1}));
  int32_t page = -1;
  ASSERT_TRUE(ReadMemoryDatSettings(MemoryDat(), kNavPageIndex, &page, sizeof page));
  ASSERT_EQ(page, 0) << "the first page";

  {
    ChildProcess emulator({kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "47", "--lon", "8", "--speed",
                           "10", "--course", "90", "--sats", "8", "--epoch-ms", "200"});
    ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
    std::unique_ptr<ChildProcess> program = Start(kSession);
    ASSERT_TRUE(WaitForFile(root_.Path() / "signal.now", 60000)) << "the road is being logged";
    int later = 0;
    EXPECT_EQ(SignalAndWait(*program, GetParam().signals, GetParam().throughTheEnd, later), 0)
        << "ended by itself, as after Exit (" << later << " signals while it ended)";
  }

  ASSERT_TRUE(ReadMemoryDatSettings(MemoryDat(), kNavPageIndex, &page, sizeof page));
  EXPECT_EQ(page, 2) << "the page of the session, saved at its end";

  const jobwrite::JobFileDump dump = jobwrite::JobFileDump::Parse(root_.ReadFile("DaVadero/ROADS.QVJ"));
  EXPECT_TRUE(dump.complete);
  std::vector<const jobwrite::DumpedRecord*> lines;
  for (const jobwrite::DumpedRecord& record : dump.records) {
    if (record.type == kLineRecord) lines.push_back(&record);
  }
  ASSERT_EQ(lines.size(), 1u) << "the road being logged when the signal came";
  EXPECT_GE(std::get<jobwrite::JobVertices>(lines[0]->fields[1]).size(), 3u) << "the receiver's fixes logged before it";

  storage::SetDeviceRoot(root_.Path());
  ASSERT_TRUE(OpenJob("ROADS.QVJ"));
  {
    JobModelGuard lock;
    const JobDocument& document = GetJobDocument();
    ASSERT_EQ(document.entries.Count(), 1);
    EXPECT_EQ(document.entries[0].TypeIndex(), 1) << "a road";
  }
  ResetJobState();
}

// An idle program, two pages on (a setting that only the end saves), gets
// SIGTERM and then signals of all three kinds all through its end: it ends
// in order, with the status 0 and MEMORY.DAT whole with the page.
TEST_F(LiveProgram, AnIdleProgramEndsInOrderWhateverSignalsComeWhileItEnds) {
  std::unique_ptr<ChildProcess> program =
      Start(std::string(kLaterStart) + "char *\nwait 200\nchar *\nwait 200\ntouch up.now\nwait 600000\n");
  ASSERT_TRUE(WaitForFile(root_.Path() / "up.now", 60000)) << "the program is up";
  int later = 0;
  EXPECT_EQ(SignalAndWait(*program, {SIGTERM}, true, later), 0)
      << "an orderly end (" << later << " signals while it ended)";
  EXPECT_EQ(std::filesystem::file_size(MemoryDat()), kMemoryDatSize) << "MEMORY.DAT whole";
  int32_t page = -1;
  ASSERT_TRUE(ReadMemoryDatSettings(MemoryDat(), kNavPageIndex, &page, sizeof page));
  EXPECT_EQ(page, 2) << "the page of the session, saved at its end";
}

struct IgnoredCase {
  const char* name;
  int ignored;  // at the start; 0: none
  int sent;     // once the program is up
  int end;      // what then asks the program to end; 0: the script's end
};

void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.name; }

class StartedIgnoring : public LiveProgram, public ::testing::WithParamInterface<IgnoredCase> {};

// The program goes two pages on and says it is up; the receiver emulator
// holds its fixes until the test has sent the signal, so that only a
// program that went on past the signal sees a fix and says so.
TEST_P(StartedIgnoring, GoesOnPastTheSignalAndEndsInOrderWhenAsked) {
  const IgnoredCase& c = GetParam();
  const std::string script = std::string(kLaterStart) + "char *\nwait 200\nchar *\nwait 200\ntouch up.now\n" +
                             "until 60000 fix\ntouch alive.now\n" + (c.end != 0 ? "wait 600000\n" : "");
  const bool goesOn = c.ignored == c.sent;
  {
    ChildProcess emulator({kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "47", "--lon", "8", "--epoch-ms",
                           "200", "--hold", Dir() + "/hold.now"});
    ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
    std::vector<int> ignored;
    if (c.ignored != 0) ignored.push_back(c.ignored);
    std::unique_ptr<ChildProcess> program = Start(script, ignored);
    ASSERT_TRUE(WaitForFile(root_.Path() / "up.now", 60000)) << "the program is up";
    program->Signal(c.sent);
    if (goesOn) {
      root_.WriteFile("hold.now", "");
      ASSERT_TRUE(WaitForFile(root_.Path() / "alive.now", 60000)) << "the program went on past the signal";
      if (c.end != 0) program->Signal(c.end);
    }
    EXPECT_EQ(program->Wait(), 0) << "an orderly end";
  }
  EXPECT_EQ(std::filesystem::exists(root_.Path() / "alive.now"), goesOn);
  EXPECT_EQ(std::filesystem::file_size(MemoryDat()), kMemoryDatSize) << "MEMORY.DAT whole";
  int32_t page = -1;
  ASSERT_TRUE(ReadMemoryDatSettings(MemoryDat(), kNavPageIndex, &page, sizeof page));
  EXPECT_EQ(page, 2) << "the page of the session, saved at its end";
}

INSTANTIATE_TEST_SUITE_P(
    EachSignal, StartedIgnoring,
    ::testing::Values(IgnoredCase{"SIGHUP", SIGHUP, SIGHUP, SIGTERM}, IgnoredCase{"SIGINT", SIGINT, SIGINT, SIGHUP},
                      IgnoredCase{"SIGTERM", SIGTERM, SIGTERM, 0}, IgnoredCase{"SIGINTWhileSIGHUPIgnored", SIGHUP,
                                                                               SIGINT, 0},
                      IgnoredCase{"NoneIgnored", 0, SIGINT, 0}),
    [](const ::testing::TestParamInfo<IgnoredCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(EachSignal, SignalQuit,
                         ::testing::Values(SignalCase{"SIGTERM", {SIGTERM}}, SignalCase{"SIGINT", {SIGINT}},
                                           SignalCase{"SIGHUP", {SIGHUP}},
                                           SignalCase{"Burst", {SIGTERM, SIGINT, SIGHUP, SIGTERM}},
                                           SignalCase{"ThroughTheEnd", {SIGTERM}, true}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

}  // namespace signal_quit_live
}  // namespace ostrel::testing
