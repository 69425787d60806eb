#include "platform/serial/serial_device.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace ostrel::serial {
namespace {

using Clock = std::chrono::steady_clock;

// Modem-line changes wake no poll, so a wait that watches them looks at the
// lines at this period (only on a device that has them).
constexpr int kModemPollMs = 250;

// Time-outs are products of 32-bit numbers; beyond this (about 35 years) a
// wait counts as unlimited in practice and the clock arithmetic stays in range.
constexpr uint64_t kLongestWaitMs = uint64_t{1} << 40;

// Unix 98 pseudo-terminal slaves (/dev/pts/N) have these device majors.
constexpr unsigned kFirstPtySlaveMajor = 136;
constexpr unsigned kLastPtySlaveMajor = 143;

// The controlling terminal of a process: field 7 (tty_nr) of
// /proc/PID/stat, major in bits 8..15, minor in bits 0..7 and 20..31; 0
// for none. False when the process is gone.
bool ControllingTerminalOf(const char* pid, dev_t& terminal) {
  char path[64];
  const int length = std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
  if (length < 0 || size_t(length) >= sizeof path) return false;  // no process has so long a number
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[1024];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  // The command name in parentheses may hold anything: the fields follow the
  // last ')'.
  const char* fields = std::strrchr(text, ')');
  int ttyNr = 0;
  if (fields == nullptr || std::sscanf(fields + 1, " %*c %*d %*d %*d %d", &ttyNr) != 1) return false;
  const unsigned value = unsigned(ttyNr);
  terminal = makedev((value >> 8) & 0xFFF, (value & 0xFF) | ((value >> 12) & 0xFFF00));
  return true;
}

// Whether the path is a pseudo-terminal that some process has as its
// controlling terminal: the terminal of a session (a user's shell), not a
// line to a device. A pty that the registry still names after its owner
// ended may have been given to a terminal window since.
bool IsSessionTerminal(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  if (major(st.st_rdev) < kFirstPtySlaveMajor || major(st.st_rdev) > kLastPtySlaveMajor) return false;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(proc)) {
    if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
    dev_t terminal = 0;
    if (ControllingTerminalOf(entry->d_name, terminal) && terminal == st.st_rdev) {
      found = true;
      break;
    }
  }
  closedir(proc);
  return found;
}

// The session terminals already reported, with their lock.
std::mutex& ReportedMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<std::string>& ReportedPaths() {
  static std::set<std::string> reported;
  return reported;
}

// Says once per path that a session's terminal is not opened.
void ReportSessionTerminal(const std::string& path) {
  std::lock_guard lock(ReportedMutex());
  if (!ReportedPaths().insert(path).second) return;
  std::fprintf(stderr,
               "ostrel: %s is not opened as a serial port: it is the terminal of a running session "
               "(a stale HostPath in registry.txt?)\n",
               path.c_str());
}

struct BaudCode {
  uint32_t baud;
  speed_t speed;
};
constexpr BaudCode kBaudCodes[] = {
    {300, B300},     {600, B600},
    {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

bool SpeedOf(uint32_t baud, speed_t& speed) {
  for (const BaudCode& code : kBaudCodes) {
    if (code.baud == baud) {
      speed = code.speed;
      return true;
    }
  }
  return false;
}

uint32_t BaudOf(speed_t speed) {
  for (const BaudCode& code : kBaudCodes) {
    if (code.speed == speed) return code.baud;
  }
  return 0;
}

tcflag_t DataBitsFlag(uint8_t bits) {
  switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

uint8_t DataBitsOf(tcflag_t flags) {
  switch (flags & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
}

// A point in time up to which a call may wait; "never" when unlimited.
class Deadline {
 public:
  static Deadline Never() { return Deadline(); }
  static Deadline After(uint64_t ms) {
    Deadline d;
    d.limited_ = true;
    d.at_ = Clock::now() + std::chrono::milliseconds(std::min(ms, kLongestWaitMs));
    return d;
  }
  bool Passed() const { return limited_ && Clock::now() >= at_; }
  // Milliseconds left for poll(): -1 for no limit, rounded up.
  int PollMs() const {
    if (!limited_) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - Clock::now()).count();
    return static_cast<int>(std::clamp<int64_t>(left, 0, 1 << 30));
  }
  Deadline Earlier(const Deadline& other) const {
    if (!limited_) return other;
    if (!other.limited_) return *this;
    return at_ <= other.at_ ? *this : other;
  }

 private:
  bool limited_ = false;
  Clock::time_point at_{};
};

// Poll that restarts after a signal; returns the revents of the first fd.
int PollOne(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  int rc;
  do {
    rc = poll(&p, 1, timeoutMs);
  } while (rc < 0 && errno == EINTR);
  return rc > 0 ? p.revents : 0;
}

bool ReturnsAtOnce(const Timeouts& t) {
  return t.readInterval == kMaxTimeout && t.readTotalMultiplier == 0 && t.readTotalConstant == 0;
}

bool ReturnsOnFirstBytes(const Timeouts& t) {
  return t.readInterval == kMaxTimeout && t.readTotalMultiplier == kMaxTimeout &&
         t.readTotalConstant > 0 && t.readTotalConstant < kMaxTimeout;
}

// The read's total limit, or none when both totals are 0.
Deadline TotalDeadline(const Timeouts& t, uint32_t n) {
  if (ReturnsOnFirstBytes(t)) return Deadline::After(t.readTotalConstant);
  if (t.readTotalMultiplier == 0 && t.readTotalConstant == 0) return Deadline::Never();
  return Deadline::After(uint64_t{t.readTotalMultiplier} * n + t.readTotalConstant);
}

void Drain(int wakeFd) {
  uint64_t value;
  while (read(wakeFd, &value, sizeof value) > 0) {
  }
}

}  // namespace

SerialDevice::~SerialDevice() { Close(); }

bool SerialDevice::Open(const std::string& path) {
  if (IsOpen()) return false;
  if (IsSessionTerminal(path)) {
    ReportSessionTerminal(path);
    return false;
  }
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  termios tio{};
  bool ok = isatty(fd) && flock(fd, LOCK_EX | LOCK_NB) == 0 && tcgetattr(fd, &tio) == 0;
  if (ok) {
    ioctl(fd, TIOCEXCL);
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | CRTSCTS);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With the descriptor non-blocking, VMIN 1 makes an empty line answer
    // EAGAIN, so that a read of 0 bytes means the line hung up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ok = tcsetattr(fd, TCSANOW, &tio) == 0;
  }
  int wakeFd = ok ? eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
  if (wakeFd < 0) {
    close(fd);
    return false;
  }
  int lines = 0;
  hasModemLines_ = ioctl(fd, TIOCMGET, &lines) == 0;
  fd_ = fd;
  wakeFd_ = wakeFd;
  eventMask_ = 0;
  failed_ = false;
  SetTimeouts(Timeouts{});
  return true;
}

bool SerialDevice::Close() {
  if (!IsOpen()) return false;
  bool ok = close(fd_) == 0;
  close(wakeFd_);
  fd_ = -1;
  wakeFd_ = -1;
  return ok;
}

bool SerialDevice::GetLineSettings(LineSettings& settings) const {
  termios tio{};
  if (!IsOpen() || tcgetattr(fd_, &tio) != 0) return false;
  settings.baud = BaudOf(cfgetospeed(&tio));
  settings.dataBits = DataBitsOf(tio.c_cflag);
  settings.parity = (tio.c_cflag & PARENB) == 0 ? kNoParity
                    : (tio.c_cflag & PARODD) != 0 ? kOddParity
                                                  : kEvenParity;
  settings.stopBits = (tio.c_cflag & CSTOPB) != 0 ? kTwoStopBits : kOneStopBit;
  return true;
}

bool SerialDevice::SetLineSettings(const LineSettings& settings) {
  speed_t speed{};
  termios tio{};
  if (!IsOpen() || !SpeedOf(settings.baud, speed)) return false;
  if (settings.dataBits < 5 || settings.dataBits > 8 || settings.parity > kEvenParity ||
      (settings.stopBits != kOneStopBit && settings.stopBits != kTwoStopBits)) {
    return false;
  }
  if (tcgetattr(fd_, &tio) != 0) return false;
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
  tio.c_cflag |= DataBitsFlag(settings.dataBits);
  if (settings.parity != kNoParity) tio.c_cflag |= PARENB;
  if (settings.parity == kOddParity) tio.c_cflag |= PARODD;
  if (settings.stopBits == kTwoStopBits) tio.c_cflag |= CSTOPB;
  if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) return false;
  return tcsetattr(fd_, TCSANOW, &tio) == 0;
}

bool SerialDevice::GetTimeouts(Timeouts& timeouts) const {
  if (!IsOpen()) return false;
  std::lock_guard lock(timeoutsMutex_);
  timeouts = timeouts_;
  return true;
}

bool SerialDevice::SetTimeouts(const Timeouts& timeouts) {
  if (!IsOpen()) return false;
  std::lock_guard lock(timeoutsMutex_);
  timeouts_ = timeouts;
  return true;
}

bool SerialDevice::WaitReadable(int timeoutMs) const {
  return (PollOne(fd_, POLLIN, timeoutMs) & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool SerialDevice::Read(void* buffer, uint32_t n, uint32_t& got) {
  got = 0;
  Timeouts t;
  if (!GetTimeouts(t)) return false;
  auto* bytes = static_cast<uint8_t*>(buffer);
  Deadline total = TotalDeadline(t, n);
  Deadline interval = Deadline::Never();
  while (got < n) {
    ssize_t r = read(fd_, bytes + got, n - got);
    if (r > 0) {
      got += static_cast<uint32_t>(r);
      if (ReturnsOnFirstBytes(t)) return true;
      if (t.readInterval != 0 && t.readInterval != kMaxTimeout) {
        interval = Deadline::After(t.readInterval);
      }
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r == 0 || errno != EAGAIN) {
      failed_ = true;  // the end of a hung-up line, or a read error
      return got > 0;
    }
    if (ReturnsAtOnce(t)) return true;
    Deadline until = total.Earlier(interval);
    if (until.Passed()) return true;
    WaitReadable(until.PollMs());
  }
  return true;
}

bool SerialDevice::ReadNow(void* buffer, uint32_t n, uint32_t& got) {
  got = 0;
  if (!IsOpen()) return false;
  for (;;) {
    ssize_t r = read(fd_, buffer, n);
    if (r >= 0) {
      got = static_cast<uint32_t>(r);
      if (r == 0 && n > 0) failed_ = true;  // the end of a hung-up line
      return true;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return true;
    failed_ = true;
    return false;
  }
}

bool SerialDevice::Write(const void* buffer, uint32_t n, uint32_t& written) {
  written = 0;
  Timeouts t;
  if (!GetTimeouts(t)) return false;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  Deadline limit = t.writeTotalMultiplier == 0 && t.writeTotalConstant == 0
                       ? Deadline::Never()
                       : Deadline::After(uint64_t{t.writeTotalMultiplier} * n + t.writeTotalConstant);
  while (written < n) {
    ssize_t r = write(fd_, bytes + written, n - written);
    if (r > 0) {
      written += static_cast<uint32_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno != EAGAIN) return false;
    if (limit.Passed()) return true;
    PollOne(fd_, POLLOUT, limit.PollMs());
  }
  return true;
}

bool SerialDevice::Purge(uint32_t flags) {
  if (!IsOpen()) return false;
  bool ok = true;
  if (flags & kPurgeRxClear) ok = tcflush(fd_, TCIFLUSH) == 0 && ok;
  if (flags & kPurgeTxClear) ok = tcflush(fd_, TCOFLUSH) == 0 && ok;
  return ok;
}

bool SerialDevice::SetEventMask(uint32_t mask) {
  if (!IsOpen()) return false;
  eventMask_ = mask;
  ++maskChanges_;
  uint64_t one = 1;
  return write(wakeFd_, &one, sizeof one) == sizeof one;
}

bool SerialDevice::GetEventMask(uint32_t& mask) const {
  if (!IsOpen()) return false;
  mask = eventMask_;
  return true;
}

uint32_t SerialDevice::ModemEvents(uint32_t before, uint32_t after, uint32_t mask) const {
  uint32_t changed = before ^ after;
  uint32_t events = 0;
  if (changed & kModemCtsOn) events |= kEventCts;
  if (changed & kModemDsrOn) events |= kEventDsr;
  if (changed & kModemRlsdOn) events |= kEventRlsd;
  if (changed & kModemRingOn) events |= kEventRing;
  return events & mask;
}

bool SerialDevice::WaitEvent(uint32_t& events, uint32_t timeoutMs) {
  return WaitEvent(events, timeoutMs, maskChanges_.load());
}

bool SerialDevice::WaitEvent(uint32_t& events, uint32_t timeoutMs, uint64_t changesSeen) {
  events = 0;
  const uint64_t changesAtStart = changesSeen;
  uint32_t mask = eventMask_;
  if (!IsOpen() || mask == 0) return false;
  if ((mask & kEventError) != 0 && failed_) {
    events = kEventError;
    return true;
  }
  if (maskChanges_ != changesAtStart) return true;
  Deadline limit = timeoutMs == kMaxTimeout ? Deadline::Never() : Deadline::After(timeoutMs);
  bool watchModem = hasModemLines_ && (mask & (kEventCts | kEventDsr | kEventRlsd | kEventRing)) != 0;
  uint32_t modem = 0;
  if (watchModem) GetModemStatus(modem);
  bool hungUp = false;
  while (true) {
    int slice = limit.PollMs();
    if (watchModem) slice = slice < 0 ? kModemPollMs : std::min(slice, kModemPollMs);
    // Without kEventRxChar waiting input must not wake the poll, or the wait
    // would spin; a hang-up is reported whatever is asked.
    short wanted = (mask & kEventRxChar) ? POLLIN : 0;
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd_, wanted, 0}};
    int rc = poll(fds, hungUp ? 1 : 2, slice);
    if (rc < 0 && errno != EINTR) return false;
    if (rc > 0 && (fds[0].revents & POLLIN)) Drain(wakeFd_);
    if (maskChanges_ != changesAtStart) return true;
    if (!hungUp && rc > 0 && fds[1].revents != 0) {
      bool lineEnded = (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
      // Readable without a hang-up means bytes wait; a hung-up line stays
      // readable (for its end) with nothing to read, so there the queue is
      // asked.
      if ((mask & kEventRxChar) && (fds[1].revents & POLLIN) && (!lineEnded || HasInput())) {
        events = kEventRxChar;
        return true;
      }
      // From here on only the mask and the modem lines are watched, unless
      // the waiter asked to hear of the failure.
      hungUp = lineEnded;
      if (lineEnded && !HasInput()) {
        failed_ = true;
        if ((mask & kEventError) != 0) {
          events = kEventError;
          return true;
        }
      }
    }
    uint32_t now = 0;
    if (watchModem && GetModemStatus(now) && (events = ModemEvents(modem, now, mask)) != 0) {
      return true;
    }
    if (limit.Passed()) return true;
  }
}

bool SerialDevice::Pause(uint32_t ms, uint64_t changesSeen) {
  // A mask cleared before the pause began is a wake-up it must not miss.
  if (!IsOpen() || eventMask_ == 0) return false;
  const Deadline limit = Deadline::After(ms);
  while (maskChanges_ == changesSeen) {
    if (limit.Passed()) return true;
    pollfd wake{wakeFd_, POLLIN, 0};
    const int rc = poll(&wake, 1, limit.PollMs());
    if (rc < 0 && errno != EINTR) return false;
    if (rc > 0 && (wake.revents & POLLIN)) Drain(wakeFd_);
  }
  return false;
}

bool SerialDevice::HasInput() const {
  QueueStatus status;
  return GetQueueStatus(status) && status.inQueue > 0;
}

bool SerialDevice::GetQueueStatus(QueueStatus& status) const {
  status = {};
  int in = 0;
  int out = 0;
  if (!IsOpen() || ioctl(fd_, FIONREAD, &in) != 0) return false;
  if (ioctl(fd_, TIOCOUTQ, &out) != 0) out = 0;
  status.inQueue = static_cast<uint32_t>(std::max(in, 0));
  status.outQueue = static_cast<uint32_t>(std::max(out, 0));
  return true;
}

bool SerialDevice::GetModemStatus(uint32_t& status) const {
  status = 0;
  if (!IsOpen()) return false;
  int lines = 0;
  if (ioctl(fd_, TIOCMGET, &lines) != 0) return true;
  if (lines & TIOCM_CTS) status |= kModemCtsOn;
  if (lines & TIOCM_DSR) status |= kModemDsrOn;
  if (lines & TIOCM_RNG) status |= kModemRingOn;
  if (lines & TIOCM_CAR) status |= kModemRlsdOn;
  return true;
}

void ForgetReportedSessionTerminals() {
  std::lock_guard lock(ReportedMutex());
  ReportedPaths().clear();
}

}  // namespace ostrel::serial
