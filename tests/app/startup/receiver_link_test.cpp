// The receiver link thread over a pseudo-terminal named "GPS2:" in the
// registry, started and stopped as the program's start-up and shutdown do.
#include <gtest/gtest.h>
#include <termios.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/startup/program_threads.h"
#include "comm/receiver/link/receiver_link_thread.h"
#include "comm/receiver/setup/receiver_commander.h"
#include "desktop/gnss/receiver_frames.h"
#include "tests/comm/port_registry_fixture.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scripted_receiver.h"

namespace ostrel {
namespace {

namespace rf = receiver_frames;
using Clock = std::chrono::steady_clock;

// Checks which frames the link thread hands to its listeners and how soon and with what result it
// stops. SetUp installs MakeCounter as the handler factory, the link builds a FrameCounter with
// it, and that listener tallies into this array on the link's thread while the test polls it
// through WaitFor, hence the atomics. The array is global because the test never holds the
// listener itself. A first idle count is the sign that the set-up is over and the receive loop
// runs, so tests wait for it before they send or stop.
std::array<std::atomic<int>, kReceiverIdle + 1> counts{};

// Counts every valid frame per type through the after-every-frame slot.
class FrameCounter : public ReceiverMessageListener {
 public:
  explicit FrameCounter(ReceiverMessageRouter& router) {
    router.Register(kReceiverAny, this, ReceiverSlotOf(kReceiverAny));
    router.Register(kReceiverIdle, this, ReceiverSlotOf(kReceiverIdle));
  }
  // The header length depends on the sentence: a 'P' after the '$' marks a proprietary one,
  // matched on 10 characters, while a standard header such as $GPGGA has 6. The matched type is
  // the index into the counts.
  uint8_t OnAnyFrame(ReceiverMessageRouter&, const ReceiverFrame& frame) override {
    ++counts[MatchReceiverHeader(std::string_view(frame.data, frame.data[1] == 'P' ? 10 : 6))];
    return 0;
  }
  uint8_t OnIdle(ReceiverMessageRouter&, const ReceiverFrame&) override {
    ++counts[kReceiverIdle];
    return 0;
  }
};

// Has the form the handler factory needs; the caller owns the listener.
std::unique_ptr<ReceiverMessageListener> MakeCounter(ReceiverMessageRouter& router) {
  return std::make_unique<FrameCounter>(router);
}

class ReceiverLinkTest : public testing::PortRegistryTest {
 protected:
  void SetUp() override {
    PortRegistryTest::SetUp();
    // The counts outlive a test, and an idle count left from the one before would end the first
    // wait at once.
    for (auto& c : counts) c = 0;
    SetReceiverHandlerFactoryForTest(MakeCounter);
    SetReceiverCommanderTimesForTest({20, 300});
  }
  void TearDown() override {
    SetReceiverHandlerFactoryForTest(nullptr);
    SetReceiverCommanderTimesForTest({});
    PortRegistryTest::TearDown();
  }

  // Polls every 5 ms and decides by a last look at the counter, so a count that arrives right at
  // the deadline still passes.
  static bool WaitFor(const std::atomic<int>& counter, int atLeast, int ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (counter.load() < atLeast && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return counter.load() >= atLeast;
  }
};

TEST_F(ReceiverLinkTest, CountsTheFramesOfEachTypeAndStopsAtShutdown) {
  testing::PtyPair receiver;
  ASSERT_TRUE(receiver.Ok());
  WriteRegistry({{"GPS2:", "Drivers\\BuiltIn\\GPS", receiver.SlavePath()}});
  // Has to be there before the link starts, or the set-up's questions go unanswered.
  testing::ScriptedReceiver answers(receiver, {});  // the receiver's side of the set-up
  StartReceiverLink();
  ASSERT_TRUE(WaitFor(counts[kReceiverIdle], 1, 10000)) << "the receive loop runs";
  termios tio{};
  // Both ends of a pseudo-terminal share one set of line settings, so the master shows the speed
  // the link chose for its side.
  ASSERT_EQ(tcgetattr(receiver.Master(), &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), B57600);

  rf::EpochState state;
  std::string stream;
  for (int second = 0; second < 3; ++second) {
    stream += rf::Epoch(state);
    std::string bad = rf::Gga(state);
    // Flipping one bit, such as '0' to '1', changes the XOR checksum, so the sentence no longer
    // matches the one it carries.
    bad[12] ^= 1;
    // The cut sentence has no line end and runs straight into the next epoch, so the link must
    // find the new frame's start inside it.
    stream += bad + "garbage" + rf::Zda(state).substr(0, 12);  // damaged, garbage, truncated
    rf::Advance(state, 1.0);
  }
  ASSERT_TRUE(receiver.Send(stream));
  // The other counts are read right after this wait, so they rely on ZDA being counted last in its
  // epoch.
  ASSERT_TRUE(WaitFor(counts[kReceiverZda], 3, 10000));
  // Six GGA sentences were sent; three are counted because the damaged ones are dropped.
  EXPECT_EQ(counts[kReceiverGga], 3);
  EXPECT_EQ(counts[kReceiverRmc], 3);
  EXPECT_EQ(counts[kReceiverPos], 3);
  // One sentence per satellite and epoch, so the count follows the size of the emulated sky.
  EXPECT_EQ(counts[kReceiverMca], 3 * static_cast<int>(state.satellites.size()));
  EXPECT_EQ(counts[kReceiverPbn], 3);
  EXPECT_EQ(counts[kReceiverAny], 0) << "no unlisted frame reaches a handler";

  // Shutdown: the thread waits on a silent line and ends well before its
  // 5-second read time-out.
  Clock::time_point start = Clock::now();
  EXPECT_TRUE(StopReceiverLink());
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_FALSE(HasReceiverLinkThread());
}

TEST_F(ReceiverLinkTest, StoppedBeforeThePortOpenedEndsWith666) {
  WriteRegistry({});
  ReceiverLinkThread link;
  // The stop request must hold until Run looks at it: Run is called on this thread and would
  // otherwise not return.
  link.Stop();
  EXPECT_EQ(link.Run(), kLinkStoppedBeforeOpen);

  // Started without a receiver port it keeps retrying until stopped.
  StartReceiverLink();
  // Gives the thread time to get going, so that the stop meets the retries and not a thread that
  // has barely begun.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Clock::time_point start = Clock::now();
  EXPECT_TRUE(StopReceiverLink());
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(ReceiverLinkTest, StopAfterTheSetUpEndsNormally) {
  testing::PtyPair receiver;
  ASSERT_TRUE(receiver.Ok());
  WriteRegistry({{"GPS2:", "", receiver.SlavePath()}});
  testing::ScriptedReceiver answers(receiver, {});
  ReceiverLinkThread link;
  std::atomic<uint32_t> result{99};
  // Run is called on a thread of the test's own, because its return value is what is checked.
  std::thread thread([&] { result = link.Run(); });
  ASSERT_TRUE(WaitFor(counts[kReceiverIdle], 1, 10000));
  link.Stop();
  // Joined before the result is read and before the link, which the thread uses, goes out of
  // scope.
  thread.join();
  EXPECT_EQ(result.load(), kLinkEndedNormally);
}

}  // namespace
}  // namespace ostrel
