// The receiver link over a line that fails under it. Each kind of failure
// closes the port (no descriptor of the process names the line any more),
// takes the fix away, and sends the link back to opening "GPS2:", which the
// registry then maps to another pseudo-terminal: the link finds it there,
// sets the receiver on it up anew and reads its frames. A set-up that fails
// on a line that works still ends the link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "comm/receiver/link/receiver_link_thread.h"
#include "comm/receiver/setup/receiver_commander.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "desktop/gnss/receiver_frames.h"
#include "frame/base/status_flags.h"
#include "tests/comm/port_registry_fixture.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scripted_receiver.h"

namespace ostrel {
namespace {

namespace rf = receiver_frames;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLimitMs = 20000;

bool WaitUntil(const std::function<bool()>& done, int ms = kLimitMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!done() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

// The frames the receive loop dispatched, and a gate that holds the link
// thread inside the handler of the next frame until the test lets it go.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool holdNext = false;
  bool holding = false;
};
Gate gate;
std::atomic<int> framesSeen{0};

class GatedCounter : public ReceiverMessageListener {
 public:
  explicit GatedCounter(ReceiverMessageRouter& router) { router.Register(kReceiverAny, this, ReceiverSlotOf(kReceiverAny)); }
  uint8_t OnAnyFrame(ReceiverMessageRouter&, const ReceiverFrame&) override {
    ++framesSeen;
    std::unique_lock lock(gate.mutex);
    if (!gate.holdNext) return 0;
    gate.holdNext = false;
    gate.holding = true;
    gate.changed.notify_all();
    gate.changed.wait(lock, [] { return !gate.holding; });
    return 0;
  }
};

std::unique_ptr<ReceiverMessageListener> MakeGatedCounter(ReceiverMessageRouter& router) {
  return std::make_unique<GatedCounter>(router);
}

// How many descriptors of this process name the path (a pty whose other side
// closed is named "<path> (deleted)").
int DescriptorsNaming(const std::string& path) {
  int count = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
    std::error_code linkError;
    const std::string target = fs::read_symlink(entry.path(), linkError).string();
    // The path itself, or it with the " (deleted)" mark: not a longer
    // name it begins ("/dev/pts/1" is not "/dev/pts/12", the next line's).
    if (!linkError && (target == path || target.rfind(path + " (", 0) == 0)) ++count;
  }
  return count;
}

// The descriptor through which the process has the path open; -1 when none.
int DescriptorOf(const std::string& path) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
    std::error_code linkError;
    if (fs::read_symlink(entry.path(), linkError).string() == path && !linkError)
      return std::stoi(entry.path().filename().string());
  }
  return -1;
}

enum class Failure {
  kOtherSideGoneWhileWaiting,  // the hang-up wakes the wait for bytes
  kOtherSideGoneBetweenReads,  // the next read finds the end of the line
  kReadError,                  // the next read fails
  kGoneDuringSetUp,            // the receiver goes while the set-up asks it
};

class ReceiverLinkRunTest : public testing::PortRegistryTest {
 protected:
  void SetUp() override {
    PortRegistryTest::SetUp();
    framesSeen = 0;
    gate.holdNext = false;
    gate.holding = false;
    SetReceiverHandlerFactoryForTest(MakeGatedCounter);
    SetReceiverCommanderTimesForTest({20, 300});
  }
  void TearDown() override {
    Release();
    link_.Stop();
    if (thread_.joinable()) thread_.join();
    SetReceiverHandlerFactoryForTest(nullptr);
    SetReceiverCommanderTimesForTest({});
    PortRegistryTest::TearDown();
  }

  void StartLink() {
    thread_ = std::thread([this] { result_ = link_.Run(); });
  }
  // Holds the link thread in the handler of the next frame the line brings.
  bool HoldAtNextFrame(testing::PtyPair& line) {
    {
      std::lock_guard lock(gate.mutex);
      gate.holdNext = true;
    }
    line.Send(rf::Gga(rf::EpochState{}));
    std::unique_lock lock(gate.mutex);
    return gate.changed.wait_for(lock, std::chrono::milliseconds(kLimitMs), [] { return gate.holding; });
  }
  void Release() {
    std::lock_guard lock(gate.mutex);
    gate.holding = false;
    gate.holdNext = false;
    gate.changed.notify_all();
  }

  ReceiverLinkThread link_;
  std::atomic<uint32_t> result_{99};
  std::thread thread_;
};

class ReceiverLinkFailureTest : public ReceiverLinkRunTest, public ::testing::WithParamInterface<Failure> {};

bool SetUpDone(const testing::ScriptedReceiver& receiver) {
  const std::vector<std::string> understood = receiver.Understood();
  return !understood.empty() && understood.back() == "$PKVRS,NME,ION,A,ON";
}

TEST_P(ReceiverLinkFailureTest, ClosesTheFailedLineAndSetsUpTheReceiverItFindsNext) {
  const Failure failure = GetParam();
  testing::PtyPair first;
  ASSERT_TRUE(first.Ok());
  const std::string firstPath = first.SlavePath();
  WriteRegistry({{"GPS2:", "", firstPath}});
  testing::ScriptedReceiverOptions options;
  if (failure == Failure::kGoneDuringSetUp) options.unansweredPortQueries = 1000000;
  testing::ScriptedReceiver firstReceiver(first, options);
  StartLink();
  if (failure == Failure::kGoneDuringSetUp) {
    ASSERT_TRUE(WaitUntil([&] { return !firstReceiver.Heard().empty(); })) << "the set-up asks the receiver";
  } else {
    ASSERT_TRUE(WaitUntil([&] { return SetUpDone(firstReceiver); }));
    ASSERT_TRUE(WaitUntil([&] {
      first.Send(rf::Gga(rf::EpochState{}));
      return framesSeen.load() > 0;
    })) << "the receive loop runs";
  }
  StatusFlags().fetch_or(kStatusReceiverFix);
  ASSERT_EQ(DescriptorsNaming(firstPath), 1) << "the link holds the line";

  // The next receiver the registry names, on a line of its own.
  testing::PtyPair second;
  ASSERT_TRUE(second.Ok());
  testing::ScriptedReceiver secondReceiver(second, {});
  WriteRegistry({{"GPS2:", "", second.SlavePath()}});

  const fs::path directory = root_.Path();
  switch (failure) {
    case Failure::kOtherSideGoneWhileWaiting:
    case Failure::kGoneDuringSetUp:
      firstReceiver.Stop();
      first.CloseMaster();
      break;
    case Failure::kOtherSideGoneBetweenReads:
      ASSERT_TRUE(HoldAtNextFrame(first));
      firstReceiver.Stop();
      first.CloseMaster();
      Release();
      break;
    case Failure::kReadError: {
      ASSERT_TRUE(HoldAtNextFrame(first));
      // The line's descriptor now reads a folder: every read fails.
      const int line = DescriptorOf(firstPath);
      const int folder = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(line, 0);
      ASSERT_GE(folder, 0);
      ASSERT_EQ(dup2(folder, line), line);
      close(folder);
      Release();
      break;
    }
  }

  EXPECT_TRUE(WaitUntil([&] {
    return DescriptorsNaming(firstPath) == 0 && DescriptorsNaming(directory.string()) == 0;
  })) << "the failed line is closed";
  EXPECT_TRUE(WaitUntil([] { return (StatusFlags().load() & kStatusReceiverFix) == 0; })) << "no fix without a receiver";
  ASSERT_TRUE(WaitUntil([&] { return SetUpDone(secondReceiver); })) << "the next receiver is set up";
  const int before = framesSeen.load();
  EXPECT_TRUE(WaitUntil([&] {
    second.Send(rf::Gga(rf::EpochState{}));
    return framesSeen.load() > before;
  })) << "its frames are read";
  EXPECT_EQ(DescriptorsNaming(second.SlavePath()), 1);

  link_.Stop();
  thread_.join();
  EXPECT_EQ(result_.load(), kLinkEndedNormally);
  EXPECT_EQ(secondReceiver.Understood().back(), "$PKVRS,NME,ALL,A,OFF") << "its messages turned off at the end";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReceiverLinkFailureTest,
                         ::testing::Values(Failure::kOtherSideGoneWhileWaiting, Failure::kOtherSideGoneBetweenReads,
                                           Failure::kReadError, Failure::kGoneDuringSetUp),
                         [](const ::testing::TestParamInfo<Failure>& info) {
                           switch (info.param) {
                             case Failure::kOtherSideGoneWhileWaiting: return "OtherSideGoneWhileWaiting";
                             case Failure::kOtherSideGoneBetweenReads: return "OtherSideGoneBetweenReads";
                             case Failure::kReadError: return "ReadError";
                             case Failure::kGoneDuringSetUp: return "GoneDuringSetUp";
                           }
                           return "Unknown";
                         });

// A receiver that never answers on a line that works: the set-up fails and
// the link ends, as it always did; the line is not taken for a failed one.
TEST_F(ReceiverLinkRunTest, ASetUpThatFailsOnAWorkingLineEndsTheLink) {
  SetReceiverCommanderTimesForTest({5, 30});
  testing::PtyPair line;
  ASSERT_TRUE(line.Ok());
  WriteRegistry({{"GPS2:", "", line.SlavePath()}});
  testing::ScriptedReceiver silent(line, {.unansweredPortQueries = 1000000});
  StartLink();
  thread_.join();
  EXPECT_EQ(result_.load(), kLinkSetupFailed);
  EXPECT_EQ(DescriptorsNaming(line.SlavePath()), 0);
}

}  // namespace
}  // namespace ostrel
