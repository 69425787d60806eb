// The handheld's GNSS receiver played by a real one: gpsd's reports turned
// into the receiver's messages on a pseudo-terminal.
//
//   receiver_bridge [--root DIR] [--gpsd HOST:PORT | --device PATH] [--baud RATE]
//
// Reads gpsd through its own client library (libgps), at localhost:2947 by
// default or the host and port given; with --device it starts a gpsd of its
// own on that serial device or file ("gpsd -N -n" on a free local port),
// which it ends when it ends. Like the receiver emulator it prints the name
// its pty is opened by, answers the handheld's set-up and baud changes
// (starting at 9600 baud, or --baud), and with --root maps "GPS2:" of
// DIR/registry.txt to its pty and puts back what stands for it when it ends
// (SIGINT, SIGTERM, SIGHUP). Each TPV report goes out as one epoch of the
// receiver (desktop/gnss/gpsd_report_frames.h says what is carried and what
// is not), with the satellites of the last SKY report and the measurements
// of the last RAW report.
//
// gpsd has no almanac to give: the almanac request is acknowledged and the
// handheld keeps its own (said once on standard error). A gpsd that is not
// there, that closes the connection or restarts is said on standard error
// and tried again every second; meanwhile the receiver sends nothing.
#include <gps.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/gnss/gpsd_report_frames.h"
#include "desktop/gnss/receiver_line.h"
#include "desktop/gnss/receiver_port_mapping.h"
#include "frame/time/utc_time.h"
#include "tests/support/local_port.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using ostrel::desktop::Ending;
using ostrel::desktop::GpsdReport;
using ostrel::desktop::ReceiverLine;

constexpr char kTool[] = "receiver_bridge";
constexpr auto kRetry = std::chrono::seconds(1);
constexpr auto kListenSlice = std::chrono::milliseconds(20);
// How long a private gpsd may take to listen.
constexpr auto kPrivateGpsdStart = std::chrono::seconds(30);

struct Options {
  std::string root;
  std::string host = "localhost";
  std::string port = "2947";
  std::string device;
  int baudCode = 5;  // 9600
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--root") {
      o.root = value;
    } else if (key == "--gpsd") {
      const size_t colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) return false;
      o.host = value.substr(0, colon);
      o.port = value.substr(colon + 1);
    } else if (key == "--device") {
      o.device = value;
    } else if (key == "--baud") {
      o.baudCode = ReceiverLine::BaudCode(static_cast<uint32_t>(std::atol(value.c_str())));
    } else {
      return false;
    }
  }
  return (argc % 2) == 1 && o.baudCode >= 0;
}

// A gpsd of the bridge's own on a device, ended with the bridge.
class PrivateGpsd {
 public:
  ~PrivateGpsd() { End(); }
  // Ends gpsd and waits for it; the bridge does so before it ends itself
  // by the signal it was given, which runs no destructor.
  void End() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  bool Start(const std::string& device, const std::string& port) {
    std::vector<std::string> args = {"gpsd", "-N", "-n", "-S", port, device};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return posix_spawnp(&pid_, "gpsd", nullptr, nullptr, argv.data(), environ) == 0;
  }
  bool Running() {
    int status = 0;
    return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
  }

 private:
  pid_t pid_ = -1;
};

double Seconds(const timespec_t& t) { return double(t.tv_sec) + double(t.tv_nsec) * 1e-9; }

// The bridge between one gpsd and the receiver's line.
class Bridge {
 public:
  Bridge(const Options& o, ReceiverLine& line) : o_(o), line_(line) {}

  void Run() {
    Clock::time_point nextTry = Clock::now();
    while (!Ending()) {
      line_.Listen(Clock::now() + kListenSlice);
      if (!connected_) {
        if (Clock::now() >= nextTry) {
          Connect();
          nextTry = Clock::now() + kRetry;
        }
        continue;
      }
      while (connected_ && !Ending() && gps_waiting(&data_, 0)) Read();
    }
    if (connected_) gps_close(&data_);
  }

  // Connects once; true when gpsd answered.
  bool Connect() {
    errno = 0;
    if (gps_open(o_.host.c_str(), o_.port.c_str(), &data_) != 0) {
      if (!saidAbsent_) {
        std::fprintf(stderr, "%s: no gpsd at %s:%s (%s); trying again every second\n", kTool, o_.host.c_str(),
                     o_.port.c_str(), gps_errstr(errno));
        saidAbsent_ = true;
      }
      return false;
    }
    gps_stream(&data_, WATCH_ENABLE | WATCH_JSON, nullptr);
    connected_ = true;
    saidAbsent_ = false;
    std::fprintf(stderr, "%s: reading gpsd at %s:%s\n", kTool, o_.host.c_str(), o_.port.c_str());
    return true;
  }

 private:
  void Read() {
    if (gps_read(&data_, nullptr, 0) < 0) {
      std::fprintf(stderr, "%s: gpsd at %s:%s closed the connection; trying again every second\n", kTool,
                   o_.host.c_str(), o_.port.c_str());
      gps_close(&data_);
      connected_ = false;
      report_ = GpsdReport{};
      return;
    }
    // Each read is one report: SKY, RAW, or a TPV (the only other with a
    // mode and a time).
    if (data_.set & SATELLITE_SET) {
      TakeSky();
    } else if (data_.set & RAW_SET) {
      TakeRaw();
    } else if ((data_.set & MODE_SET) && (data_.set & TIME_SET)) {
      SendEpoch();
    }
  }

  void TakeSky() {
    report_.sky.clear();
    const int n = std::min(std::max(data_.satellites_visible, 0), MAXCHANNELS);
    for (int i = 0; i < n; ++i) {
      const satellite_t& s = data_.skyview[i];
      report_.sky.push_back({s.PRN, s.elevation, s.azimuth, s.ss, s.used});
    }
    report_.pdop = data_.dop.pdop;
    report_.hdop = data_.dop.hdop;
    report_.vdop = data_.dop.vdop;
  }

  void TakeRaw() {
    report_.raw.clear();
    for (const auto& m : data_.raw.meas) {
      // GPS (1..32) and SBAS (120..158) satellites keep their numbers here;
      // the others have none in the receiver's protocol.
      if (m.svid != 0 && (m.gnssid == 0 || m.gnssid == 1))
        report_.raw.push_back({m.svid, m.pseudorange, m.carrierphase, m.doppler});
    }
  }

  void SendEpoch() {
    const gps_fix_t& f = data_.fix;
    report_.mode = f.mode;
    report_.differential = f.status == STATUS_DGPS_FIX;
    report_.utcSeconds = Seconds(f.time);
    report_.leapSeconds = data_.leap_seconds;
    report_.latitudeDeg = f.latitude;
    report_.longitudeDeg = f.longitude;
    report_.heightM = f.altHAE;
    report_.speedMps = f.speed;
    report_.courseDeg = f.track;
    const int defaultLeap = static_cast<int>(-ostrel::GetUtcMinusGpsSeconds());
    std::string out;
    for (const ostrel::desktop::ReceiverMessage& m : ostrel::desktop::ReceiverMessagesOf(report_, defaultLeap)) {
      if (line_.On(m.name.c_str())) out += m.frame;
    }
    if (!out.empty()) line_.Send(out);
  }

  const Options& o_;
  ReceiverLine& line_;
  gps_data_t data_{};
  GpsdReport report_;
  bool connected_ = false;
  bool saidAbsent_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: receiver_bridge [--root DIR] [--gpsd HOST:PORT | --device PATH] [--baud RATE]\n");
    return 2;
  }
  // A closed gpsd connection must not end the bridge.
  signal(SIGPIPE, SIG_IGN);
  ostrel::desktop::CatchEndSignals();
  PrivateGpsd privateGpsd;
  if (!options.device.empty()) {
    options.host = "127.0.0.1";
    options.port = ostrel::testing::FreeLocalPort();
    if (options.port.empty() || !privateGpsd.Start(options.device, options.port)) {
      std::fprintf(stderr, "%s: cannot start gpsd on %s\n", kTool, options.device.c_str());
      return 1;
    }
  }
  ReceiverLine line(options.baudCode);
  if (!line.Open()) {
    std::fprintf(stderr, "%s: cannot open a pseudo-terminal\n", kTool);
    return 1;
  }
  bool saidNoAlmanac = false;
  line.OnAlmanacRequest([&saidNoAlmanac] {
    if (!saidNoAlmanac)
      std::fprintf(stderr, "%s: gpsd reports no almanac; the handheld keeps its own\n", kTool);
    saidNoAlmanac = true;
  });
  ostrel::desktop::ReceiverPortMapping mapping(kTool);
  if (!options.root.empty() && !mapping.Map(options.root, line.Name())) {
    std::fprintf(stderr, "%s: cannot write the registry of %s\n", kTool, options.root.c_str());
    return 1;
  }
  std::printf("%s\n", line.Name().c_str());
  std::fflush(stdout);
  Bridge bridge(options, line);
  if (!options.device.empty()) {
    // The private gpsd listens once it has started.
    const Clock::time_point limit = Clock::now() + kPrivateGpsdStart;
    while (!Ending() && privateGpsd.Running() && !bridge.Connect() && Clock::now() < limit)
      line.Listen(Clock::now() + std::chrono::milliseconds(100));
  }
  bridge.Run();
  privateGpsd.End();
  mapping.Restore();
  ostrel::desktop::EndByTheSignal();
  return 0;
}
