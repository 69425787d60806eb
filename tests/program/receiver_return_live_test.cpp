// End to end: the real program, headless, on a demonstration root, and a
// receiver emulator that is ended and started again on the same root five
// times in a row (SIGKILL and SIGTERM by turns). Each time the program shows
// the fix lost (its "fix" state goes), finds the new emulator through the
// registry, sets it up and has a fix again within 10 s of the new start.
// The script marks each change with a file the test waits for; its
// standard error tells that no wait of the script ran out.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/file_wait.h"

namespace ostrel {
namespace receiver_return_live {

using Clock = std::chrono::steady_clock;
using testing::ChildProcess;

constexpr int kRestarts = 5;
// Generous limits for what a busy machine only makes slower.
constexpr int kScriptWaitMs = 120000;
constexpr int kFileWaitMs = 180000;
// What the program must keep: a fix again within this of a new start.
constexpr auto kRelinkLimit = std::chrono::seconds(10);

class ReceiverReturnLive : public testing::LiveProgram {
 protected:
  // An emulator on the root that remembers the rate the program set (as a
  // receiver keeps its settings), once it has mapped "GPS2:" to its pty.
  std::unique_ptr<ChildProcess> StartEmulator() {
    auto emulator = std::make_unique<ChildProcess>(std::vector<std::string>{
        testing::kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "45.0", "--lon", "16.0", "--speed", "0"});
    if (emulator->ReadLine(testing::kEmulatorStartMs).empty()) return nullptr;
    return emulator;
  }
  bool Marked(const std::string& name) { return testing::WaitForFile(root_.Path() / name, kFileWaitMs); }
  // The program with the script, its standard error into the root's
  // errors.txt.
  std::unique_ptr<ChildProcess> StartLogged(const std::string& script) {
    root_.WriteFile("script.txt", script);
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "exec '" + testing::kOstrel + "' --root '" + Dir() + "' --headless --script '" +
                                     Dir() + "/script.txt' 2>'" + Errors().string() + "'"},
        false);
  }
  std::filesystem::path Errors() const { return root_.Path() / "errors.txt"; }
  // How often the program's standard error holds the text.
  int Said(const std::string& text) const {
    std::ifstream in(Errors());
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
};

TEST_F(ReceiverReturnLive, EachNewStartOfTheReceiverGivesAFixAgainWithinTenSeconds) {
  std::string script = testing::kLaterStart;
  for (int i = 0; i <= kRestarts; ++i) {
    script += "until " + std::to_string(kScriptWaitMs) + " fix\ntouch fix" + std::to_string(i) + "\n";
    if (i < kRestarts)
      script += "until " + std::to_string(kScriptWaitMs) + " not fix\ntouch lost" + std::to_string(i) + "\n";
  }
  script += "quit\n";

  std::unique_ptr<ChildProcess> emulator = StartEmulator();
  ASSERT_TRUE(emulator) << "the emulator maps GPS2: to its pty";
  std::unique_ptr<ChildProcess> program = StartLogged(script);
  ASSERT_TRUE(Marked("fix0")) << "the first fix";
  for (int i = 0; i < kRestarts; ++i) {
    const int signal = i % 2 == 0 ? SIGKILL : SIGTERM;
    SCOPED_TRACE("restart " + std::to_string(i + 1) + " after " + (signal == SIGKILL ? "SIGKILL" : "SIGTERM"));
    emulator->Signal(signal);
    emulator->Wait();
    ASSERT_TRUE(Marked("lost" + std::to_string(i)));
    // The script goes on when a wait runs out: it must not have.
    ASSERT_EQ(Said("did not come"), 0) << "the program shows the fix lost";
    emulator = StartEmulator();
    ASSERT_TRUE(emulator);
    const Clock::time_point started = Clock::now();
    ASSERT_TRUE(Marked("fix" + std::to_string(i + 1))) << "a fix again";
    // The failure is said before the line is opened again; the fix may be
    // shown lost a moment before it is said, so it is counted here.
    EXPECT_EQ(Said("the receiver's line (GPS2:) failed"), i + 1) << "and says why";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    EXPECT_LE(took, kRelinkLimit) << took.count() << " ms from the new start to the fix";
  }
  EXPECT_EQ(program->Wait(), 0);
  EXPECT_EQ(Said("did not come"), 0) << "every wait of the script came";
}

}  // namespace receiver_return_live
}  // namespace ostrel
