// The port hub over pseudo-terminals: discovery from the registry, reader
// threads that fill the rings, range-checked calls with no port at all.
#include "comm/serial/serial_port_hub.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <thread>

#include "comm/serial/serial_port.h"
#include "tests/comm/port_registry_fixture.h"
#include "tests/support/pty_pair.h"

namespace ostrel {
namespace {

using testing::PtyPair;
using testing::RegistryPort;

constexpr char kSerialDriver[] = "Drivers\\BuiltIn\\Serial";
constexpr char kUsbDriver[] = "Drivers\\BuiltIn\\USBF_Serial";
constexpr char kVspDriver[] = "Drivers\\BuiltIn\\VSP";

// The hub is reached through static calls and outlives a single test, so its ports are closed
// after each one, before the base fixture is taken down.
class SerialPortHubTest : public testing::PortRegistryTest {
 protected:
  void TearDown() override {
    SerialPortHub::CloseAll();
    PortRegistryTest::TearDown();
  }

  // Reads n bytes through cursor A or B, waiting at most a few seconds.
  std::string ReadBytes(int16_t port, size_t n, bool cursorA) {
    // Polls because the reader thread fills the ring in its own time. After 5 s it returns what it
    // has, so missing bytes show up as a failed comparison in the caller and not as a hang.
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
      uint8_t b = 0;
      int got = cursorA ? SerialPortHub::ReadByteA(b, port) : SerialPortHub::ReadByteB(b, port);
      if (got) {
        out.push_back(static_cast<char>(b));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return out;
  }
};

TEST_F(SerialPortHubTest, DiscoveryKeepsComPortsInRegistryOrder) {
  WriteRegistry({
      {"GPS2:", "Drivers\\BuiltIn\\GPS", "/dev/null"},
      {"com4:", kSerialDriver, "/dev/null"},
      {"COM5:", kVspDriver, "/dev/null"},
      {"COM3:", kUsbDriver, "/dev/null"},
      {"COM1:", kSerialDriver, "/dev/null"},
      {"COM10_TOO_LONG:", kSerialDriver, "/dev/null"},
  });
  // Three of the six entries stay: GPS2: is no COM port, COM5: has the VSP driver and the last
  // name is too long. The indexes count the kept ports alone, so COM4: is 0, COM3: with the USB
  // driver is 1 and COM1: is 2.
  DiscoverSerialPorts();
  ASSERT_EQ(SerialPortHub::GetPortCount(), 3);
  EXPECT_EQ(SerialPortHub::GetPortName(0), "COM4:") << "upper-cased before it is compared and stored";
  EXPECT_EQ(SerialPortHub::GetPortName(1), "COM3:");
  EXPECT_EQ(SerialPortHub::GetPortName(2), "COM1:");
  EXPECT_EQ(UsbFunctionPortIndex(), 1);
  EXPECT_EQ(SerialPortHub::GetCom1Port(), 2);
}

TEST_F(SerialPortHubTest, WithoutCom1TheCom1PortIsZero) {
  WriteRegistry({{"COM2:", kSerialDriver, "/dev/null"}});
  DiscoverSerialPorts();
  EXPECT_EQ(SerialPortHub::GetPortCount(), 1);
  // 0 is also a valid index, here that of COM2:, so a caller cannot tell from it that COM1: is
  // absent. The USB index has a value of its own for this case.
  EXPECT_EQ(SerialPortHub::GetCom1Port(), 0);
  EXPECT_EQ(UsbFunctionPortIndex(), kNoUsbFunctionPort);
}

TEST_F(SerialPortHubTest, EveryCallIsSafeWithNoPort) {
  WriteRegistry({});
  DiscoverSerialPorts();
  SerialPortHub::OpenAll();
  ASSERT_EQ(SerialPortHub::GetPortCount(), 0);
  // With a port count of 0, index 0 is already out of range; -1 and 32767 try the sign and the
  // upper end of int16_t. The reads must return 0 and leave the 0x5A in place.
  for (int16_t i : {int16_t{-1}, int16_t{0}, int16_t{1}, int16_t{32767}}) {
    uint8_t out = 0x5A;
    EXPECT_EQ(SerialPortHub::ReadByteA(out, i), 0);
    EXPECT_EQ(SerialPortHub::ReadByteB(out, i), 0);
    EXPECT_EQ(SerialPortHub::WaitByteB(out, i, 0), 0);
    EXPECT_EQ(out, 0x5A);
    EXPECT_FALSE(SerialPortHub::Write("x", 1, i));
    EXPECT_FALSE(SerialPortHub::SetBaud(i, 4));
    EXPECT_TRUE(SerialPortHub::IsInputEmptyB(i));
    SerialPortHub::DiscardInputA(i);
    SerialPortHub::DiscardInputB(i);
    SerialPortHub::PurgeInput(i);
  }
  SerialPortHub::CloseAll();
}

TEST_F(SerialPortHubTest, ReaderThreadsFillBothCursorsAndWritesGoOut) {
  PtyPair com1;
  PtyPair com2;
  ASSERT_TRUE(com1.Ok() && com2.Ok());
  WriteRegistry({{"COM1:", kSerialDriver, com1.SlavePath()},
                 {"COM2:", kSerialDriver, com2.SlavePath()},
                 {"COM3:", kSerialDriver, "/nonexistent/tty"}});
  DiscoverSerialPorts();
  SerialPortHub::OpenAll();
  ASSERT_EQ(SerialPortHub::GetPortCount(), 3);
  EXPECT_TRUE(SerialPortHub::IsPortOpen(0));
  EXPECT_TRUE(SerialPortHub::IsPortOpen(1));
  EXPECT_FALSE(SerialPortHub::IsPortOpen(2)) << "a port that did not open keeps its slot, without a thread";

  std::string block(3000, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i % 251);
  ASSERT_TRUE(com2.Send(block.substr(0, 1000)));
  EXPECT_EQ(ReadBytes(1, 1000, true), block.substr(0, 1000));
  // A has already taken the 1000 bytes, so this shows that they wait in the ring until B reads
  // them as well.
  EXPECT_EQ(ReadBytes(1, 1000, false), block.substr(0, 1000));
  EXPECT_TRUE(SerialPortHub::IsInputEmptyB(1));
  EXPECT_TRUE(SerialPortHub::IsInputEmptyB(0)) << "nothing came on COM1";

  ASSERT_TRUE(SerialPortHub::Write("$PZTL,TEST\r\n", 12, 0));
  EXPECT_EQ(com1.Receive(12, 2000), "$PZTL,TEST\r\n");
  EXPECT_FALSE(SerialPortHub::Write("x", 1, 2)) << "closed port";

  uint8_t b = 0;
  EXPECT_EQ(SerialPortHub::WaitByteB(b, 0, 0), 0) << "a time-out of 0 polls once";
  ASSERT_TRUE(com1.Send("Q"));
  // The time-out of 5 s is an upper bound: the call returns 1 with the byte once the reader thread
  // has put it into the ring.
  EXPECT_EQ(SerialPortHub::WaitByteB(b, 0, 5000), 1);
  EXPECT_EQ(b, 'Q');
}

TEST_F(SerialPortHubTest, PurgeAndDiscardDropBacklog) {
  PtyPair com1;
  ASSERT_TRUE(com1.Ok());
  WriteRegistry({{"COM1:", kSerialDriver, com1.SlavePath()}});
  DiscoverSerialPorts();
  SerialPortHub::OpenAll();
  ASSERT_TRUE(com1.Send("abc"));
  EXPECT_EQ(ReadBytes(0, 1, true), "a");
  SerialPortHub::DiscardInputA(0);
  EXPECT_EQ(ReadBytes(0, 3, false), "abc") << "cursor B keeps what A dropped";
  ASSERT_TRUE(com1.Send("def"));
  EXPECT_EQ(ReadBytes(0, 3, true), "def");
  // A has read "def" but B has not, so the empty B afterwards shows that the purge drops B's
  // backlog too, unlike DiscardInputA above.
  SerialPortHub::PurgeInput(0);
  EXPECT_TRUE(SerialPortHub::IsInputEmptyB(0));
  uint8_t b = 0;
  EXPECT_EQ(SerialPortHub::ReadByteA(b, 0), 0);
}

TEST_F(SerialPortHubTest, SetBaudUsesTheHubTable) {
  PtyPair com1;
  ASSERT_TRUE(com1.Ok());
  WriteRegistry({{"COM1:", kSerialDriver, com1.SlavePath()}});
  DiscoverSerialPorts();
  SerialPortHub::OpenAll();
  struct Case {
    int code;
    speed_t speed;
  };
  // These codes belong to the hub and differ from the receiver's: 57600 is 4 here and 8 in the
  // receiver's table. 115200 stands apart from the row 0 to 4, under 0x105.
  for (Case c :
       {Case{0, B1200}, Case{1, B4800}, Case{2, B9600}, Case{3, B19200}, Case{4, B57600}, Case{0x105, B115200}}) {
    ASSERT_TRUE(SerialPortHub::SetBaud(0, c.code)) << c.code;
    // Read at the master end, so the check is on the setting that reached the terminal and not on
    // the hub's return value alone.
    termios tio{};
    ASSERT_EQ(tcgetattr(com1.Master(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), c.speed) << "code " << c.code;
  }
  EXPECT_FALSE(SerialPortHub::SetBaud(0, 6));
  EXPECT_EQ(HubBaudRate(4), 57600u);
}

TEST_F(SerialPortHubTest, OpenOfAnOpenPortLeavesItAlone) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  WriteRegistry({{"COM7:", kSerialDriver, pty.SlavePath()}});
  SerialPort port;
  port.Open("COM7:");
  ASSERT_TRUE(port.IsOpen());
  EXPECT_EQ(port.GetName(), "COM7:");
  ASSERT_TRUE(port.SetBaud(9600));
  // The rate set before serves as the mark: if the port had been closed and opened afresh, the
  // 9600 could be lost.
  port.Open("COM7:");  // a second open of the same device would fail and close it
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.GetBaud(), 9600u);
  EXPECT_FALSE(port.SetBaud(12345)) << "refused";
  EXPECT_EQ(port.GetBaud(), 9600u) << "the old rate is kept";
  // Close tells the two cases apart: 1 when it closed an open port, -1 when there was nothing to
  // close.
  EXPECT_EQ(port.Close(), 1);
  EXPECT_EQ(port.Close(), -1);

  // COM9: is not in the registry, so there is no device path to open and the port stays closed.
  SerialPort unknown;
  unknown.Open("COM9:");
  EXPECT_FALSE(unknown.IsOpen());
}

}  // namespace
}  // namespace ostrel
