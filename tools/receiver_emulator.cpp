// A stand-in for the handheld's GNSS receiver on a pseudo-terminal.
//
//   receiver_emulator [--root DIR] [--baud RATE] [--lat DEG] [--lon DEG]
//                     [--speed M/S] [--course DEG] [--sats N] [--sbas N]
//                     [--seconds N]
//                     [--bad-checksum N] [--truncate N] [--garbage N]
//                     [--silence FROM:SECONDS] [--hold FILE] [--lose FILE]
//                     [--epoch-ms MS] [--log 1]
//
// Prints the name its pty is opened by, then streams one epoch a second
// along a straight track from the start position at the given speed and
// course. The name is /proc/PID/fd/N, its own open descriptor of the pty's
// terminal side: it opens the pty while the emulator runs and nothing once
// it is gone, however it ended (SIGKILL too), whereas the pty's number
// (/dev/pts/N) is given to the next pty opened anywhere. At power-on
// it streams GGA, RMC, POS, one MCA per satellite, PBN and ZDA; the
// handheld's set-up turns all off and then on what it decodes, and the
// emulator follows: besides the epoch it then sends ephemerides (SNV) of its
// satellites, SBAS messages and data (SNW, "SBA,DAT"), ionosphere data (ION),
// the observation indicator (OBI) and the A2D values, and answers the
// almanac request with one "$GPALM" per satellite.
//
// --sats N (0..12) streams N GPS satellites (five by default), each with its
// own PRN, elevation, azimuth and signal; --sbas N (0..2) adds SBAS
// satellites 33 and 35 (SBAS numbers 120 and 122), measured on channels of
// their own and sending GEO navigation data (SNW) for their slots.
//
// It starts at 9600 baud (--baud) and answers the receiver queries and
// settings ("$PKVRQ,...", "$PKVRS,...") only while the line runs at its own
// baud rate, as a real receiver on a serial line would; at another rate the
// program sees garbled bytes.
// "$PKVRS,SPD,<port>,<code>" changes its rate after the acknowledgement.
// With --root it maps "GPS2:" to that name in DIR/registry.txt, and when it
// ends (its --seconds are over, or SIGINT, SIGTERM or SIGHUP) it puts back
// what stands for its pty now: the pty of the next newer emulator still
// running on the root, or the host path that was there before them all
// (DIR/receiver_emulators.txt keeps the running ones). An emulator that ends
// while a later one owns the entry leaves it alone. So the registry never
// names a pty that is gone and that another program may be given next. One
// killed without a chance to put anything back (SIGKILL) leaves its name in
// the registry, a name that opens nothing now; the next emulator that starts
// or ends on the root finds it gone (by its process number and start time,
// so that a reused number is not taken for it) and takes it out.
//
// Faults: every Nth frame with a bad checksum, cut short, or preceded by
// garbage; --silence FROM:SECONDS sends nothing for SECONDS seconds from the
// FROMth second of streaming on (counted from the end of a hold).
//
// --hold FILE sends no epochs until FILE exists (a scripted run creates it
// with its "touch" step when it wants the receiver's fixes), then streams as
// usual; meanwhile it answers the program as a receiver without a sky view
// would. A FILE left from an earlier run is removed at the start.
//
// --lose FILE sends no epochs again from the moment FILE exists, as a
// receiver that has lost its sky view (a scripted run reaches the poor
// coverage alarm so); a FILE left from an earlier run is removed at the
// start.
//
// For tests: --epoch-ms sends the epochs faster than real time (each still
// one second of GPS time apart), --log 1 prints every command it understood,
// one a line, after the path.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/gnss/receiver_line.h"
#include "desktop/gnss/receiver_port_mapping.h"
#include "tests/support/maths_constants.h"
#include "tests/support/receiver_frames.h"
#include "tests/support/receiver_frames_data.h"

namespace {

namespace rf = ostrel::testing::receiver_frames;
using Clock = std::chrono::steady_clock;
using ostrel::desktop::CatchEndSignals;
using ostrel::desktop::Ending;
using ostrel::desktop::ReceiverLine;

// Ephemerides and ionosphere data go out on the first enabled epoch and then
// at this period, as a receiver repeats them.
constexpr int kSlowDataPeriod = 30;

// The satellites --sats takes from, in order.
const rf::SatelliteInView kGpsSatellites[] = {
    {3, 61, 85, 44},  {6, 42, 140, 41},  {9, 33, 201, 39},  {17, 70, 310, 46}, {28, 15, 45, 33},  {12, 30, 90, 40},
    {14, 52, 250, 42}, {19, 24, 330, 36}, {22, 48, 20, 45}, {25, 12, 175, 31}, {31, 66, 280, 47}, {1, 38, 110, 43},
};
const rf::SatelliteInView kSbasSatellites[] = {{33, 30, 200, 40}, {35, 25, 120, 38}};
constexpr int kFirstSbasPrn = 33;
constexpr double kGeoRadius = 42164000.0;  // metres from the earth's centre

struct Options {
  std::string root;
  int baudCode = 5;  // 9600, a receiver's usual factory rate
  int seconds = -1;
  int badChecksumEvery = 0;
  int truncateEvery = 0;
  int garbageEvery = 0;
  int silenceFrom = -1;
  int silenceFor = 0;
  int epochMs = 1000;
  std::string hold;
  std::string lose;
  bool log = false;
  rf::EpochState state;
  std::vector<rf::SatelliteInView> sbas;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    const char* value = argv[i + 1];
    if (key == "--root")
      o.root = value;
    else if (key == "--baud")
      o.baudCode = ReceiverLine::BaudCode(static_cast<uint32_t>(atol(value)));
    else if (key == "--lat")
      o.state.latitudeDeg = atof(value);
    else if (key == "--lon")
      o.state.longitudeDeg = atof(value);
    else if (key == "--speed")
      o.state.speedMps = atof(value);
    else if (key == "--course")
      o.state.courseDeg = atof(value);
    else if (key == "--sats")
      o.state.satellites.assign(kGpsSatellites, kGpsSatellites + std::clamp(atoi(value), 0, 12));
    else if (key == "--sbas")
      o.sbas.assign(kSbasSatellites, kSbasSatellites + std::clamp(atoi(value), 0, 2));
    else if (key == "--seconds")
      o.seconds = atoi(value);
    else if (key == "--bad-checksum")
      o.badChecksumEvery = atoi(value);
    else if (key == "--truncate")
      o.truncateEvery = atoi(value);
    else if (key == "--garbage")
      o.garbageEvery = atoi(value);
    else if (key == "--epoch-ms")
      o.epochMs = std::clamp(atoi(value), 10, 10000);
    else if (key == "--log")
      o.log = atoi(value) != 0;
    else if (key == "--hold")
      o.hold = value;
    else if (key == "--lose")
      o.lose = value;
    else if (key == "--silence") {
      if (std::sscanf(value, "%d:%d", &o.silenceFrom, &o.silenceFor) != 2) return false;
    } else {
      return false;
    }
  }
  return (argc % 2) == 1 && o.baudCode >= 0;
}

class Emulator {
 public:
  explicit Emulator(Options options) : o_(std::move(options)), line_(o_.baudCode) {
    line_.OnAlmanacRequest([this] { SendAlmanac(); });
    line_.LogCommands(o_.log);
  }

  bool Open() { return line_.Open(); }
  const std::string& Name() const { return line_.Name(); }

  void Run() {
    Clock::time_point next = Clock::now();
    int streamed = 0;  // seconds since the hold, if any, ended
    for (int second = 0; (o_.seconds < 0 || second < o_.seconds) && !Ending(); ++second) {
      while (Clock::now() < next && !Ending()) Listen(next);
      if (Ending()) break;
      if (!Held() && !Lost()) {
        if (!Silent(streamed)) SendEpoch(second);
        ++streamed;
      }
      rf::Advance(o_.state, 1.0);
      next += std::chrono::milliseconds(o_.epochMs);
    }
  }

 private:
  // Until the hold file appears; once it has, the hold is over for good.
  bool Held() {
    if (o_.hold.empty()) return false;
    if (access(o_.hold.c_str(), F_OK) != 0) return true;
    o_.hold.clear();
    return false;
  }

  // From the moment the lose file appears, for good.
  bool Lost() {
    if (lost_) return true;
    lost_ = !o_.lose.empty() && access(o_.lose.c_str(), F_OK) == 0;
    return lost_;
  }

  // Whether the streamed second (counted from the end of the hold) falls in
  // the silence.
  bool Silent(int streamed) const {
    return o_.silenceFrom >= 0 && streamed >= o_.silenceFrom && streamed < o_.silenceFrom + o_.silenceFor;
  }

  void Send(std::string bytes) { line_.Send(std::move(bytes)); }

  // One frame with the faults the options ask for.
  std::string Damaged(std::string frame) {
    ++frames_;
    if (o_.garbageEvery > 0 && frames_ % o_.garbageEvery == 0) frame = "\x01garbage\xFF" + frame;
    if (o_.badChecksumEvery > 0 && frames_ % o_.badChecksumEvery == 0) frame[frame.size() - 3] ^= 0x01;
    if (o_.truncateEvery > 0 && frames_ % o_.truncateEvery == 0) frame.resize(frame.size() / 2);
    return frame;
  }

  bool On(const char* name) const { return line_.On(name); }

  void SendEpoch(int second) {
    const rf::EpochState& s = o_.state;
    std::vector<std::string> frames;
    if (On("GGA")) frames.push_back(rf::Gga(s));
    if (On("RMC")) frames.push_back(rf::Rmc(s));
    if (On("POS")) frames.push_back(rf::Pos(s));
    // GPS satellites first, then SBAS ones, each on its own channel.
    std::vector<rf::SatelliteInView> measured = s.satellites;
    measured.insert(measured.end(), o_.sbas.begin(), o_.sbas.end());
    int count = std::min(static_cast<int>(measured.size()), 14);
    for (int i = 0; i < count && On("MCA"); ++i)
      frames.push_back(rf::Mca(measured[size_t(i)], count - 1 - i, i + 1, s.gpsSeconds));
    if (On("PBN")) frames.push_back(rf::Pbn(s));
    if (On("ZDA")) frames.push_back(rf::Zda(s));
    AddDataFrames(second, frames);
    std::string out;
    for (std::string& f : frames) out += Damaged(f);
    Send(out);
  }

  // The data messages the set-up switches on.
  void AddDataFrames(int second, std::vector<std::string>& frames) {
    const rf::EpochState& s = o_.state;
    if (On("SNV") && (firstSnv_ < 0 || (second - firstSnv_) % kSlowDataPeriod == 0)) {
      if (firstSnv_ < 0) firstSnv_ = second;
      for (const rf::SatelliteInView& sat : s.satellites) {
        rf::EphemerisFields e;
        e.prn = sat.prn;
        e.week = static_cast<uint16_t>(s.gpsWeek);
        e.referenceTime = static_cast<int32_t>(s.gpsSeconds) / 7200 * 7200;
        frames.push_back(rf::Snv(e));
      }
    }
    if (On("SNW")) {
      rf::SbasMessageFields sbas;
      sbas.time = static_cast<uint32_t>(s.gpsSeconds);
      sbas.weekByte = static_cast<uint8_t>(s.gpsWeek & 0xFF);
      frames.push_back(rf::Snw(sbas));
      for (const rf::SatelliteInView& sat : o_.sbas) frames.push_back(rf::Snw(GeoNavigation(sat, s)));
      frames.push_back(rf::SbaData(rf::Format("120,%d,9A3F00C1", second % 100)));
    }
    if (On("ION") && (firstIon_ < 0 || (second - firstIon_) % kSlowDataPeriod == 0)) {
      if (firstIon_ < 0) firstIon_ = second;
      frames.push_back(rf::Ion(std::string(rf::kIonDataBytes, '\x11')));
    }
    if (On("OBI")) frames.push_back(rf::Obi(rf::TimeField(rf::UtcOf(s)), "12.50"));
    if (On("A2D")) frames.push_back(rf::A2d('1', '0'));
  }

  // The GEO navigation data of an SBAS satellite standing over the
  // meridian of its azimuth, with a reference time of the current day.
  static rf::SbasMessageFields GeoNavigation(const rf::SatelliteInView& sat, const rf::EpochState& s) {
    rf::SbasMessageFields f;
    f.slot = static_cast<uint8_t>(sat.prn - kFirstSbasPrn);
    f.time = static_cast<uint32_t>(s.gpsSeconds);
    f.weekByte = static_cast<uint8_t>(s.gpsWeek & 0xFF);
    f.word2 = static_cast<uint32_t>(static_cast<int>(s.gpsSeconds) % 86400 / 16 * 16);  // t0
    f.values[0] = kGeoRadius * std::cos(sat.azimuthDeg * ostrel::testing::kDeg);
    f.values[1] = kGeoRadius * std::sin(sat.azimuthDeg * ostrel::testing::kDeg);
    f.values[2] = 1000.0;
    const float motion[6] = {0.5f, -0.25f, 0.125f, 0.0001f, -0.0002f, 0.001f};
    std::copy(std::begin(motion), std::end(motion), f.smallValues);
    float clockOffset = 2.5e-8f, clockDrift = 1.0e-12f;
    std::memcpy(&f.word54, &clockOffset, sizeof f.word54);
    std::memcpy(&f.word58, &clockDrift, sizeof f.word58);
    return f;
  }

  // One almanac sentence per satellite, numbered 1..n of n.
  void SendAlmanac() {
    const rf::EpochState& s = o_.state;
    std::string out;
    int total = static_cast<int>(s.satellites.size());
    for (int i = 0; i < total; ++i) {
      rf::AlmanacFields a;
      a.total = total;
      a.number = i + 1;
      a.prn = s.satellites[size_t(i)].prn;
      a.week = s.gpsWeek;
      out += rf::Alm(a);
    }
    Send(out);
  }

  void Listen(Clock::time_point until) { line_.Listen(until); }

  Options o_;
  ReceiverLine line_;
  int firstSnv_ = -1;
  int firstIon_ = -1;
  long frames_ = 0;
  bool lost_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: receiver_emulator [--root DIR] [--baud RATE] [--lat DEG] [--lon DEG] [--speed M/S]\n"
                 "  [--course DEG] [--sats N] [--sbas N] [--seconds N] [--bad-checksum N] [--truncate N]\n"
                 "  [--garbage N]"
                 "  [--silence FROM:SECONDS] [--hold FILE] [--lose FILE] [--epoch-ms MS] [--log 1]\n");
    return 2;
  }
  for (const std::string& file : {options.hold, options.lose}) {
    if (!file.empty() && unlink(file.c_str()) != 0 && errno != ENOENT) {
      std::fprintf(stderr, "receiver_emulator: cannot remove the file %s\n", file.c_str());
      return 1;
    }
  }
  Emulator emulator(options);
  if (!emulator.Open()) {
    std::fprintf(stderr, "receiver_emulator: cannot open a pseudo-terminal\n");
    return 1;
  }
  CatchEndSignals();
  ostrel::desktop::ReceiverPortMapping mapping("receiver_emulator");
  if (!options.root.empty() && !mapping.Map(options.root, emulator.Name())) {
    std::fprintf(stderr, "receiver_emulator: cannot write the registry of %s\n", options.root.c_str());
    return 1;
  }
  std::printf("%s\n", emulator.Name().c_str());
  std::fflush(stdout);
  emulator.Run();
  mapping.Restore();
  // Ended by the signal, as its sender expects.
  ostrel::desktop::EndByTheSignal();
  return 0;
}
