// The receiver port path from a pseudo-terminal, measured beside what the
// host can do with the same pty in the same run:
//  - BM_PtyBulkRead: a writer thread fills the pty with a receiver stream and
//    the reader takes it with poll and 64 KiB reads (the reference);
//  - BM_RouteFramesFromPty: the same stream through the program's own port
//    reader and frame reader, every frame read, checked and routed to a
//    counting handler (a lost frame fails the run). It reports bytes and
//    frames per second, the ratio to the 57600-baud line and to the bulk
//    read, and the system calls the reading thread made per byte;
//  - BM_EpochFixLatency: the receiver link's receive loop with the program's
//    decoders on a quiet line; an epoch is written after an irregular pause
//    and the time from its last byte to the end of the fix it completes is
//    the iteration's time (median and worst in the counters).
//
// System calls are counted by wrapping the C library's calls that a port
// reader makes (read, poll, ioctl, sleeps ...) on the measuring thread only.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/select.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/quick_run.h"
#include "comm/receiver/decode/receiver_message_handler.h"
#include "comm/receiver/messages/receiver_message_router.h"
#include "comm/receiver/messages/receiver_port_reader.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "comm/serial/serial_port.h"
#include "desktop/gnss/receiver_frames.h"
#include "frame/settings/settings_store.h"
#include "navigation/track/fix_pipeline.h"
#include "platform/storage/device_root.h"

// ---- system call counting on the measuring thread ----

namespace {

thread_local bool countCalls = false;
thread_local long countedCalls = 0;

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Count() {
  if (countCalls) ++countedCalls;
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t n) {
  static auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
  Count();
  return real(fd, buffer, n);
}

ssize_t write(int fd, const void* buffer, size_t n) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  Count();
  return real(fd, buffer, n);
}

int poll(struct pollfd* fds, nfds_t n, int timeout) {
  static auto real = Real<int (*)(struct pollfd*, nfds_t, int)>("poll");
  Count();
  return real(fds, n, timeout);
}

int ppoll(struct pollfd* fds, nfds_t n, const struct timespec* timeout, const sigset_t* mask) {
  static auto real = Real<int (*)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*)>("ppoll");
  Count();
  return real(fds, n, timeout, mask);
}

int select(int n, fd_set* r, fd_set* w, fd_set* e, struct timeval* timeout) {
  static auto real = Real<int (*)(int, fd_set*, fd_set*, fd_set*, struct timeval*)>("select");
  Count();
  return real(n, r, w, e, timeout);
}

int ioctl(int fd, unsigned long request, ...) {
  static auto real = Real<int (*)(int, unsigned long, void*)>("ioctl");
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  Count();
  return real(fd, request, argument);
}

int nanosleep(const struct timespec* request, struct timespec* left) {
  static auto real = Real<int (*)(const struct timespec*, struct timespec*)>("nanosleep");
  Count();
  return real(request, left);
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request, struct timespec* left) {
  static auto real = Real<int (*)(clockid_t, int, const struct timespec*, struct timespec*)>("clock_nanosleep");
  Count();
  return real(clock, flags, request, left);
}

int sched_yield() {
  static auto real = Real<int (*)()>("sched_yield");
  Count();
  return real();
}

}  // extern "C"

namespace {

namespace rf = ostrel::receiver_frames;
using Clock = std::chrono::steady_clock;

constexpr int kStreamEpochs = 200;
constexpr double kLineBytesPerSecond = 57600.0 / 10.0;  // 8N1: ten bits a byte

// A pseudo-terminal named "GPS2:" in a temporary device root's registry; the
// bench writes the receiver's side on the master.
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
    slave = ptsname(master);
    std::ofstream(root / "registry.txt") << "DRIVERS\\ACTIVE\\1\\NAME = GPS2:\nDRIVERS\\ACTIVE\\1\\HostPath = " << slave
                                         << "\n";
    saved = ostrel::storage::DeviceRoot();
    ostrel::storage::SetDeviceRoot(root);
  }
  ~BenchLine() {
    if (master >= 0) close(master);
    ostrel::storage::SetDeviceRoot(saved);
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }
  // The program's receiver port, opened the way the receiver link opens it.
  bool OpenPort(ostrel::SerialPort& port) const {
    port.Open("GPS2:");
    if (!port.IsOpen()) return false;
    port.SetBaud(57600);
    port.SetEventMask(ostrel::serial::kEventRxChar);
    return true;
  }
  std::filesystem::path root;
  std::filesystem::path saved;
  std::string slave;
  int master = -1;
};

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    done += static_cast<size_t>(n);
  }
}

std::string ReceiverStream(long& frames) {
  rf::EpochState epoch;
  std::string stream;
  frames = 0;
  for (int i = 0; i < kStreamEpochs; ++i) {
    stream += rf::Epoch(epoch);
    frames += 3 + static_cast<long>(epoch.satellites.size()) + 2;  // GGA RMC POS, MCA each, PBN ZDA
    rf::Advance(epoch, 1.0);
  }
  return stream;
}

double bulkBytesPerSecond = 0.0;

void BM_PtyBulkRead(benchmark::State& state) {
  BenchLine line;
  int fd = line.master < 0 ? -1 : open(line.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return state.SkipWithError("no pseudo-terminal");
  termios tio{};
  tcgetattr(fd, &tio);
  cfmakeraw(&tio);
  tcsetattr(fd, TCSANOW, &tio);
  long frames = 0;
  const std::string stream = ReceiverStream(frames);
  std::vector<char> buffer(64 * 1024);
  double seconds = 0.0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    std::thread writer([&] { WriteAll(line.master, stream); });
    size_t got = 0;
    while (got < stream.size()) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 3000) <= 0) break;
      ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n > 0) got += static_cast<size_t>(n);
    }
    writer.join();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (got != stream.size()) {
      close(fd);
      return state.SkipWithError("bytes were lost");
    }
  }
  close(fd);
  const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(stream.size());
  bulkBytesPerSecond = bytes / seconds;
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["x_line"] = bulkBytesPerSecond / kLineBytesPerSecond;
}
BENCHMARK(BM_PtyBulkRead)->Unit(benchmark::kMillisecond)->UseRealTime();

class FrameCounter : public ostrel::ReceiverMessageListener {
 public:
  uint8_t OnAnyFrame(ostrel::ReceiverMessageRouter&, const ostrel::ReceiverFrame&) override {
    ++frames;
    return 0;
  }
  long frames = 0;
};

void BM_RouteFramesFromPty(benchmark::State& state) {
  BenchLine line;
  ostrel::SerialPort port;
  if (line.master < 0 || !line.OpenPort(port)) return state.SkipWithError("no pseudo-terminal");
  long framesPerIteration = 0;
  const std::string stream = ReceiverStream(framesPerIteration);
  ostrel::ReceiverPortReader reader(&port);
  ostrel::ReceiverMessageRouter router(&reader);
  FrameCounter counter;
  router.Register(ostrel::kReceiverAny, &counter, ostrel::ReceiverSlotOf(ostrel::kReceiverAny));
  double seconds = 0.0;
  long calls = 0;
  for (auto _ : state) {
    counter.frames = 0;
    const Clock::time_point start = Clock::now();
    std::thread writer([&] { WriteAll(line.master, stream); });
    countedCalls = 0;
    countCalls = true;
    while (counter.frames < framesPerIteration) {
      const char* data = nullptr;
      size_t length = 0;
      int type = router.ReadFrame(&data, &length, ostrel::kReceiverFrameTimeoutMs);
      if (type == ostrel::kReceiverNone) break;
      auto validator = ostrel::ReceiverMessageTypeTable(type).validator;
      if (validator != nullptr && validator(data, length)) router.Dispatch(ostrel::kReceiverAny, {data, length});
    }
    countCalls = false;
    calls += countedCalls;
    writer.join();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (counter.frames != framesPerIteration) {
      port.Close();
      return state.SkipWithError("frames were lost");
    }
  }
  port.Close();
  const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(stream.size());
  const double rate = bytes / seconds;
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * framesPerIteration) / seconds);
  state.counters["x_line"] = rate / kLineBytesPerSecond;
  state.counters["syscalls_per_byte"] = static_cast<double>(calls) / bytes;
  if (bulkBytesPerSecond > 0.0) state.counters["x_bulk"] = rate / bulkBytesPerSecond;
}
BENCHMARK(BM_RouteFramesFromPty)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- epoch latency ----

// Notes when the frame that completes an epoch (the binary position) has
// been through every handler of its type: the fix is done by then.
class FixWatch : public ostrel::ReceiverMessageListener {
 public:
  uint8_t OnAnyFrame(ostrel::ReceiverMessageRouter&, const ostrel::ReceiverFrame& frame) override {
    if (frame.length >= 10 && ostrel::MatchReceiverHeader(std::string_view(frame.data, 10)) == ostrel::kReceiverPbn) {
      doneAt.store(Clock::now().time_since_epoch().count());
      done.fetch_add(1);
      done.notify_all();
    }
    return 0;
  }
  std::atomic<int64_t> doneAt{0};
  std::atomic<int> done{0};
};

std::string EpochBytes(const rf::EpochState& s) {
  std::string out = rf::Pos(s);
  const int count = static_cast<int>(s.satellites.size());
  for (int i = 0; i < count; ++i) out += rf::Mca(s.satellites[size_t(i)], count - 1 - i, i + 1, s.gpsSeconds);
  return out + rf::Pbn(s);
}

void BM_EpochFixLatency(benchmark::State& state) {
  BenchLine line;
  ostrel::SerialPort port;
  if (line.master < 0 || !line.OpenPort(port)) return state.SkipWithError("no pseudo-terminal");
  ostrel::ResetSettingsToFactory();
  ostrel::InitNavigationState(2);
  ostrel::ResetReceiverDecoders();
  rf::EpochState epoch;
  ostrel::SetReceiverTime(epoch.gpsWeek, epoch.gpsSeconds);
  ostrel::ReceiverPortReader reader(&port);
  ostrel::ReceiverMessageRouter router(&reader);
  ostrel::ReceiverMessageHandler handlers(&router);
  FixWatch watch;
  router.Register(ostrel::kReceiverAny, &watch, ostrel::ReceiverSlotOf(ostrel::kReceiverAny));
  std::thread receiving([&] { router.Run(); });
  std::vector<double> latencies;
  unsigned pause = 12345;
  for (auto _ : state) {
    // An irregular pause of 10..60 ms: the receive loop waits on a quiet line.
    pause = pause * 1103515245u + 12345u;
    std::this_thread::sleep_for(std::chrono::milliseconds(10 + (pause >> 16) % 51));
    rf::Advance(epoch, 1.0);
    const std::string bytes = EpochBytes(epoch);
    const int before = watch.done.load();
    WriteAll(line.master, bytes);
    const Clock::time_point lastByte = Clock::now();
    const Clock::time_point giveUp = lastByte + std::chrono::seconds(5);
    while (watch.done.load() == before && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (watch.done.load() == before) {
      state.SkipWithError("no fix");
      break;
    }
    const Clock::time_point fixed{Clock::duration(watch.doneAt.load())};
    const double seconds = std::max(0.0, std::chrono::duration<double>(fixed - lastByte).count());
    latencies.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  router.Stop();
  port.SetEventMask(0);
  receiving.join();
  port.Close();
  if (!latencies.empty()) {
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2] * 1e3;
    state.counters["max_ms"] = latencies.back() * 1e3;
  }
}
BENCHMARK(BM_EpochFixLatency)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(ostrel::bench::Iterations(40));

}  // namespace

BENCHMARK_MAIN();
