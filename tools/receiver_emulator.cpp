// A stand-in for the handheld's GNSS receiver on a pseudo-terminal.
//
//   receiver_emulator [--root DIR] [--baud RATE] [--lat DEG] [--lon DEG]
//                     [--speed M/S] [--course DEG] [--sats N] [--seconds N]
//                     [--bad-checksum N] [--truncate N] [--garbage N]
//                     [--silence FROM:SECONDS]
//
// Prints the pty's path, then streams one epoch a second (GGA, RMC, POS, one
// MCA per satellite, PBN, ZDA) along a straight track from the start
// position at the given speed and course. It answers the receiver queries
// ("$PKVRQ,PRT", "$PKVRQ,SBA", "$PKVRS,...") only while the line runs at its
// own baud rate, as a real receiver on a serial line would; at another rate
// the program sees garbled bytes. "$PKVRS,SPD,<port>,<code>" changes its rate.
// With --root it maps "GPS2:" to the pty in DIR/registry.txt.
//
// Faults: every Nth frame with a bad checksum, cut short, or preceded by
// garbage; --silence FROM:SECONDS sends nothing for a while.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/storage/device_root.h"
#include "platform/win/registry.h"
#include "tests/support/receiver_frames.h"

namespace {

namespace rf = ostrel::testing::receiver_frames;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kBaudTable[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr speed_t kSpeeds[] = {B300, B600, B1200, B2400, B4800, B9600, B19200, B38400, B57600, B115200};

struct Options {
  std::string root;
  int baudCode = 8;
  int seconds = -1;
  int badChecksumEvery = 0;
  int truncateEvery = 0;
  int garbageEvery = 0;
  int silenceFrom = -1;
  int silenceFor = 0;
  rf::EpochState state;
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
      o.state.satellites.resize(static_cast<size_t>(std::clamp(atoi(value), 0, 12)), {12, 30, 90, 40});
    else if (key == "--seconds")
      o.seconds = atoi(value);
    else if (key == "--bad-checksum")
      o.badChecksumEvery = atoi(value);
    else if (key == "--truncate")
      o.truncateEvery = atoi(value);
    else if (key == "--garbage")
      o.garbageEvery = atoi(value);
    else if (key == "--silence") {
      if (std::sscanf(value, "%d:%d", &o.silenceFrom, &o.silenceFor) != 2) return false;
    } else {
      return false;
    }
  }
  return (argc % 2) == 1 && o.baudCode >= 0;
}

// Points "GPS2:" of the registry in root at path (a new entry when none).
bool MapReceiverPort(const std::string& root, const std::string& path) {
  ostrel::storage::SetDeviceRoot(root);
  const std::string active = ostrel::win::kActiveDriversKey;
  std::string key;
  for (const std::string& sub : ostrel::win::EnumRegistrySubkeys(active)) {
    auto name = ostrel::win::ReadRegistryString(active + "\\" + sub, ostrel::win::kDriverNameValue);
    if (name && (*name == "GPS2:" || *name == "gps2:")) key = active + "\\" + sub;
  }
  if (key.empty()) {
    key = active + "\\GPS2";
    if (!ostrel::win::WriteRegistryString(key, ostrel::win::kDriverNameValue, "GPS2:")) return false;
  }
  return ostrel::win::WriteRegistryString(key, ostrel::win::kPortHostPathValue, path);
}

class Emulator {
 public:
  explicit Emulator(Options options) : o_(std::move(options)) {}

  bool Open() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname(master_) == nullptr) return false;
    path_ = ptsname(master_);
    termios tio{};
    tcgetattr(master_, &tio);
    cfmakeraw(&tio);
    tcsetattr(master_, TCSANOW, &tio);
    // Held open so that the line stays up between the program's opens; its
    // settings are the ones the program sets on the line.
    slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    return slave_ >= 0;
  }
  const std::string& Path() const { return path_; }

  void Run() {
    Clock::time_point next = Clock::now();
    for (int second = 0; o_.seconds < 0 || second < o_.seconds; ++second) {
      while (Clock::now() < next) Listen(next);
      if (!Silent(second)) SendEpoch(second);
      rf::Advance(o_.state, 1.0);
      next += std::chrono::seconds(1);
    }
  }

 private:
  bool AtOwnRate() const {
    termios tio{};
    return tcgetattr(slave_, &tio) == 0 && cfgetospeed(&tio) == kSpeeds[o_.baudCode];
  }

  bool Silent(int second) const {
    return o_.silenceFrom >= 0 && second >= o_.silenceFrom && second < o_.silenceFrom + o_.silenceFor;
  }

  void Send(std::string bytes) {
    // At the wrong rate the program receives garbled characters.
    if (!AtOwnRate()) {
      for (char& c : bytes) c = static_cast<char>(c ^ 0x5A);
    }
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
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

  void SendEpoch(int /*second*/) {
    const rf::EpochState& s = o_.state;
    std::vector<std::string> frames = {rf::Gga(s), rf::Rmc(s), rf::Pos(s)};
    int count = static_cast<int>(s.satellites.size());
    for (int i = 0; i < count; ++i)
      frames.push_back(rf::Mca(s.satellites[size_t(i)], count - 1 - i, i + 1, s.gpsSeconds));
    frames.push_back(rf::Pbn(s));
    frames.push_back(rf::Zda(s));
    std::string out;
    for (std::string& f : frames) out += Damaged(f);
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
    if (line.rfind("$PKVRQ,PRT", 0) == 0) {
      Send(rf::Sentence("PKVRR,PRT,A," + std::to_string(o_.baudCode) + ",8,N,1"));
    } else if (line.rfind("$PKVRQ,SBA", 0) == 0) {
      Send(rf::Sentence("PKVRR,SBA,AUT,Y"));
    } else if (line.rfind("$PKVRS,SPD,", 0) == 0 && line.size() >= 14) {
      Send(rf::Sentence("PKVRR,ACK,SPD"));
      tcdrain(master_);
      int code = atoi(line.c_str() + 13);
      if (code >= 0 && code < 10) o_.baudCode = code;
    } else if (line.rfind("$PKVRS,", 0) == 0 || line.rfind("$PKVRQ,", 0) == 0) {
      Send(rf::Sentence("PKVRR,ACK," + line.substr(7, 3)));
    }
  }

  Options o_;
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::string line_;
  long frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: receiver_emulator [--root DIR] [--baud RATE] [--lat DEG] [--lon DEG] [--speed M/S]\n"
                 "  [--course DEG] [--sats N] [--seconds N] [--bad-checksum N] [--truncate N] [--garbage N]\n"
                 "  [--silence FROM:SECONDS]\n");
    return 2;
  }
  Emulator emulator(options);
  if (!emulator.Open()) {
    std::fprintf(stderr, "receiver_emulator: cannot open a pseudo-terminal\n");
    return 1;
  }
  if (!options.root.empty() && !MapReceiverPort(options.root, emulator.Path())) {
    std::fprintf(stderr, "receiver_emulator: cannot write the registry of %s\n", options.root.c_str());
    return 1;
  }
  std::printf("%s\n", emulator.Path().c_str());
  std::fflush(stdout);
  emulator.Run();
  return 0;
}
