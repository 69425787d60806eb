#include "desktop/gnss/receiver_line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace ostrel::desktop {
namespace {

constexpr uint32_t kLineBaudTable[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr speed_t kLineSpeeds[] = {B300, B600, B1200, B2400, B4800, B9600, B19200, B38400, B57600, B115200};
constexpr int kFullLineLookMs = 100;

// The signal that ends the stand-in early (0 while none came).
volatile sig_atomic_t gEndSignal = 0;

void OnEndSignal(int signal) { gEndSignal = signal; }

}  // namespace

void CatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool Ending() { return gEndSignal != 0; }

int EndSignal() { return gEndSignal; }

void EndByTheSignal() {
  const int signal = gEndSignal;
  if (signal == 0) return;
  ::signal(signal, SIG_DFL);
  raise(signal);
}

int ReceiverLine::BaudCode(uint32_t baud) {
  for (int i = 0; i < 10; ++i) {
    if (kLineBaudTable[i] == baud) return i;
  }
  return -1;
}

void CommandAnswering::Hear(std::string_view bytes, bool atOwnRate,
                            const std::function<void(const Answer&)>& answered) {
  for (char c : bytes) {
    if (c == '\n') {
      if (atOwnRate && !overlong_) {
        Answer answer;
        answer.command = line_;
        const int requests = dialogue_.almanacRequests;
        answer.reply = dialogue_.Answer(line_, answer.newBaudCode);
        answer.almanacRequested = dialogue_.almanacRequests != requests;
        answered(answer);
        if (answer.newBaudCode >= 0) dialogue_.baudCode = answer.newBaudCode;
      }
      line_.clear();
      overlong_ = false;
    } else if (c != '\r') {
      // A line too long for a command is heard to its end and dropped.
      if (line_.size() < kLongestCommand)
        line_.push_back(c);
      else
        overlong_ = true;
    }
  }
}

ReceiverLine::ReceiverLine(int baudCode) : answering_(baudCode) {}

ReceiverLine::~ReceiverLine() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

bool ReceiverLine::Open() {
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

bool ReceiverLine::AtOwnRate() const {
  termios tio{};
  const int code = answering_.BaudCode();
  return code >= 0 && code < 10 && tcgetattr(slave_, &tio) == 0 && cfgetospeed(&tio) == kLineSpeeds[code];
}

void ReceiverLine::Send(std::string bytes) {
  // At the wrong rate the program receives garbled characters.
  if (!AtOwnRate()) {
    for (char& c : bytes) c = static_cast<char>(c ^ 0x5A);
  }
  // A line that nobody reads fills up: the bytes wait for room, but an end
  // signal ends the wait (it is looked at again at least every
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

void ReceiverLine::Listen(Clock::time_point until) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(std::max<int64_t>(ms, 0))) <= 0) return;
  char buffer[256];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    usleep(10000);  // the program has the line closed
    return;
  }
  answering_.Hear(std::string_view(buffer, size_t(n)), AtOwnRate(), [this](const CommandAnswering::Answer& a) {
    Answer(a);
  });
}

void ReceiverLine::Answer(const CommandAnswering::Answer& answer) {
  if (log_) {
    std::printf("%s\n", answer.command.c_str());
    std::fflush(stdout);
  }
  if (!answer.reply.empty()) Send(answer.reply);
  if (answer.almanacRequested && almanacRequest_) almanacRequest_();
  // The acknowledgement leaves at the old rate.
  if (answer.newBaudCode >= 0) tcdrain(master_);
}

}  // namespace ostrel::desktop
