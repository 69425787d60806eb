/*
 * Plays a serial receiver from a thread of its own, which the constructor starts and Stop joins.
 * Run polls the pseudo-terminal master and hands what it reads to Take, which builds lines,
 * records them with the line's rate and, when that rate matches the dialogue's baud code, sends
 * the dialogue's reply. Between reads Run sends noise or GGA sentences. mutex_ guards heard_,
 * understood_ and dialogue_ against the accessors called from other threads; line_ and
 * portQueries_ are used by the receiver's thread alone.
 */
#include "tests/support/scripted_receiver.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace ostrel::testing {
namespace {

using Clock = std::chrono::steady_clock;

struct Rate {
  uint32_t baud;
  speed_t speed;
};
// Indexed by baud code, so the order matters: code 8 is 57600.
constexpr Rate kRates[] = {{300, B300},   {600, B600},     {1200, B1200},   {2400, B2400},   {4800, B4800},
                           {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};

constexpr int kPollMs = 5;
constexpr int kNoiseEveryMs = 20;
constexpr size_t kLongestLine = 200;

}  // namespace

uint32_t ReceiverBaudOfCode(int code) { return code >= 0 && code < 10 ? kRates[code].baud : 0; }

ScriptedReceiver::ScriptedReceiver(PtyPair& pty, ScriptedReceiverOptions options)
    : pty_(pty), options_(std::move(options)) {
  dialogue_.baudCode = options_.baudCode;
  dialogue_.port = options_.port;
  dialogue_.sbasReply = options_.sbasReply;
  thread_ = std::thread([this] { Run(); });
}

ScriptedReceiver::~ScriptedReceiver() { Stop(); }

void ScriptedReceiver::Stop() {
  // Run sees the flag after its current pass; the joinable test lets the destructor call this
  // again after an explicit Stop.
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

std::vector<HeardCommand> ScriptedReceiver::Heard() const {
  std::lock_guard lock(mutex_);
  return heard_;
}

std::vector<std::string> ScriptedReceiver::Understood() const {
  std::lock_guard lock(mutex_);
  return understood_;
}

receiver_frames::ReceiverDialogue ScriptedReceiver::Dialogue() const {
  std::lock_guard lock(mutex_);
  return dialogue_;
}

void ScriptedReceiver::Send(const std::string& bytes) { pty_.Send(bytes); }

uint32_t ScriptedReceiver::LineBaud() const {
  termios tio{};
  if (tcgetattr(pty_.Master(), &tio) != 0) return 0;
  for (const Rate& rate : kRates) {
    if (cfgetospeed(&tio) == rate.speed) return rate.baud;
  }
  return 0;
}

void ScriptedReceiver::Take(const char* bytes, size_t n) {
  const uint32_t baud = LineBaud();
  for (size_t i = 0; i < n; ++i) {
    char c = bytes[i];
    if (c == '\r') continue;
    if (c != '\n') {
      if (line_.size() < kLongestLine) line_.push_back(c);
      continue;
    }
    std::string reply;
    int newCode = -1;
    {
      std::lock_guard lock(mutex_);
      heard_.push_back({line_, baud});
      if (baud == ReceiverBaudOfCode(dialogue_.baudCode)) {
        understood_.push_back(line_);
        bool isPortQuery = line_.rfind("$PKVRQ,PRT", 0) == 0;
        // With unansweredPortQueries at 2, the first two queries count to 1 and 2 and get no
        // reply, the third counts to 3 and does. The counter moves for port queries only.
        if (!isPortQuery || ++portQueries_ > options_.unansweredPortQueries) reply = dialogue_.Answer(line_, newCode);
      }
    }
    line_.clear();
    // Sent outside the lock, and before the new baud code is stored below.
    if (!reply.empty()) pty_.Send(reply);
    if (newCode >= 0) {
      std::lock_guard lock(mutex_);
      dialogue_.baudCode = newCode;
    }
  }
}

void ScriptedReceiver::Run() {
  Clock::time_point nextNoise = Clock::now();
  Clock::time_point nextChatter = Clock::now();
  while (!stop_.load()) {
    pollfd p{pty_.Master(), POLLIN, 0};
    if (poll(&p, 1, kPollMs) > 0 && (p.revents & POLLIN) != 0) {
      char buffer[512];
      ssize_t n = read(pty_.Master(), buffer, sizeof buffer);
      if (n > 0) Take(buffer, static_cast<size_t>(n));
    }
    Clock::time_point now = Clock::now();
    bool atOwnRate = LineBaud() == ReceiverBaudOfCode(Dialogue().baudCode);
    bool noisy = atOwnRate ? options_.noiseAtOwnRate : options_.noiseAtOtherRates;
    if (noisy && now >= nextNoise) {
      pty_.Send("\x15\xA5\x5A");
      nextNoise = now + std::chrono::milliseconds(kNoiseEveryMs);
    }
    // nextChatter stands still while GGA is off, so the first sentence goes out on the pass that
    // finds it on.
    if (atOwnRate && options_.chatterEveryMs > 0 && now >= nextChatter && Dialogue().IsEnabled("GGA")) {
      pty_.Send(receiver_frames::Gga(receiver_frames::EpochState{}));
      nextChatter = now + std::chrono::milliseconds(options_.chatterEveryMs);
    }
  }
}

}  // namespace ostrel::testing
