// The receiver's port in the registry: the receiver emulator points "GPS2:"
// at its pseudo-terminal and puts the earlier host path back when it ends
// (its time over, or SIGINT, SIGTERM, SIGHUP), so that registry.txt is left
// as it found it, and with several emulators on one root the entry never
// names the pty of one that has ended; and the program never opens a pty that the registry names
// while it is the terminal of a session (a user's shell may have been given
// a stale pty's number): it says so on standard error and sends nothing
// into it.
// The registry file is read as text.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/session_terminal.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace receiver_port_mapping {

using testing::ChildProcess;
using testing::kEmulator;

std::string Text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value of the registry line of a key\name, as written ("" when none).
std::string ValueOf(const std::string& registry, const std::string& keyAndName) {
  std::istringstream lines(registry);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(keyAndName + " =", 0) != 0) continue;
    std::string value = line.substr(keyAndName.size() + 2);
    const size_t start = value.find_first_not_of(' ');
    return start == std::string::npos ? "" : value.substr(start);
  }
  return "";
}

// The terminal device a path leads to (0 when it leads to none).
dev_t DeviceOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) ? st.st_rdev : 0;
}

// The name an emulator prints and registers: its own descriptor of a pty's
// terminal side, which goes with its process.
bool IsEmulatorPtyName(const std::string& name) {
  std::error_code error;
  const std::string device = std::filesystem::read_symlink(name, error).string();
  return name.rfind("/proc/", 0) == 0 && name.find("/fd/") != std::string::npos && !error &&
         device.rfind("/dev/pts/", 0) == 0 && DeviceOf(name) != 0;
}

constexpr char kGps2Entry[] =
    "DRIVERS\\ACTIVE\\01\\NAME = COM1:\nDRIVERS\\ACTIVE\\01\\HostPath =\n"
    "DRIVERS\\ACTIVE\\02\\NAME = GPS2:\nDRIVERS\\ACTIVE\\02\\HostPath = /dev/ttyUSB7\n";
constexpr char kNoGps2Entry[] = "DRIVERS\\ACTIVE\\01\\NAME = COM1:\nDRIVERS\\ACTIVE\\01\\HostPath =\n";

TEST(ReceiverEmulatorRegistry, TheEarlierHostPathIsBackWhenTheEmulatorEnds) {
  struct Case {
    const char* how;
    int signal;  // 0: the emulator's --seconds run out
    const char* registry;
    const char* hostPathKey;
    const char* earlier;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, kGps2Entry, "DRIVERS\\ACTIVE\\02\\HostPath", "/dev/ttyUSB7"},
      {"SIGINT", SIGINT, kGps2Entry, "DRIVERS\\ACTIVE\\02\\HostPath", "/dev/ttyUSB7"},
      {"SIGHUP", SIGHUP, kGps2Entry, "DRIVERS\\ACTIVE\\02\\HostPath", "/dev/ttyUSB7"},
      {"its time over", 0, kGps2Entry, "DRIVERS\\ACTIVE\\02\\HostPath", "/dev/ttyUSB7"},
      {"no entry before", SIGTERM, kNoGps2Entry, "DRIVERS\\ACTIVE\\GPS2\\HostPath", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    testing::TestRoot root;
    root.WriteFile("registry.txt", c.registry);
    ChildProcess emulator({kEmulator, "--root", root.Path().string(), "--seconds", c.signal ? "100000" : "3",
                           "--epoch-ms", "10"});
    const std::string pty = emulator.ReadLine(testing::kEmulatorStartMs);
    ASSERT_TRUE(IsEmulatorPtyName(pty)) << pty;
    EXPECT_EQ(ValueOf(Text(root.Path() / "registry.txt"), c.hostPathKey), pty) << "mapped while it runs";
    if (c.signal != 0) emulator.Signal(c.signal);
    EXPECT_EQ(emulator.Wait(), c.signal ? -1 : 0) << "a signal still ends it as a signal does";
    EXPECT_EQ(DeviceOf(pty), 0u) << "the name went with the emulator";
    const std::string after = Text(root.Path() / "registry.txt");
    EXPECT_EQ(after.find(pty), std::string::npos) << after;
    EXPECT_EQ(ValueOf(after, c.hostPathKey), c.earlier) << after;
  }
}

TEST(ReceiverEmulatorRegistry, AnEntryChangedMeanwhileIsLeftAlone) {
  testing::TestRoot root;
  root.WriteFile("registry.txt", kGps2Entry);
  ChildProcess emulator({kEmulator, "--root", root.Path().string(), "--epoch-ms", "10"});
  ASSERT_FALSE(emulator.ReadLine(testing::kEmulatorStartMs).empty());
  root.WriteFile("registry.txt", "DRIVERS\\ACTIVE\\02\\NAME = GPS2:\nDRIVERS\\ACTIVE\\02\\HostPath = /dev/ttyUSB3\n");
  emulator.Signal(SIGTERM);
  emulator.Wait();
  EXPECT_EQ(ValueOf(Text(root.Path() / "registry.txt"), "DRIVERS\\ACTIVE\\02\\HostPath"), "/dev/ttyUSB3");
}

// Two emulators on one root, A started before B: the entry names the newest
// running one. Whichever ends, the entry then names the pty of one still
// running or what was there before them both, never a pty that is gone (and
// may be given to another program next). An emulator that ends while a
// later one owns the entry leaves it alone. One killed without a chance to
// put anything back is taken out by the next one that ends.
TEST(ReceiverEmulatorRegistry, TwoEmulatorsOnOneRootNeverLeaveAGonePtyNamed) {
  constexpr int kEarlier = -1;   // the host path from before the emulators
  constexpr int kUnknown = -2;   // not looked at
  struct End {
    int emulator;  // 0: A, 1: B
    int signal;
    int named;     // the emulator whose pty the entry names afterwards, or kEarlier
  };
  struct Case {
    const char* order;
    std::vector<End> ends;
  };
  const Case cases[] = {
      {"A, then B", {{0, SIGTERM, 1}, {1, SIGTERM, kEarlier}}},
      {"B, then A", {{1, SIGTERM, 0}, {0, SIGINT, kEarlier}}},
      {"B killed, then A", {{1, SIGKILL, kUnknown}, {0, SIGHUP, kEarlier}}},
      {"A killed, then B", {{0, SIGKILL, 1}, {1, SIGTERM, kEarlier}}},
  };
  const std::string hostPath = "DRIVERS\\ACTIVE\\02\\HostPath";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    testing::TestRoot root;
    root.WriteFile("registry.txt", kGps2Entry);
    std::vector<std::unique_ptr<ChildProcess>> emulators;
    std::vector<std::string> ptys;
    for (int i = 0; i < 2; ++i) {
      emulators.push_back(std::make_unique<ChildProcess>(
          std::vector<std::string>{kEmulator, "--root", root.Path().string(), "--epoch-ms", "10"}));
      ptys.push_back(emulators.back()->ReadLine(testing::kEmulatorStartMs));
      ASSERT_TRUE(IsEmulatorPtyName(ptys.back())) << ptys.back();
      EXPECT_EQ(ValueOf(Text(root.Path() / "registry.txt"), hostPath), ptys.back()) << "the newest one";
    }
    for (const End& end : c.ends) {
      emulators[size_t(end.emulator)]->Signal(end.signal);
      emulators[size_t(end.emulator)]->Wait();
      if (end.named == kUnknown) continue;
      const std::string after = Text(root.Path() / "registry.txt");
      const std::string expected = end.named == kEarlier ? "/dev/ttyUSB7" : ptys[size_t(end.named)];
      EXPECT_EQ(ValueOf(after, hostPath), expected) << "after " << "AB"[end.emulator] << " ended\n" << after;
    }
    EXPECT_FALSE(std::filesystem::exists(root.Path() / "receiver_emulators.txt")) << "nothing is left running";
  }
}

class KilledEmulator : public testing::DemoRootProgram {};

// The newest of two emulators on one root killed with SIGKILL, so that it
// can put nothing back: the name it registered dies with it. Neither the
// registry nor a program started next leads to the pty that is given the
// killed one's number next (the test opens one at once; it takes the number
// unless another program on the machine was quicker): the name opens
// nothing, or the older emulator's terminal.
TEST_F(KilledEmulator, NoNameOfItLeadsToThePtyThatTakesItsNumber) {
  root_.WriteFile("registry.txt", kGps2Entry);
  const std::string hostPath = "DRIVERS\\ACTIVE\\02\\HostPath";
  ChildProcess older({kEmulator, "--root", Dir(), "--epoch-ms", "10"});
  const dev_t olderDevice = DeviceOf(older.ReadLine(testing::kEmulatorStartMs));
  ChildProcess newest({kEmulator, "--root", Dir(), "--epoch-ms", "10"});
  const std::string newestName = newest.ReadLine(testing::kEmulatorStartMs);
  const dev_t newestDevice = DeviceOf(newestName);
  ASSERT_NE(olderDevice, 0u);
  ASSERT_NE(newestDevice, 0u);
  ASSERT_EQ(ValueOf(Text(root_.Path() / "registry.txt"), hostPath), newestName);

  newest.Signal(SIGKILL);
  newest.Wait();
  testing::PtyPair fresh;
  ASSERT_TRUE(fresh.Ok());
  SCOPED_TRACE(DeviceOf(fresh.SlavePath()) == newestDevice ? "the fresh pty took the number"
                                                            : "another program took the number");
  // Held open, so that whatever the program might write stays to be read.
  const int freshSlave = open(fresh.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(freshSlave, 0);

  const std::string named = ValueOf(Text(root_.Path() / "registry.txt"), hostPath);
  const int line = open(named.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (line >= 0) {
    struct stat st {};
    EXPECT_TRUE(fstat(line, &st) == 0 && st.st_rdev == olderDevice) << named << " leads to another terminal";
    close(line);
  }

  // Once the program is up (its receiver link started before the splash),
  // the link has its first tries at the named port.
  ASSERT_EQ(Run("until 30000 pixel 120 160 4682B4\nwait 3000\nquit\n"), 0);
  EXPECT_EQ(fresh.Receive(1, 0), "") << "no receiver query went into the pty that took the number";
  close(freshSlave);
}

class SessionTerminalPort : public testing::DemoRootProgram {};

TEST_F(SessionTerminalPort, TheProgramRefusesSessionTerminalsNamedByTheRegistry) {
  // The PC port is opened during start-up, before the first screen, so its
  // refusal is said by the time the program quits; the receiver's port is
  // opened by the receiver link, and whenever it tries, nothing may reach
  // the terminal.
  testing::SessionTerminal pc, receiver;
  ASSERT_TRUE(pc.Ok());
  ASSERT_TRUE(receiver.Ok());
  root_.WriteFile("registry.txt", "DRIVERS\\ACTIVE\\01\\NAME = COM1:\nDRIVERS\\ACTIVE\\01\\HostPath = " + pc.Path() +
                                      "\nDRIVERS\\ACTIVE\\02\\NAME = GPS2:\n"
                                      "DRIVERS\\ACTIVE\\02\\HostPath = " +
                                      receiver.Path() + "\n");
  std::string errors;
  ASSERT_EQ(RunWithErrors("wait 300\nshot first\nquit\n", errors), 0) << errors;
  EXPECT_NE(errors.find("ostrel: " + pc.Path() + " is not opened as a serial port: it is the terminal of a "
                        "running session (a stale HostPath in registry.txt?)\n"),
            std::string::npos)
      << errors;
  EXPECT_TRUE(HasShot("first")) << "the program works on";
  EXPECT_EQ(pc.Pty().Receive(1, 0), "");
  EXPECT_EQ(receiver.Pty().Receive(1, 0), "") << "no receiver set-up went into the session's terminal";
}

}  // namespace receiver_port_mapping
}  // namespace ostrel
