// The receiver emulator's --hold FILE: no epoch goes out while the file is
// missing (a file left from an earlier run is removed at the start, so it
// starts nothing), and the epochs follow once the file appears; its
// --lose FILE: the epochs stop for good once that file appears (a left-over
// one stops nothing); its --quiet 1: nothing at all until the handheld
// switches a message on, then that message and no other. The line is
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

#include "tests/program/emulator_line.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/test_root.h"

namespace ostrel::testing {
namespace receiver_emulator_hold {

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

TEST(ReceiverEmulatorQuiet, NothingUntilTheHandheldSwitchesAMessageOnThenThatOne) {
  {
    // Twenty epochs of 20 ms, then the emulator ends: quiet all along.
    ChildProcess emulator({kEmulator, "--baud", "9600", "--epoch-ms", "20", "--seconds", "20", "--quiet", "1"});
    const std::string path = emulator.ReadLine(10000);
    ASSERT_FALSE(path.empty());
    EmulatorLine line(path);
    ASSERT_TRUE(line.Ok());
    EXPECT_EQ(line.ReadUntil("$", 60000), "") << "nothing until the emulator ended";
    EXPECT_EQ(emulator.Wait(), 0);
  }
  ChildProcess emulator({kEmulator, "--baud", "9600", "--epoch-ms", "20", "--quiet", "1"});
  const std::string path = emulator.ReadLine(10000);
  ASSERT_FALSE(path.empty());
  EmulatorLine line(path);
  ASSERT_TRUE(line.Ok());
  ASSERT_TRUE(line.Write("$PKVRS,NME,ZDA,A,ON\r\n"));
  // The acknowledgement, then the epochs' time sentences, two of them.
  std::string sent = line.ReadUntil("$GPZDA", 60000);
  sent += line.ReadUntil("$GPZDA", 60000);
  EXPECT_NE(sent.find("$PKVRR,ACK,NME"), std::string::npos) << sent;
  EXPECT_NE(sent.find("$GPZDA,"), std::string::npos) << sent;
  for (const char* other : {"$GPGGA", "$GPRMC"}) {
    EXPECT_EQ(sent.find(other), std::string::npos) << other << " was not switched on";
  }
}

}  // namespace receiver_emulator_hold
}  // namespace ostrel::testing
