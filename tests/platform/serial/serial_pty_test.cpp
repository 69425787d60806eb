/*
 * Drives a SerialDevice over a pseudo-terminal pair: the test plays the remote end through the
 * master, and the port under test opens the slave path. Most tests set time-outs or an event mask
 * first, then send bytes or close the master, and judge the outcome by returned data, reported
 * events and elapsed time. The recurring contract is that a time-out counts as success with fewer
 * bytes or no events, while false is kept for a closed or failed port or a refused request. The
 * last tests need no fixture and cover paths that must not be opened as a serial port.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/serial/serial_device.h"
#include "tests/support/pty_pair.h"
#include "tests/support/session_terminal.h"

namespace ostrel::serial {
namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is immune to changes of the system time. The cast drops fractions, so a result
// of 60 means that at least 60 full milliseconds have passed.
int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Each test gets its own pair and port. Members are destroyed in reverse order, so the port goes
// before the pair whose slave it holds.
class SerialPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    ASSERT_TRUE(port_.Open(pty_.SlavePath()));
  }

  // Starts from the current values so that the write time-outs stay as they are. A failed ASSERT
  // here leaves this helper but not the calling test, which then runs on with the old time-outs.
  void SetReadTimeouts(uint32_t interval, uint32_t multiplier, uint32_t constant) {
    Timeouts t;
    ASSERT_TRUE(port_.GetTimeouts(t));
    t.readInterval = interval;
    t.readTotalMultiplier = multiplier;
    t.readTotalConstant = constant;
    ASSERT_TRUE(port_.SetTimeouts(t));
  }

  // Returns just the bytes that arrived, so an empty string means a time-out without data. A read
  // that times out must still succeed; tests that expect a failure call port_.Read directly.
  // EXPECT is used because ASSERT cannot appear in a function that returns a value.
  std::string Read(uint32_t n) {
    std::string buffer(n, '\0');
    uint32_t got = 0;
    EXPECT_TRUE(port_.Read(buffer.data(), n, got));
    buffer.resize(got);
    return buffer;
  }

  ostrel::testing::PtyPair pty_;
  SerialDevice port_;
};

TEST_F(SerialPtyTest, RoundTripAt57600Baud8N1) {
  ASSERT_TRUE(port_.SetLineSettings({57600, 8, kNoParity, kOneStopBit}));
  LineSettings line;
  ASSERT_TRUE(port_.GetLineSettings(line));
  EXPECT_EQ(line.baud, 57600u);
  EXPECT_EQ(line.dataBits, 8);
  EXPECT_EQ(line.parity, kNoParity);
  EXPECT_EQ(line.stopBits, kOneStopBit);
  SetReadTimeouts(1, 30, 1000);

  // Binary bytes pass unchanged both ways: no echo, no CR/LF translation.
  const std::string toPort("\x10\x02\r\n\x00\xff\x11\x13\x03", 9);
  ASSERT_TRUE(pty_.Send(toPort));
  EXPECT_EQ(Read(9), toPort);

  // The length covers 12 printable characters, CR, LF, the zero byte and 0x7F. Without it the
  // string would stop at the zero, and the 16-byte write below would run past its end.
  const std::string fromPort("$PZTL,ACK*00\r\n\x00\x7f", 16);
  uint32_t written = 0;
  ASSERT_TRUE(port_.Write(fromPort.data(), 16, written));
  EXPECT_EQ(written, 16u);
  EXPECT_EQ(pty_.Receive(16, 1000), fromPort);
  EXPECT_EQ(pty_.Receive(1, 20), "");  // nothing echoed back
}

TEST_F(SerialPtyTest, ReadEndsAtTheTotalTimeOutWithWhatArrived) {
  SetReadTimeouts(0, 0, 100);
  auto start = Clock::now();
  EXPECT_EQ(Read(10), "");
  int64_t elapsed = MsSince(start);
  EXPECT_GE(elapsed, 100);
  EXPECT_LT(elapsed, 3000);

  ASSERT_TRUE(pty_.Send("abc"));
  start = Clock::now();
  EXPECT_EQ(Read(10), "abc");
  // With an interval of 0 the three bytes do not end the read early; it waits out the total time
  // in case the other seven come.
  EXPECT_GE(MsSince(start), 99);
}

TEST_F(SerialPtyTest, FullReadReturnsWithoutWaitingForTheTimeOut) {
  SetReadTimeouts(0, 0, 5000);
  ASSERT_TRUE(pty_.Send("0123456789"));
  auto start = Clock::now();
  EXPECT_EQ(Read(4), "0123");
  // The first read must leave the six bytes it did not ask for in the queue, where this one finds
  // them.
  EXPECT_EQ(Read(6), "456789");
  EXPECT_LT(MsSince(start), 2000);
}

TEST_F(SerialPtyTest, IntervalTimeOutEndsAReadAfterTheLastByte) {
  SetReadTimeouts(50, 0, 0);  // no total limit: only the gap after a byte ends it
  ASSERT_TRUE(pty_.Send("xyz"));
  // If the gap rule broke, this read would hang instead of failing a check, since no other limit
  // is set.
  EXPECT_EQ(Read(100), "xyz");
}

TEST_F(SerialPtyTest, ImmediateAndFirstBytesModes) {
  // An interval of kMaxTimeout with both totals at 0 means: return what is queued now, even if
  // that is nothing.
  SetReadTimeouts(kMaxTimeout, 0, 0);
  auto start = Clock::now();
  EXPECT_EQ(Read(10), "");
  EXPECT_LT(MsSince(start), 1000);

  // With the multiplier at kMaxTimeout as well, the read waits up to the constant, 80 ms, for a
  // first byte and then returns what is there. That is why "q" comes back although ten bytes were
  // asked for.
  SetReadTimeouts(kMaxTimeout, kMaxTimeout, 80);
  start = Clock::now();
  EXPECT_EQ(Read(10), "");
  EXPECT_GE(MsSince(start), 80);
  ASSERT_TRUE(pty_.Send("q"));
  EXPECT_EQ(Read(10), "q");
}

TEST_F(SerialPtyTest, WriteTimeOutReportsThePartWritten) {
  Timeouts t;
  ASSERT_TRUE(port_.GetTimeouts(t));
  t.writeTotalMultiplier = 0;
  t.writeTotalConstant = 50;
  ASSERT_TRUE(port_.SetTimeouts(t));
  // Nobody reads the master, so the line fills up and the write stops.
  std::string block(4 << 20, 'w');
  uint32_t written = 0;
  auto start = Clock::now();
  // A write cut short by its time-out still returns true, so a caller has to compare the written
  // count with the size to notice the missing part.
  EXPECT_TRUE(port_.Write(block.data(), static_cast<uint32_t>(block.size()), written));
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, block.size());
  EXPECT_GE(MsSince(start), 50);
}

TEST_F(SerialPtyTest, PurgeDropsReceivedInput) {
  ASSERT_TRUE(pty_.Send("stale"));
  QueueStatus status;
  // Bytes sent to the master may take a moment to show up in the slave's queue. Purging before all
  // five are there could let late ones survive, so this polls up to 100 times, 2 ms apart.
  for (int i = 0; i < 100 && status.inQueue < 5; ++i) {
    ASSERT_TRUE(port_.GetQueueStatus(status));
    if (status.inQueue < 5) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(status.inQueue, 5u);
  ASSERT_TRUE(port_.Purge(kPurgeRxClear | kPurgeRxAbort));
  ASSERT_TRUE(port_.GetQueueStatus(status));
  EXPECT_EQ(status.inQueue, 0u);
  // Immediate mode lets the next read prove the queue empty without waiting.
  SetReadTimeouts(kMaxTimeout, 0, 0);
  EXPECT_EQ(Read(10), "");
}

TEST_F(SerialPtyTest, WaitsForAReceivedCharacter) {
  ASSERT_TRUE(port_.SetEventMask(kEventRxChar | kEventRlsd));
  // Starts from a value no wait should report, so that a 0 afterwards shows that the call wrote
  // its result.
  uint32_t events = 0xFFFF;
  auto start = Clock::now();
  EXPECT_TRUE(port_.WaitEvent(events, 60));
  EXPECT_EQ(events, 0u);
  EXPECT_GE(MsSince(start), 60);

  std::thread sender([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pty_.Send("!");
  });
  EXPECT_TRUE(port_.WaitEvent(events, 5000));
  sender.join();
  EXPECT_EQ(events, kEventRxChar);
  // Bytes already waiting answer at once.
  EXPECT_TRUE(port_.WaitEvent(events, 5000));
  // The event reflects the state of the queue and is not used up by being reported: the byte is
  // still unread, so a second wait sees it again.
  EXPECT_EQ(events, kEventRxChar);
  SetReadTimeouts(kMaxTimeout, 0, 0);
  EXPECT_EQ(Read(1), "!");
}

TEST_F(SerialPtyTest, InputDoesNotAnswerAWaitForOtherEvents) {
  ASSERT_TRUE(pty_.Send("data"));
  ASSERT_TRUE(port_.SetEventMask(kEventRlsd | kEventCts));
  uint32_t events = 0xFFFF;
  auto start = Clock::now();
  EXPECT_TRUE(port_.WaitEvent(events, 60));
  EXPECT_EQ(events, 0u);
  EXPECT_GE(MsSince(start), 60);
}

TEST_F(SerialPtyTest, SettingTheMaskFromAnotherThreadEndsAWait) {
  ASSERT_TRUE(port_.SetEventMask(kEventRxChar));
  std::thread stopper([this] {
    // The pause lets the main thread enter its wait first. If the mask were cleared before that,
    // WaitEvent would return false, as the last check shows, and the test would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    port_.SetEventMask(0);
  });
  uint32_t events = 0xFFFF;
  auto start = Clock::now();
  // The wait has no useful limit of its own, so it is the mask change that must end it, with
  // success and no events.
  EXPECT_TRUE(port_.WaitEvent(events, kMaxTimeout));
  stopper.join();
  EXPECT_EQ(events, 0u);
  EXPECT_LT(MsSince(start), 5000);
  // With an empty mask there is nothing to wait for.
  EXPECT_FALSE(port_.WaitEvent(events, 10));
}

TEST_F(SerialPtyTest, AHungUpLineNeitherSpinsNorFailsTheWait) {
  ASSERT_TRUE(port_.SetEventMask(kEventRxChar));
  pty_.CloseMaster();
  uint32_t events = 0xFFFF;
  auto start = Clock::now();
  // A hang-up is not among the events asked for, so the wait must neither return early nor fail,
  // but last its full 60 ms.
  EXPECT_TRUE(port_.WaitEvent(events, 60));
  EXPECT_EQ(events, 0u);
  EXPECT_GE(MsSince(start), 60);
  SetReadTimeouts(0, 0, 50);
  uint32_t got = 1;
  char byte;
  // Read reports a hung-up line as a failure, unlike ReadNow, which returns true with no bytes.
  EXPECT_FALSE(port_.Read(&byte, 1, got));
  EXPECT_EQ(got, 0u);
}

// Asked for, the failure of the line ends the wait: at once once it has
// failed, and a read that finds the line's end marks it failed too.
TEST_F(SerialPtyTest, AFailedLineAnswersAWaitForTheErrorEvent) {
  ASSERT_TRUE(port_.SetEventMask(kEventRxChar | kEventError));
  EXPECT_FALSE(port_.HasFailed());
  uint32_t events = 0xFFFF;
  EXPECT_TRUE(port_.WaitEvent(events, 20));
  EXPECT_EQ(events, 0u) << "a working line";
  pty_.CloseMaster();
  EXPECT_TRUE(port_.WaitEvent(events, kMaxTimeout));
  EXPECT_EQ(events, kEventError);
  EXPECT_TRUE(port_.HasFailed());
  EXPECT_TRUE(port_.WaitEvent(events, kMaxTimeout));
  EXPECT_EQ(events, kEventError) << "and again at once";
  // The port must be closed before it can be opened on another line, because Open refuses a device
  // that is already open.
  port_.Close();

  ostrel::testing::PtyPair other;
  ASSERT_TRUE(port_.Open(other.SlavePath()));
  EXPECT_FALSE(port_.HasFailed()) << "a line opened anew";
  other.CloseMaster();
  char buffer[8];
  uint32_t got = 1;
  // No wait comes between the hang-up and this call, so the read alone has to notice the end of
  // the line and mark it failed.
  EXPECT_TRUE(port_.ReadNow(buffer, sizeof buffer, got));
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(port_.HasFailed());
}

TEST_F(SerialPtyTest, PseudoTerminalHasNoModemLines) {
  uint32_t status = 0xFFFF;
  EXPECT_TRUE(port_.GetModemStatus(status));
  EXPECT_EQ(status & kModemRlsdOn, 0u);
  EXPECT_EQ(status, 0u);
  // The status query succeeds with 0 here, which would look the same as real lines that are all
  // off; HasModemLines tells the two apart.
  EXPECT_FALSE(port_.HasModemLines());
}

// One read takes what the line holds, whatever the time-outs say, and an
// empty or hung-up line gives nothing at once.
TEST_F(SerialPtyTest, ReadNowTakesWhatTheLineHolds) {
  SetReadTimeouts(0, 0, 5000);
  char buffer[64];
  uint32_t got = 99;
  EXPECT_TRUE(port_.ReadNow(buffer, sizeof buffer, got));
  EXPECT_EQ(got, 0u);
  ASSERT_TRUE(pty_.Send("$GPGGA,1\r\n"));
  ASSERT_TRUE(port_.SetEventMask(kEventRxChar));
  uint32_t events = 0;
  // ReadNow does not wait, so the test first waits for the bytes to arrive.
  ASSERT_TRUE(port_.WaitEvent(events, 5000));
  ASSERT_EQ(events, kEventRxChar);
  EXPECT_TRUE(port_.ReadNow(buffer, 4, got));
  EXPECT_EQ(std::string(buffer, got), "$GPG");
  EXPECT_TRUE(port_.ReadNow(buffer, sizeof buffer, got));
  EXPECT_EQ(std::string(buffer, got), "GA,1\r\n");
  pty_.CloseMaster();
  EXPECT_TRUE(port_.ReadNow(buffer, sizeof buffer, got));
  EXPECT_EQ(got, 0u);
  port_.Close();
  // A closed port makes ReadNow fail, whereas the hung-up one above still succeeded with nothing.
  EXPECT_FALSE(port_.ReadNow(buffer, sizeof buffer, got));
}


TEST_F(SerialPtyTest, RefusesLineSettingsItCannotMake) {
  ASSERT_TRUE(port_.SetLineSettings({4800, 8, kNoParity, kOneStopBit}));
  // Each row spoils one field. The last shows that stop bits are given as a code and not a count:
  // a plain 1 is refused, though kOneStopBit is accepted.
  const LineSettings bad[] = {
      {12345, 8, kNoParity, kOneStopBit},
      {0, 8, kNoParity, kOneStopBit},
      {9600, 9, kNoParity, kOneStopBit},
      {9600, 4, kNoParity, kOneStopBit},
      {9600, 8, 3, kOneStopBit},
      {9600, 8, kNoParity, 1},
  };
  for (const LineSettings& settings : bad) EXPECT_FALSE(port_.SetLineSettings(settings));
  LineSettings line;
  ASSERT_TRUE(port_.GetLineSettings(line));
  // The refused settings must leave the earlier ones in force, so the rate is still 4800.
  EXPECT_EQ(line.baud, 4800u);
  for (uint32_t baud : {1200u, 4800u, 9600u, 19200u, 57600u, 115200u}) {
    ASSERT_TRUE(port_.SetLineSettings({baud, 8, kNoParity, kTwoStopBits})) << baud;
    ASSERT_TRUE(port_.GetLineSettings(line));
    EXPECT_EQ(line.baud, baud);
    EXPECT_EQ(line.stopBits, kTwoStopBits);
  }
  // Accepted; a pseudo-terminal itself always carries 8 bits without parity.
  EXPECT_TRUE(port_.SetLineSettings({9600, 7, kEvenParity, kOneStopBit}));
}

TEST_F(SerialPtyTest, OpenIsExclusiveAndCloseIsReported) {
  SerialDevice second;
  EXPECT_FALSE(second.Open(pty_.SlavePath()));
  EXPECT_FALSE(port_.Open(pty_.SlavePath()));  // already open
  EXPECT_TRUE(port_.Close());
  EXPECT_FALSE(port_.Close());
  EXPECT_TRUE(second.Open(pty_.SlavePath()));
  uint32_t got = 0;
  char byte;
  EXPECT_FALSE(port_.Read(&byte, 1, got));
  EXPECT_FALSE(port_.SetEventMask(1));
}

TEST(SerialOpen, RefusesWhatIsNoTerminal) {
  SerialDevice port;
  EXPECT_FALSE(port.Open("/nonexistent/ttyS99"));
  EXPECT_FALSE(port.Open("/dev/null"));
  std::string file = ::testing::TempDir() + "ostrel-serial-plain-file";
  // The unnamed stream closes at the end of the statement, so the file is complete before Open
  // sees it.
  std::ofstream(file) << "x";
  EXPECT_FALSE(port.Open(file));
  EXPECT_FALSE(port.IsOpen());
  std::remove(file.c_str());
}

TEST(SerialOpen, RefusesTheTerminalOfASessionUntouchedAndSaysSoOnce) {
  // A terminal of the same path refused earlier in the process (the number
  // of a pseudo-terminal is given again once it is closed) was said already.
  ForgetReportedSessionTerminals();
  testing::SessionTerminal session;
  ASSERT_TRUE(session.Ok());
  // The session's terminal edits lines and echoes, as a shell's does.
  const int look = open(session.Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The terminal was opened with O_NOCTTY so that it cannot become the controlling terminal of the
  // test process.
  ASSERT_GE(look, 0);
  termios tio{};
  ASSERT_EQ(tcgetattr(look, &tio), 0);
  // Line editing and echo are switched on so that a port which set the terminal raw before
  // refusing it would leave a visible trace.
  tio.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(tcsetattr(look, TCSANOW, &tio), 0);
  SerialDevice port;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(port.Open(session.Path()));
  EXPECT_FALSE(port.Open(session.Path()));  // a retry says nothing more
  // The exact comparison below covers both attempts, so a message repeated by the second Open
  // would fail it.
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "ostrel: " + session.Path() +
                " is not opened as a serial port: it is the terminal of a running session (a stale HostPath in "
                "registry.txt?)\n");
  // It was not set raw.
  ASSERT_EQ(tcgetattr(look, &tio), 0);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
  close(look);
  // Once the session has ended the pty is a free line again.
  session.End();
  EXPECT_TRUE(port.Open(session.Path()));
}

}  // namespace
}  // namespace ostrel::serial
