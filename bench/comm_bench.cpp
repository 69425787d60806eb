// Receiver frames read, checked and routed per second from a pseudo-terminal
// that a writer thread fills as fast as the line takes bytes. Every frame
// sent must reach the counting handler; a lost frame fails the run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "comm/receiver/receiver_message_router.h"
#include "comm/receiver/receiver_port_reader.h"
#include "comm/serial/serial_port.h"
#include "platform/storage/device_root.h"
#include "tests/support/receiver_frames.h"

namespace {

namespace rf = ostrel::testing::receiver_frames;

constexpr int kEpochsPerIteration = 20;

class FrameCounter : public ostrel::ReceiverMessageListener {
 public:
  uint8_t OnAnyFrame(ostrel::ReceiverMessageRouter&, const ostrel::ReceiverFrame&) override {
    ++frames;
    return 0;
  }
  long frames = 0;
};

// A pseudo-terminal named "GPS2:" in a temporary device root's registry.
struct BenchLine {
  BenchLine() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    root = pattern;
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    termios tio{};
    tcgetattr(master, &tio);
    cfmakeraw(&tio);
    tcsetattr(master, TCSANOW, &tio);
    std::ofstream(root / "registry.txt") << "DRIVERS\\ACTIVE\\1\\NAME = GPS2:\nDRIVERS\\ACTIVE\\1\\HostPath = "
                                         << ptsname(master) << "\n";
    ostrel::storage::SetDeviceRoot(root);
    port.Open("GPS2:");
    port.SetBaud(57600);
    port.SetEventMask(ostrel::serial::kEventRxChar);
  }
  ~BenchLine() {
    port.Close();
    if (master >= 0) close(master);
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path root;
  int master = -1;
  ostrel::SerialPort port;
};

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void BM_RouteFramesFromPty(benchmark::State& state) {
  BenchLine line;
  if (!line.port.IsOpen()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  rf::EpochState epoch;
  std::string stream;
  for (int i = 0; i < kEpochsPerIteration; ++i) {
    stream += rf::Epoch(epoch);
    rf::Advance(epoch, 1.0);
  }
  const long framesPerIteration =
      kEpochsPerIteration * (3 + static_cast<long>(epoch.satellites.size()) + 2);  // GGA RMC POS, MCA each, PBN ZDA
  ostrel::ReceiverPortReader reader(&line.port);
  ostrel::ReceiverMessageRouter router(&reader);
  FrameCounter counter;
  router.Register(ostrel::kReceiverAny, &counter, ostrel::ReceiverSlotOf(ostrel::kReceiverAny));
  long total = 0;
  for (auto _ : state) {
    counter.frames = 0;
    std::thread writer([&] { WriteAll(line.master, stream); });
    while (counter.frames < framesPerIteration) {
      const char* data = nullptr;
      size_t length = 0;
      int type = router.ReadFrame(&data, &length, ostrel::kReceiverFrameTimeoutMs);
      if (type == ostrel::kReceiverNone) break;
      auto validator = ostrel::ReceiverMessageTypeTable(type).validator;
      if (validator != nullptr && validator(data, length)) router.Dispatch(ostrel::kReceiverAny, {data, length});
    }
    writer.join();
    if (counter.frames != framesPerIteration) {
      state.SkipWithError("frames were lost");
      break;
    }
    total += counter.frames;
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_RouteFramesFromPty)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
