// XMODEM throughput over a pseudo-terminal against lrzsz: a 1 MiB file sent
// to `rx -c` (download, 1024-byte blocks, CRC) and received from `sx -k`
// (upload). Reports wall time (real time), bytes per second, and the CPU
// seconds our whole process spent per transfer (all threads: the transfer
// and the port's reader thread). The pty passes bytes at memory speed, so
// this measures our per-block overhead, not a line's baud rate. A transfer
// that fails or delivers different bytes fails the run.
//
// BM_XmodemDownloadAgainstLrzsz puts the download beside lrzsz's own pair in
// the same run: each iteration sends the file with `sx -k` to `rx -c`, the
// two on two pseudo-terminals joined by a relay thread, then with our sender
// to `rx -c` through the same kind of relay; the iteration's time is ours,
// the counters give both medians and the ratio. rx empties its input right
// after each ACK, so a block that reaches it before that is lost and costs
// rx's 5 s time-out: the faster a sender answers, the more it meets this,
// and the direct download above shows it most. rx also empties its line as
// it ends, which may drop its ACK of EOT: sx then waits for it (a pair not
// done 10 s after rx counts as failed and is tried again), our sender ends
// after two unanswered EOTs. So the counters also give the time until rx
// ended with the whole file (delivered_ms, lrzsz_delivered_ms and their
// ratio), the same moment for both senders. Under load lrzsz's own pair may
// not finish in any of its tries (sx keeps waiting for the dropped ACK):
// that is lrzsz's race, counted in lrzsz_failed, and never fails the run;
// our sender not finishing, or any try delivering different bytes, does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/quick_run.h"
#include "comm/serial/serial_port_hub.h"
#include "comm/xmodem/xmodem.h"
#include "frame/storage/storage_paths.h"
#include "platform/storage/device_root.h"
#include "tests/support/pty_pair.h"
#include "tests/support/test_root.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
// The short run sends 64 KB.
const size_t kFileBytes = ostrel::bench::QuickRun() ? size_t{1} << 16 : size_t{1} << 20;

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + (i >> 9)) & 0xFF);
  return s;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The device root with "COM1:" on a pty; lrzsz runs on its far end.
struct Line {
  Line() {
    std::ofstream(root.Path() / "registry.txt") << "DRIVERS\\ACTIVE\\1\\NAME = COM1:\n"
                                                << "DRIVERS\\ACTIVE\\1\\HostPath = " << pty.SlavePath() << "\n";
    saved = ostrel::storage::DeviceRoot();
    ostrel::storage::SetDeviceRoot(root.Path());
    ostrel::DiscoverSerialPorts();
    ostrel::SerialPortHub::OpenAll();
    ostrel::SerialPortHub::SetActivePort(0);
    fs::create_directories(work());
  }
  ~Line() {
    ostrel::SerialPortHub::CloseAll();
    ostrel::storage::SetDeviceRoot(saved);
  }
  fs::path work() const { return root.Path() / "pc"; }
  bool Ok() const { return pty.Ok() && ostrel::SerialPortHub::IsPortOpen(0); }

  // Starts an lrzsz program on the far end; its pid or -1.
  pid_t Spawn(std::vector<std::string> args) { return SpawnOn(pty.Master(), std::move(args)); }

  // Starts an lrzsz program on the line fd, working in work().
  pid_t SpawnOn(int fd, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 0);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, work().c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  ostrel::testing::TestRoot root;
  ostrel::testing::PtyPair pty;
  fs::path saved;
};

bool Finished(pid_t pid) {
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Watches a program from another thread: when it ended, and how. A program
// still running at the deadline is killed (counted as failed).
class ExitWatch {
 public:
  using Clock = std::chrono::steady_clock;
  ExitWatch(pid_t pid, Clock::time_point deadline)
      : deadline_(deadline.time_since_epoch().count()), thread_([this, pid] { Run(pid); }) {}
  ~ExitWatch() { Wait(); }
  // Moves the deadline nearer (never further).
  void Limit(Clock::time_point deadline) {
    int64_t at = deadline.time_since_epoch().count();
    int64_t now = deadline_.load();
    while (at < now && !deadline_.compare_exchange_weak(now, at)) {
    }
  }
  // Waits for the end; whether the program ended well.
  bool Wait() {
    if (thread_.joinable()) thread_.join();
    return ok_;
  }
  Clock::time_point EndedAt() const { return endedAt_; }

 private:
  void Run(pid_t pid) {
    endedAt_ = Clock::now();
    if (pid <= 0) return;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now().time_since_epoch().count() >= deadline_.load()) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        endedAt_ = Clock::now();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    endedAt_ = Clock::now();
    ok_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::atomic<int64_t> deadline_;
  Clock::time_point endedAt_{};
  bool ok_ = false;
  std::thread thread_;
};

void Report(benchmark::State& state, double cpu) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
  state.counters["cpu_s_per_transfer"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
}

void BM_XmodemDownloadToRx(benchmark::State& state) {
  Line line;
  if (!line.Ok()) return state.SkipWithError("no pseudo-terminal");
  const std::string data = Pattern(kFileBytes);
  line.root.WriteFile("DaVadero/OUT.BIN", data);
  double cpu = 0.0;
  for (auto _ : state) {
    fs::remove(line.work() / "out.bin");
    pid_t rx = line.Spawn({"/usr/bin/rx", "-q", "-c", "out.bin"});
    const double before = ProcessCpuSeconds();
    const int result = ostrel::XmodemSendFile("OUT.BIN", ostrel::kStorageRootInternal);
    cpu += ProcessCpuSeconds() - before;
    if (!Finished(rx) || result != ostrel::kXmodemOk || ReadAll(line.work() / "out.bin").compare(0, kFileBytes, data) != 0) {
      return state.SkipWithError("download failed");
    }
  }
  Report(state, cpu);
}

void BM_XmodemUploadFromSx(benchmark::State& state) {
  Line line;
  if (!line.Ok()) return state.SkipWithError("no pseudo-terminal");
  const std::string data = Pattern(kFileBytes);
  std::ofstream(line.work() / "in.bin", std::ios::binary) << data;
  double cpu = 0.0;
  for (auto _ : state) {
    pid_t sx = line.Spawn({"/usr/bin/sx", "-q", "-k", "in.bin"});
    const double before = ProcessCpuSeconds();
    const int result = ostrel::XmodemReceiveFile("IN.BIN", ostrel::kStorageRootInternal);
    cpu += ProcessCpuSeconds() - before;
    if (!Finished(sx) || result != ostrel::kXmodemOk ||
        line.root.ReadFile("DaVadero/IN.BIN").compare(0, kFileBytes, data) != 0) {
      return state.SkipWithError("upload failed");
    }
  }
  Report(state, cpu);
}

// Joins the far ends of two pseudo-terminals: whatever one side's program
// writes, the other's reads.
class Relay {
 public:
  // Between two pseudo-terminal slaves, opened here.
  Relay(const std::string& a, const std::string& b) : Relay(OpenRaw(a), true, b) {}
  // Between a descriptor that stays the caller's and a slave opened here.
  Relay(int a, const std::string& b) : Relay(a, false, b) {}
  ~Relay() {
    uint64_t one = 1;
    if (stop_ >= 0 && write(stop_, &one, sizeof one) < 0) {
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : {ownsA_ ? a_ : -1, b_, stop_}) {
      if (fd >= 0) close(fd);
    }
  }
  bool Ok() const { return a_ >= 0 && b_ >= 0 && stop_ >= 0; }

 private:
  static int OpenRaw(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (fd >= 0 && tcgetattr(fd, &tio) == 0) {
      cfmakeraw(&tio);
      tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
  }
  static void Pass(int from, int to) {
    char buffer[4096];
    ssize_t n = read(from, buffer, sizeof buffer);
    for (ssize_t done = 0; n > 0 && done < n;) {
      ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
      if (w <= 0) return;
      done += w;
    }
  }
  void Run() {
    for (;;) {
      pollfd p[3] = {{a_, POLLIN, 0}, {b_, POLLIN, 0}, {stop_, POLLIN, 0}};
      if (poll(p, 3, -1) < 0) return;
      if (p[2].revents) return;
      if (p[0].revents & POLLIN) Pass(a_, b_);
      if (p[1].revents & POLLIN) Pass(b_, a_);
    }
  }
  Relay(int a, bool ownsA, const std::string& b)
      : a_(a), ownsA_(ownsA), b_(OpenRaw(b)), stop_(eventfd(0, EFD_CLOEXEC)) {
    if (Ok()) thread_ = std::thread([this] { Run(); });
  }

  int a_;
  bool ownsA_;
  int b_;
  int stop_;
  std::thread thread_;
};

double MedianMs(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2] * 1e3;
}

// One timed transfer: seconds until rx ended with the whole file
// (delivered) and until both ends were done (finished); negative when it
// did not happen.
struct Timing {
  double delivered = -1.0;
  double finished = -1.0;
  bool corrupt = false;  // rx ended well with bytes that differ
};

// Whether rx's file holds the sent bytes; a file rx never wrote is not
// corrupt, only missing.
bool Differs(const fs::path& received, const std::string& data) {
  return fs::exists(received) && ReadAll(received).compare(0, data.size(), data) != 0;
}

double Since(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

// How long the sender may go on once rx has ended.
constexpr auto kSenderGrace = std::chrono::seconds(10);

// lrzsz's own pair through a relay: `sx -k` to `rx -c`, each on its own
// fresh pseudo-terminal.
Timing LrzszPair(Line& line, const std::string& data) {
  using Clock = std::chrono::steady_clock;
  ostrel::testing::PtyPair senderLine;
  ostrel::testing::PtyPair receiverLine;
  if (!senderLine.Ok() || !receiverLine.Ok()) return {};
  Relay relay(senderLine.SlavePath(), receiverLine.SlavePath());
  if (!relay.Ok()) return {};
  fs::remove(line.work() / "pair.bin");
  const Clock::time_point start = Clock::now();
  const Clock::time_point giveUp = start + std::chrono::seconds(120);
  ExitWatch rx(line.SpawnOn(receiverLine.Master(), {"/usr/bin/rx", "-q", "-c", "pair.bin"}), giveUp);
  ExitWatch sx(line.SpawnOn(senderLine.Master(), {"/usr/bin/sx", "-q", "-k", "in.bin"}), giveUp);
  const bool received = rx.Wait();
  sx.Limit(received ? rx.EndedAt() + kSenderGrace : Clock::now());
  const bool sent = sx.Wait();
  Timing t;
  t.corrupt = received && Differs(line.work() / "pair.bin", data);
  if (!received || t.corrupt) return t;
  t.delivered = Since(start, rx.EndedAt());
  if (sent) t.finished = Since(start, std::max(rx.EndedAt(), sx.EndedAt()));
  return t;
}

// Our sender to `rx -c` through the same kind of relay as the lrzsz pair:
// the hub port's far end joined to a fresh pseudo-terminal that rx reads.
Timing OursThroughRelay(Line& line, const std::string& data) {
  using Clock = std::chrono::steady_clock;
  ostrel::testing::PtyPair receiverLine;
  if (!receiverLine.Ok()) return {};
  Relay relay(line.pty.Master(), receiverLine.SlavePath());
  if (!relay.Ok()) return {};
  fs::remove(line.work() / "out.bin");
  const Clock::time_point start = Clock::now();
  ExitWatch rx(line.SpawnOn(receiverLine.Master(), {"/usr/bin/rx", "-q", "-c", "out.bin"}),
               start + std::chrono::seconds(120));
  const int result = ostrel::XmodemSendFile("OUT.BIN", ostrel::kStorageRootInternal);
  const Clock::time_point sent = Clock::now();
  rx.Limit(sent + std::chrono::seconds(30));
  const bool received = rx.Wait();
  Timing t;
  t.corrupt = received && Differs(line.work() / "out.bin", data);
  if (!received || t.corrupt) return t;
  t.delivered = Since(start, rx.EndedAt());
  if (result == ostrel::kXmodemOk) t.finished = Since(start, std::max(rx.EndedAt(), sent));
  return t;
}

// A transfer that does not finish (rx gives up after too many lost blocks
// under load, on either side, or sx waits for a dropped ACK) is counted and
// tried again, up to three times; the delivered time is taken from the
// first try in which rx got the whole file.
void BM_XmodemDownloadAgainstLrzsz(benchmark::State& state) {
  Line line;
  if (!line.Ok()) return state.SkipWithError("no pseudo-terminal");
  const std::string data = Pattern(kFileBytes);
  line.root.WriteFile("DaVadero/OUT.BIN", data);
  std::ofstream(line.work() / "in.bin", std::ios::binary) << data;
  std::vector<double> ours;
  std::vector<double> theirs;
  std::vector<double> oursDelivered;
  std::vector<double> theirsDelivered;
  int oursFailed = 0;
  int theirsFailed = 0;
  bool corrupt = false;
  auto timed = [&line, &data, &corrupt](Timing (*transfer)(Line&, const std::string&), int& failures,
                                        std::vector<double>& delivered) {
    bool noted = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const Timing t = transfer(line, data);
      corrupt = corrupt || t.corrupt;
      if (!noted && t.delivered >= 0.0) {
        delivered.push_back(t.delivered);
        noted = true;
      }
      if (t.finished >= 0.0) return t.finished;
      ++failures;
    }
    return -1.0;
  };
  for (auto _ : state) {
    const double pair = timed(LrzszPair, theirsFailed, theirsDelivered);
    if (pair >= 0.0) theirs.push_back(pair);
    ours.push_back(timed(OursThroughRelay, oursFailed, oursDelivered));
    if (corrupt) return state.SkipWithError("rx received different bytes");
    if (ours.back() < 0.0) return state.SkipWithError("our download keeps failing");
    state.SetIterationTime(ours.back());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
  state.counters["median_ms"] = MedianMs(ours);
  state.counters["delivered_ms"] = MedianMs(oursDelivered);
  // The pair's figures only where it got that far.
  if (!theirs.empty()) {
    state.counters["lrzsz_ms"] = MedianMs(theirs);
    state.counters["x_lrzsz"] = MedianMs(ours) / MedianMs(theirs);
  }
  if (!theirsDelivered.empty()) {
    state.counters["lrzsz_delivered_ms"] = MedianMs(theirsDelivered);
    state.counters["x_lrzsz_delivered"] = MedianMs(oursDelivered) / MedianMs(theirsDelivered);
  }
  state.counters["failed"] = oursFailed;
  state.counters["lrzsz_failed"] = theirsFailed;
}

BENCHMARK(BM_XmodemDownloadToRx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(ostrel::bench::Iterations(3));
BENCHMARK(BM_XmodemUploadFromSx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(ostrel::bench::Iterations(3));
BENCHMARK(BM_XmodemDownloadAgainstLrzsz)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(ostrel::bench::Iterations(9));

}  // namespace

BENCHMARK_MAIN();
