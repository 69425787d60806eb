// The port reader thread: stop while it waits on the line, and the
// USB-function port that reads nothing until the carrier is on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "comm/serial/carrier_detector.h"
#include "comm/serial/ring_buffer.h"
#include "comm/serial/serial_port.h"
#include "comm/serial/serial_reader_runnable.h"
#include "frame/base/worker_thread.h"
#include "tests/comm/port_registry_fixture.h"
#include "tests/support/pty_pair.h"

namespace ostrel {
namespace {

using Clock = std::chrono::steady_clock;
using testing::PtyPair;

class FakeCarrier : public CarrierDetector {
 public:
  bool IsCarrierOn(const serial::SerialDevice&) override { return on.load(); }
  std::atomic<bool> on{false};
};

class SerialReaderTest : public testing::PortRegistryTest {
 protected:
  void SetUp() override {
    PortRegistryTest::SetUp();
    ASSERT_TRUE(pty_.Ok());
    WriteRegistry({{"COM3:", "Drivers\\BuiltIn\\USBF_Serial", pty_.SlavePath()}});
    port_.Open("COM3:");
    ASSERT_TRUE(port_.IsOpen());
  }
  void TearDown() override {
    SetCarrierDetectorForTest(nullptr);
    PortRegistryTest::TearDown();
  }

  std::string WaitForRing(size_t n, int ms) {
    std::string out;
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (out.size() < n && Clock::now() < deadline) {
      uint8_t b = 0;
      if (ring_.GetA(b)) {
        out.push_back(static_cast<char>(b));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    return out;
  }

  PtyPair pty_;
  SerialPort port_;
  RingBuffer ring_{kHubRingSize};
};

TEST_F(SerialReaderTest, StopWakesAThreadWaitingOnTheLineAndClosesThePort) {
  SerialReaderRunnable reader(&port_, &ring_);
  WorkerThread thread(&reader);
  ASSERT_TRUE(pty_.Send("hello"));
  EXPECT_EQ(WaitForRing(5, 5000), "hello");
  // The thread now waits for the next event with nothing on the line.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Clock::time_point start = Clock::now();
  reader.Stop();
  ASSERT_TRUE(thread.Wait(5000));
  // Well inside the reader's one-second wait: the stop woke it.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(800));
  EXPECT_FALSE(port_.IsOpen());
}

TEST_F(SerialReaderTest, AReopenWaitsForAWriteInProgressAndLosesNoByte) {
  // More than the terminal holds: the write still runs when its first bytes
  // reach the far end, and ends only as the far end takes the rest.
  const std::string data(1 << 20, 'x');
  bool wrote = false;
  uint32_t written = 0;
  std::thread writer([&] { wrote = port_.Write(data.data(), uint32_t(data.size()), written); });
  std::string got = pty_.Receive(1, 5000);
  ASSERT_EQ(got.size(), 1u) << "the write has begun";
  uint32_t writtenWhenClosed = 0;
  std::thread reopener([&] {
    port_.Close();
    writtenWhenClosed = written;  // the close came after the write's end
    port_.Open("COM3:");
  });
  got += pty_.Receive(data.size() - 1, 5000);
  writer.join();
  reopener.join();
  EXPECT_TRUE(wrote);
  EXPECT_EQ(written, data.size());
  EXPECT_EQ(writtenWhenClosed, data.size()) << "the close waited for the write in progress";
  EXPECT_EQ(got.size(), data.size()) << "every byte reached the far end";
  EXPECT_TRUE(port_.IsOpen());
  uint32_t after = 0;
  EXPECT_TRUE(port_.Write("ok", 2, after));
  EXPECT_EQ(pty_.Receive(2, 5000), "ok");
}

TEST_F(SerialReaderTest, AWriteToAClosedPortFailsCleanly) {
  port_.Close();
  uint32_t written = 7;
  EXPECT_FALSE(port_.Write("x", 1, written));
  EXPECT_EQ(written, 0u);
}

TEST_F(SerialReaderTest, StopBeforeRunEndsAtOnce) {
  SerialReaderRunnable reader(&port_, &ring_);
  reader.Stop();
  EXPECT_EQ(reader.Run(), 2u);
  EXPECT_FALSE(port_.IsOpen());
}

TEST_F(SerialReaderTest, UsbFunctionPortWaitsForTheCarrier) {
  FakeCarrier carrier;
  SetCarrierDetectorForTest(&carrier);
  port_.SetUsbFunction(true);
  SerialReaderRunnable reader(&port_, &ring_);
  WorkerThread thread(&reader);
  ASSERT_TRUE(pty_.Send("early"));
  EXPECT_EQ(WaitForRing(1, 300), "") << "nothing is read before the carrier is on";
  carrier.on = true;
  // The port is reopened once the carrier is seen (within about a second);
  // bytes sent after that flow into the ring.
  std::string got;
  for (int i = 0; i < 60 && got.find('X') == std::string::npos; ++i) {
    pty_.Send("X");
    got += WaitForRing(1, 100);
  }
  EXPECT_NE(got.find('X'), std::string::npos);
  reader.Stop();
  ASSERT_TRUE(thread.Wait(5000));
  EXPECT_FALSE(port_.IsOpen());
}

}  // namespace
}  // namespace ostrel
