// The port reader thread: stop while it waits on the line, and the
// USB-function port that reads nothing until the carrier is on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

// A carrier that the test switches; it announces each change, as every
// detector does, and counts how often it was asked.
class FakeCarrier : public CarrierDetector {
 public:
  bool IsCarrierOn(const serial::SerialDevice&) override {
    std::lock_guard lock(mutex_);
    ++asks_;
    asked_.notify_all();
    return on_;
  }
  void Set(bool on) {
    {
      std::lock_guard lock(mutex_);
      on_ = on;
    }
    NotifyCarrierChange();
  }
  int Asks() {
    std::lock_guard lock(mutex_);
    return asks_;
  }
  // Whether it has been asked n times in all (within a minute, far longer
  // than the test may take).
  bool WaitForAsks(int n) {
    std::unique_lock lock(mutex_);
    return asked_.wait_for(lock, std::chrono::minutes(1), [&] { return asks_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable asked_;
  bool on_ = false;
  int asks_ = 0;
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
  carrier.Set(true);
  // The port is reopened once the carrier is seen; bytes sent after that
  // flow into the ring.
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

// The carrier is looked at when its detector announces a change, in both of
// the reader's waits: for the carrier to come on, and for bytes. A loss is
// seen while the reader waits for bytes, and the line is taken up again
// when the carrier is back.
TEST_F(SerialReaderTest, ACarrierChangeIsSeenWhenTheDetectorAnnouncesIt) {
  FakeCarrier carrier;
  SetCarrierDetectorForTest(&carrier);
  port_.SetUsbFunction(true);
  SerialReaderRunnable reader(&port_, &ring_);
  WorkerThread thread(&reader);
  ASSERT_TRUE(carrier.WaitForAsks(1)) << "the reader looks at the carrier as it starts";
  // Came on: the port is reopened and armed, and the carrier looked at once
  // more (the state the wait for bytes starts from).
  const int beforeOn = carrier.Asks();
  carrier.Set(true);
  ASSERT_TRUE(carrier.WaitForAsks(beforeOn + 2));
  ASSERT_TRUE(pty_.Send("A"));
  EXPECT_EQ(WaitForRing(1, 60000), "A");
  // Lost while the reader waits for bytes: it looks (off, a change) and waits
  // for the carrier again.
  const int beforeLoss = carrier.Asks();
  carrier.Set(false);
  ASSERT_TRUE(carrier.WaitForAsks(beforeLoss + 2)) << "the loss is seen";
  // Back: the line is read again.
  const int beforeBack = carrier.Asks();
  carrier.Set(true);
  ASSERT_TRUE(carrier.WaitForAsks(beforeBack + 2));
  ASSERT_TRUE(pty_.Send("B"));
  EXPECT_EQ(WaitForRing(1, 60000), "B");
  reader.Stop();
  ASSERT_TRUE(thread.Wait(60000));
  EXPECT_FALSE(port_.IsOpen());
}

}  // namespace
}  // namespace ostrel
