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

#include "frame/base/time_units.h"
#include "platform/storage/device_root.h"
#include "platform/win/registry.h"
#include "tests/support/maths_constants.h"
#include "tests/support/receiver_frames.h"
#include "tests/support/receiver_frames_data.h"

namespace {

namespace rf = ostrel::testing::receiver_frames;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kBaudTable[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr speed_t kSpeeds[] = {B300, B600, B1200, B2400, B4800, B9600, B19200, B38400, B57600, B115200};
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
constexpr int kFullLineLookMs = 100;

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

int BaudCode(uint32_t baud) {
  for (int i = 0; i < 10; ++i) {
    if (kBaudTable[i] == baud) return i;
  }
  return -1;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    const char* value = argv[i + 1];
    if (key == "--root")
      o.root = value;
    else if (key == "--baud")
      o.baudCode = BaudCode(static_cast<uint32_t>(atol(value)));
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

// The signal that ends the emulator early (0 while none came).
volatile sig_atomic_t gEndSignal = 0;

void OnEndSignal(int signal) { gEndSignal = signal; }

bool Ending() { return gEndSignal != 0; }

// SIGINT, SIGTERM and SIGHUP end the run (a wait in progress is cut short)
// instead of the process, so that the registry entry is put back.
void CatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// The emulators that have pointed "GPS2:" of one device root at their ptys
// and are still running, in the order they started, each with the host path
// it found there: DIR/receiver_emulators.txt, one line an emulator,
// "PID<tab>START<tab>PTY<tab>EARLIER" (START: the process's start time, so
// that a reused process number is not taken for it). The file and the
// registry are read and changed under an exclusive lock of the device root
// folder, and both are replaced whole, so emulators starting and ending at
// the same time on one root never lose each other's changes.
struct MappingRecord {
  long pid = 0;
  unsigned long long start = 0;
  std::string pty;
  std::string earlier;
};

constexpr char kRecordFileName[] = "receiver_emulators.txt";

// The start time of a running process (field 22 of /proc/PID/stat); 0 when
// it is gone or has ended and waits for its parent (a zombie holds no pty).
unsigned long long ProcessStart(long pid) {
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!file) return 0;
  char buffer[1024];
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  buffer[n] = '\0';
  // The command (field 2) may hold blanks and brackets: the fields from the
  // state (field 3) on follow its last ')'.
  const char* fields = std::strrchr(buffer, ')');
  if (!fields) return 0;
  std::vector<std::string> words;
  for (const char* at = fields + 1; *at != '\0';) {
    while (*at == ' ') ++at;
    const char* end = at;
    while (*end != '\0' && *end != ' ') ++end;
    if (end != at) words.emplace_back(at, end);
    at = end;
  }
  constexpr size_t kStartWord = 22 - 3;
  if (words.size() <= kStartWord || words[0] == "Z" || words[0] == "X") return 0;
  return std::strtoull(words[kStartWord].c_str(), nullptr, 10);
}

bool IsRunning(const MappingRecord& r) { return r.start != 0 && ProcessStart(r.pid) == r.start; }

std::vector<MappingRecord> ParseRecords(const std::string& text) {
  std::vector<MappingRecord> records;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1), t3 = line.find('\t', t2 + 1);
    if (t3 == std::string::npos || t2 == std::string::npos || t1 == std::string::npos) continue;  // damaged
    MappingRecord r;
    r.pid = std::strtol(line.c_str(), nullptr, 10);
    r.start = std::strtoull(line.c_str() + t1 + 1, nullptr, 10);
    r.pty = line.substr(t2 + 1, t3 - t2 - 1);
    r.earlier = line.substr(t3 + 1);
    if (r.pid > 0 && !r.pty.empty()) records.push_back(std::move(r));
  }
  return records;
}

// Replaces the file whole (removes it when no emulator is left).
bool WriteRecords(const std::string& root, const std::vector<MappingRecord>& records) {
  const std::string path = root + "/" + kRecordFileName;
  if (records.empty()) return unlink(path.c_str()) == 0 || errno == ENOENT;
  std::string text;
  for (const MappingRecord& r : records)
    text += std::to_string(r.pid) + "\t" + std::to_string(r.start) + "\t" + r.pty + "\t" + r.earlier + "\n";
  const std::string temporary = path + ".new";
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (!file) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fflush(file) == 0 && fsync(fileno(file)) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

std::string ReadText(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "r")) {
    char chunk[4096];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, file)) text.append(chunk, n);
    std::fclose(file);
  }
  return text;
}

// Drops the records that `gone` picks. What a gone emulator found is handed
// on to the records that found its pty, so each record keeps naming what
// to put back: a running emulator's pty, or what was there before them all.
// Returns, for each gone pty, the host path that stands for it now.
std::vector<std::pair<std::string, std::string>> DropRecords(std::vector<MappingRecord>& records,
                                                             const std::function<bool(const MappingRecord&)>& gone) {
  std::vector<std::pair<std::string, std::string>> standIns;
  for (auto it = records.begin(); it != records.end();) {
    if (!gone(*it)) {
      ++it;
      continue;
    }
    for (MappingRecord& r : records) {
      if (&r != &*it && r.earlier == it->pty) r.earlier = it->earlier;
    }
    for (auto& standIn : standIns) {
      if (standIn.second == it->pty) standIn.second = it->earlier;
    }
    standIns.emplace_back(it->pty, it->earlier);
    it = records.erase(it);
  }
  return standIns;
}

std::string StandInFor(const std::string& path, const std::vector<std::pair<std::string, std::string>>& standIns) {
  for (const auto& [pty, earlier] : standIns) {
    if (pty == path) return earlier;
  }
  return path;
}

// A name of a pty that is gone: an emulator's /proc/PID/fd/N whose process
// has ended, or a /dev/pts/N (its number may be given to any program).
bool IsGonePty(const std::string& path) {
  return (path.rfind("/dev/pts/", 0) == 0 || path.rfind("/proc/", 0) == 0) && access(path.c_str(), F_OK) != 0;
}

// The device root folder locked against the other emulators while it lives.
class RootLock {
 public:
  explicit RootLock(const std::string& root) : fd_(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      close(fd_);
      fd_ = -1;
    }
  }
  ~RootLock() {
    if (fd_ >= 0) close(fd_);
  }
  RootLock(const RootLock&) = delete;
  RootLock& operator=(const RootLock&) = delete;
  bool Ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// "GPS2:" of the registry in a device root pointed at the pty, and put back
// when the emulator ends. With several emulators on one root the entry
// names the newest running one; when that one ends, it goes back to the
// next newer running one, or to what was there before them all. An
// emulator that ends while a later one owns the entry leaves it alone.
// Never is the entry left naming a pty that is gone.
class ReceiverPortMapping {
 public:
  // Points "GPS2:" at path (a new entry when none).
  bool Map(const std::string& root, const std::string& path) {
    root_ = root;
    ostrel::storage::SetDeviceRoot(root);
    RootLock lock(root);
    if (!lock.Ok()) return false;
    const std::string active = ostrel::win::kActiveDriversKey;
    for (const std::string& sub : ostrel::win::EnumRegistrySubkeys(active)) {
      auto name = ostrel::win::ReadRegistryString(active + "\\" + sub, ostrel::win::kDriverNameValue);
      if (name && (*name == "GPS2:" || *name == "gps2:")) key_ = active + "\\" + sub;
    }
    if (key_.empty()) {
      key_ = active + "\\GPS2";
      if (!ostrel::win::WriteRegistryString(key_, ostrel::win::kDriverNameValue, "GPS2:")) return false;
    }
    own_ = MappingRecord{long(getpid()), ProcessStart(getpid()), path, HostPath()};
    std::vector<MappingRecord> records = ParseRecords(ReadText(RecordFile()));
    const auto standIns = DropRecords(records, [](const MappingRecord& r) { return !IsRunning(r); });
    own_.earlier = StandInFor(own_.earlier, standIns);
    // A stale entry naming a pty that is gone (or the one just given to
    // this emulator) is nothing to put back.
    if (own_.earlier == path || IsGonePty(own_.earlier)) own_.earlier.clear();
    records.push_back(own_);
    if (!ostrel::win::WriteRegistryString(key_, ostrel::win::kPortHostPathValue, path)) return false;
    mapped_ = true;
    if (!WriteRecords(root_, records))
      std::fprintf(stderr, "receiver_emulator: cannot write %s\n", RecordFile().c_str());
    return true;
  }

  // Takes this emulator (and any that ended without a word) out of the
  // record; when the entry names a pty of theirs, it gets the host path that
  // stands for it now. A pty that is gone (or this one) is named by nothing.
  void Restore() {
    if (!mapped_) return;
    mapped_ = false;
    RootLock lock(root_);
    if (!lock.Ok()) {
      std::fprintf(stderr, "receiver_emulator: cannot lock %s to put back GPS2:\n", root_.c_str());
      return;
    }
    std::vector<MappingRecord> records = ParseRecords(ReadText(RecordFile()));
    const long self = own_.pid;
    const bool listed =
        std::any_of(records.begin(), records.end(), [self](const MappingRecord& r) { return r.pid == self; });
    auto standIns = DropRecords(records, [self](const MappingRecord& r) { return r.pid == self || !IsRunning(r); });
    if (!listed) standIns.emplace_back(own_.pty, own_.earlier);
    const std::string current = HostPath();
    std::string wanted = StandInFor(current, standIns);
    if (wanted == own_.pty || IsGonePty(wanted)) wanted.clear();
    if (wanted != current && !ostrel::win::WriteRegistryString(key_, ostrel::win::kPortHostPathValue, wanted))
      std::fprintf(stderr, "receiver_emulator: cannot put back GPS2:'s host path %s\n", wanted.c_str());
    if (!WriteRecords(root_, records))
      std::fprintf(stderr, "receiver_emulator: cannot write %s\n", RecordFile().c_str());
  }

 private:
  std::string HostPath() const {
    return ostrel::win::ReadRegistryString(key_, ostrel::win::kPortHostPathValue).value_or("");
  }
  std::string RecordFile() const { return root_ + "/" + kRecordFileName; }

  std::string root_;
  std::string key_;
  MappingRecord own_;
  bool mapped_ = false;
};

class Emulator {
 public:
  explicit Emulator(Options options) : o_(std::move(options)) { dialogue_.baudCode = o_.baudCode; }

  bool Open() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname(master_) == nullptr) return false;
    if (fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) return false;
    const std::string device = ptsname(master_);
    termios tio{};
    tcgetattr(master_, &tio);
    cfmakeraw(&tio);
    tcsetattr(master_, TCSANOW, &tio);
    // Held open so that the line stays up between the program's opens; its
    // settings are the ones the program sets on the line. The pty is named
    // by this descriptor, a name that goes with the process.
    slave_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return false;
    name_ = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(slave_);
    return true;
  }
  const std::string& Name() const { return name_; }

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
  bool AtOwnRate() const {
    termios tio{};
    return tcgetattr(slave_, &tio) == 0 && cfgetospeed(&tio) == kSpeeds[dialogue_.baudCode];
  }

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

  void Send(std::string bytes) {
    // At the wrong rate the program receives garbled characters.
    if (!AtOwnRate()) {
      for (char& c : bytes) c = static_cast<char>(c ^ 0x5A);
    }
    // A line that nobody reads fills up: the bytes wait for room, but an
    // end signal ends the wait (it is looked at again at least every
    // kFullLineLookMs, should it come just before the wait began).
    size_t done = 0;
    while (done < bytes.size() && !Ending()) {
      ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        pollfd p{master_, POLLOUT, 0};
        poll(&p, 1, kFullLineLookMs);
      } else {
        return;
      }
    }
  }

  // One frame with the faults the options ask for.
  std::string Damaged(std::string frame) {
    ++frames_;
    if (o_.garbageEvery > 0 && frames_ % o_.garbageEvery == 0) frame = "\x01garbage\xFF" + frame;
    if (o_.badChecksumEvery > 0 && frames_ % o_.badChecksumEvery == 0) frame[frame.size() - 3] ^= 0x01;
    if (o_.truncateEvery > 0 && frames_ % o_.truncateEvery == 0) frame.resize(frame.size() / 2);
    return frame;
  }

  bool On(const char* name) const { return dialogue_.IsEnabled(name); }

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
    f.word2 = static_cast<uint32_t>(static_cast<int>(s.gpsSeconds) % ostrel::kSecondsPerDay / 16 * 16);  // t0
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

  void Listen(Clock::time_point until) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::max<int64_t>(ms, 0))) <= 0) return;
    char buffer[256];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) {
      usleep(10000);  // the program has the line closed
      return;
    }
    bool heard = AtOwnRate();
    for (ssize_t i = 0; i < n; ++i) {
      char c = buffer[i];
      if (c == '\n') {
        if (heard) Answer(line_);
        line_.clear();
      } else if (c != '\r' && line_.size() < 200) {
        line_.push_back(c);
      }
    }
  }

  void Answer(const std::string& line) {
    if (o_.log) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
    int requests = dialogue_.almanacRequests;
    int newCode = -1;
    std::string reply = dialogue_.Answer(line, newCode);
    if (!reply.empty()) Send(reply);
    if (dialogue_.almanacRequests != requests) SendAlmanac();
    if (newCode >= 0) {
      // The acknowledgement leaves at the old rate.
      tcdrain(master_);
      dialogue_.baudCode = newCode;
    }
  }

  Options o_;
  rf::ReceiverDialogue dialogue_;
  int firstSnv_ = -1;
  int firstIon_ = -1;
  int master_ = -1;
  int slave_ = -1;
  std::string name_;
  std::string line_;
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
  ReceiverPortMapping mapping;
  if (!options.root.empty() && !mapping.Map(options.root, emulator.Name())) {
    std::fprintf(stderr, "receiver_emulator: cannot write the registry of %s\n", options.root.c_str());
    return 1;
  }
  std::printf("%s\n", emulator.Name().c_str());
  std::fflush(stdout);
  emulator.Run();
  mapping.Restore();
  if (Ending()) {
    // Ended by the signal, as its sender expects.
    const int signal = gEndSignal;
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
  return 0;
}
