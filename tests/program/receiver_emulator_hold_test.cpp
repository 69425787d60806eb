// The receiver emulator's --hold FILE: no epoch goes out while the file is
// missing (a file left from an earlier run is removed at the start, so it
// starts nothing), and the epochs follow once the file appears; its
// --lose FILE: the epochs stop for good once that file appears (a left-over
// one stops nothing). The line is
// read on a second opening of the emulator's pty, set to the emulator's
// rate so that its bytes arrive unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/test_root.h"

namespace ostrel::testing {
namespace receiver_emulator_hold {

using Clock = std::chrono::steady_clock;

// The emulator's line, opened as the program would, at 9600 baud.
class EmulatorLine {
 public:
  explicit EmulatorLine(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    termios tio{};
    if (fd_ < 0 || tcgetattr(fd_, &tio) != 0) return;
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(fd_, TCSANOW, &tio);
  }
  ~EmulatorLine() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  // Everything the emulator sends until the text came, the line hung up
  // (the emulator ended) or ms passed.
  std::string ReadUntil(const std::string& text, int ms) {
    std::string got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (got.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, int(left)) <= 0) break;
      char chunk[512];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, size_t(n));
    }
    return got;
  }

 private:
  int fd_;
};

TEST(ReceiverEmulatorHold, NoEpochUntilTheFileAppearsAndALeftOverFileStartsNothing) {
  TestRoot root;
  const std::filesystem::path hold = root.Path() / "receiver.start";
  root.WriteFile("receiver.start", "");
  {
    // Twenty epochs of 20 ms, then the emulator ends: held all along.
    ChildProcess emulator({kEmulator, "--baud", "9600", "--epoch-ms", "20", "--seconds", "20", "--hold", hold.string()});
    const std::string path = emulator.ReadLine(10000);
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(std::filesystem::exists(hold)) << "the file of an earlier run is gone";
    EmulatorLine line(path);
    ASSERT_TRUE(line.Ok());
    EXPECT_EQ(line.ReadUntil("$GPGGA", 60000), "") << "nothing until the emulator ended";
    EXPECT_EQ(emulator.Wait(), 0);
  }
  {
    ChildProcess emulator({kEmulator, "--baud", "9600", "--epoch-ms", "20", "--hold", hold.string()});
    const std::string path = emulator.ReadLine(10000);
    ASSERT_FALSE(path.empty());
    EmulatorLine line(path);
    ASSERT_TRUE(line.Ok());
    root.WriteFile("receiver.start", "");
    const std::string sent = line.ReadUntil("$GPGGA", 60000);
    EXPECT_NE(sent.find("$GPGGA,"), std::string::npos) << "the epochs follow the file";
  }
}

TEST(ReceiverEmulatorHold, EpochsStopOnceTheLoseFileAppears) {
  TestRoot root;
  const std::filesystem::path lose = root.Path() / "receiver.lost";
  root.WriteFile("receiver.lost", "");
  ChildProcess emulator({kEmulator, "--baud", "9600", "--epoch-ms", "20", "--lose", lose.string()});
  const std::string path = emulator.ReadLine(10000);
  ASSERT_FALSE(path.empty());
  EXPECT_FALSE(std::filesystem::exists(lose)) << "the file of an earlier run is gone";
  EmulatorLine line(path);
  ASSERT_TRUE(line.Ok());
  EXPECT_NE(line.ReadUntil("$GPGGA", 60000).find("$GPGGA,"), std::string::npos) << "epochs until the file comes";
  root.WriteFile("receiver.lost", "");
  line.ReadUntil("no text", 500);  // what was on its way
  EXPECT_EQ(line.ReadUntil("$GPGGA", 1000).find("$GPGGA"), std::string::npos) << "none after it";
}

}  // namespace receiver_emulator_hold
}  // namespace ostrel::testing
