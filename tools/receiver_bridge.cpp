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
// and tried again every second; meanwhile, and while gpsd reports no fix
// without a time, the receiver sends its empty position every second (the
// fix lost), stamped by this computer's clock. A fix without a height holds
// the height of gpsd's last 3D fix, as a receiver holds its altitude.
// A date before 2007, which the handheld takes for a receiver without a
// date and so shows no fix, is said once on standard error.
#include <gps.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "desktop/common/tool_command_line.h"
#include "desktop/gnss/gpsd_data_report.h"
#include "desktop/gnss/gpsd_report_frames.h"
#include "desktop/gnss/local_port.h"
#include "desktop/gnss/receiver_line.h"
#include "desktop/gnss/receiver_port_mapping.h"
#include "frame/time/utc_time.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using ostrel::desktop::Ending;
using ostrel::desktop::GpsdReport;
using ostrel::desktop::GpsdReportGatherer;
using ostrel::desktop::ReceiverLine;

constexpr char kTool[] = "receiver_bridge";
constexpr auto kRetry = std::chrono::seconds(1);
// How often the empty position goes out while gpsd is gone or without a
// fix and a time.
constexpr auto kNoFixEvery = std::chrono::seconds(1);
// How long gpsd may take to greet the bridge after it connected.
constexpr auto kFirstWord = std::chrono::seconds(3);
constexpr double kFirstDateTaken = 1167609600.0;  // 2007-01-01 UTC, the handheld's first receiver date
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

constexpr const char* kUsage[] = {"[--root DIR] [--gpsd HOST:PORT | --device PATH] [--baud RATE]"};
constexpr ostrel::desktop::ToolOption kOptions[] = {
    {"--root", "DIR", "the device root whose \"GPS2:\" it takes (none)"},
    {"--gpsd", "HOST:PORT", "the gpsd to read (default localhost:2947)"},
    {"--device", "PATH", "a serial device or NMEA file for a gpsd of its own"},
    {"--baud", "RATE", "the receiver's first rate (9600)"},
};
constexpr ostrel::desktop::ToolHelp kHelp{
    "receiver_bridge",
    "plays the handheld's GNSS receiver with a real one that gpsd serves.",
    kUsage,
    "gpsd's reports (TPV, SKY, RAW) from the gpsd at HOST:PORT (default\n"
    "localhost:2947), or from a gpsd of its own that it starts on the\n"
    "serial device or NMEA file PATH (--device) and ends when it ends;\n"
    "the handheld's set-up commands on its pseudo-terminal.",
    "the receiver's messages on a pseudo-terminal, whose name it prints\n"
    "on standard output (at 9600 baud first, or RATE, until the handheld\n"
    "asks for another); with --root, maps \"GPS2:\" of DIR/registry.txt\n"
    "to that pseudo-terminal and puts back what stood there when it ends\n"
    "(SIGINT, SIGTERM, SIGHUP); what it meets (gpsd absent or gone, no\n"
    "almanac, a date before 2007) on standard error.",
    kOptions,
    "0 ended by a signal; 1 no pseudo-terminal, registry or gpsd of\nits own; 2 a wrong command line.",
    "Each TPV is one epoch: position, satellites of the last SKY report,\n"
    "measurements of the last RAW report, binary position, time and date.\n"
    "Without a fix, or with gpsd gone, it sends the empty position each second."};

// The options read; a message for a value refused.
std::optional<std::string> ReadOptions(const ostrel::desktop::ToolCommandLine& command, Options& o) {
  o.root = command.Value("--root").value_or("");
  if (const std::optional<std::string> gpsd = command.Value("--gpsd")) {
    const size_t colon = gpsd->rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == gpsd->size()) return "--gpsd " + *gpsd + " is not HOST:PORT";
    o.host = gpsd->substr(0, colon);
    o.port = gpsd->substr(colon + 1);
  }
  o.device = command.Value("--device").value_or("");
  if (const std::optional<std::string> baud = command.Value("--baud")) {
    o.baudCode = ReceiverLine::BaudCode(static_cast<uint32_t>(std::atol(baud->c_str())));
    if (o.baudCode < 0) return "--baud " + *baud + " is no rate the receiver has";
  }
  return std::nullopt;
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
        // gpsd gone: the fix is lost.
        if (!connected_) SendNoFixEachSecond();
        continue;
      }
      while (connected_ && !Ending() && gps_waiting(&data_, 0)) Read();
      if (connected_ && !heard_ && Clock::now() >= connectedAt_ + kFirstWord) {
        // A gpsd greets its client at once: a connection without a word is
        // no gpsd (a port that took the connection but serves nothing).
        if (!saidAbsent_)
          std::fprintf(stderr, "%s: no answer from gpsd at %s:%s; trying again every second\n", kTool,
                       o_.host.c_str(), o_.port.c_str());
        saidAbsent_ = true;
        Drop();
        nextTry = Clock::now() + kRetry;
      }
      if (!connected_ || !heard_ || !timed_) SendNoFixEachSecond();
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
    heard_ = false;
    connectedAt_ = Clock::now();
    return true;
  }

 private:
  // Whether gpsd has closed the connection: libgps's read gives 0 at its
  // end, as for a report not yet whole, so the socket is asked.
  bool Closed() {
    char next = 0;
    return recv(static_cast<int>(data_.gps_fd), &next, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
  }

  void Read() {
    const int got = gps_read(&data_, nullptr, 0);
    if (got < 0 || (got == 0 && Closed())) {
      std::fprintf(stderr, "%s: gpsd at %s:%s closed the connection; trying again every second\n", kTool,
                   o_.host.c_str(), o_.port.c_str());
      Drop();
      return;
    }
    if (got == 0) return;  // the rest of the report still to come
    if (!heard_) {
      heard_ = true;
      saidAbsent_ = false;
      std::fprintf(stderr, "%s: reading gpsd at %s:%s\n", kTool, o_.host.c_str(), o_.port.c_str());
    }
    // A TPV without a time has nothing to stamp an epoch with: one without
    // a fix is the fix lost all the same (desktop/gnss/gpsd_data_report.h).
    switch (gathered_.Take(data_)) {
      case GpsdReportGatherer::Taken::kEpoch:
        timed_ = true;
        SendEpoch();
        break;
      case GpsdReportGatherer::Taken::kUntimedFix: timed_ = true; break;
      case GpsdReportGatherer::Taken::kUntimedNone: timed_ = false; break;
      case GpsdReportGatherer::Taken::kNothing: break;
    }
  }

  // Closes the connection and forgets what gpsd reported.
  void Drop() {
    gps_close(&data_);
    connected_ = false;
    gathered_.Forget();
  }

  // The receiver's empty position, once a second.
  void SendNoFixEachSecond() {
    const Clock::time_point now = Clock::now();
    if (now < nextNoFix_) return;
    nextNoFix_ = now + kNoFixEvery;
    const double utc = double(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count()) /
                       1000.0;
    if (line_.On("POS")) line_.Send(ostrel::desktop::EmptyPositionOf(utc));
  }

  void SendEpoch() {
    const GpsdReport& report = gathered_.Report();
    if (!saidEarlyDate_ && std::isfinite(report.utcSeconds) && report.utcSeconds < kFirstDateTaken) {
      const time_t when = static_cast<time_t>(report.utcSeconds);
      tm date{};
      char text[16] = "?";
      if (gmtime_r(&when, &date) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d", &date);
      std::fprintf(stderr,
                   "%s: gpsd gives the date %s: the handheld takes a receiver date before 2007 for none and "
                   "shows no fix (a receiver past a GPS week rollover?)\n",
                   kTool, text);
      saidEarlyDate_ = true;
    }
    const int defaultLeap = static_cast<int>(-ostrel::GetUtcMinusGpsSeconds());
    std::string out;
    for (const ostrel::desktop::ReceiverMessage& m : ostrel::desktop::ReceiverMessagesOf(report, defaultLeap)) {
      if (line_.On(m.name.c_str())) out += m.frame;
    }
    if (!out.empty()) line_.Send(out);
  }

  const Options& o_;
  ReceiverLine& line_;
  gps_data_t data_{};
  GpsdReportGatherer gathered_;
  bool connected_ = false;
  bool heard_ = false;  // gpsd has said something on this connection
  Clock::time_point connectedAt_{};
  bool saidAbsent_ = false;
  bool saidEarlyDate_ = false;
  // Whether gpsd's latest TPV had a time or a fix (else the empty position
  // goes out each second).
  bool timed_ = true;
  Clock::time_point nextNoFix_{};
};

}  // namespace

int main(int argc, char** argv) {
  ostrel::desktop::ToolCommandLine command;
  if (!command.Read(argc, argv, kHelp, 0, 0)) return command.ExitStatus();
  Options options;
  if (const std::optional<std::string> wrong = ReadOptions(command, options)) {
    return ostrel::desktop::WrongCommandLine(kHelp, *wrong);
  }
  // A closed gpsd connection must not end the bridge.
  signal(SIGPIPE, SIG_IGN);
  ostrel::desktop::CatchEndSignals();
  PrivateGpsd privateGpsd;
  if (!options.device.empty()) {
    options.host = "127.0.0.1";
    options.port = ostrel::desktop::FreeLocalPort();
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
    std::fprintf(stderr, "%s: cannot map GPS2: in %s/registry.txt\n", kTool, options.root.c_str());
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
