// A receiver played on the master side of a pseudo-terminal pair, for the
// receiver link and set-up tests. It answers the handheld's commands through
// a ReceiverDialogue, but only while the line runs at its own baud rate, as a
// receiver on a serial line would; at another rate it sends noise bytes (its
// messages as the handheld would hear them) and hears nothing. It records
// every command line with the rate at which it arrived.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desktop/gnss/receiver_frames.h"
#include "tests/support/pty_pair.h"

namespace ostrel::testing {

struct HeardCommand {
  std::string line;  // without CR LF
  uint32_t baud;     // the line's rate when it arrived
};

struct ScriptedReceiverOptions {
  int baudCode = 8;
  char port = 'A';
  std::string sbasReply = "AUT,Y";
  // Port queries left unanswered before the first answer.
  int unansweredPortQueries = 0;
  // While GGA is switched on and the line runs at its rate, a GGA sentence
  // every this many milliseconds (0: none).
  int chatterEveryMs = 0;
  // Noise bytes at other rates.
  bool noiseAtOtherRates = true;
  // Noise bytes at its own rate too (a line that is never quite silent).
  bool noiseAtOwnRate = false;
};

class ScriptedReceiver {
 public:
  ScriptedReceiver(PtyPair& pty, ScriptedReceiverOptions options);
  ~ScriptedReceiver();
  ScriptedReceiver(const ScriptedReceiver&) = delete;
  ScriptedReceiver& operator=(const ScriptedReceiver&) = delete;

  std::vector<HeardCommand> Heard() const;
  // The lines heard at the receiver's rate of the time.
  std::vector<std::string> Understood() const;
  receiver_frames::ReceiverDialogue Dialogue() const;
  // Sends bytes as the receiver (at whatever rate the line has).
  void Send(const std::string& bytes);
  void Stop();

 private:
  void Run();
  void Take(const char* bytes, size_t n);
  uint32_t LineBaud() const;

  PtyPair& pty_;
  ScriptedReceiverOptions options_;
  receiver_frames::ReceiverDialogue dialogue_;
  std::string line_;
  std::vector<HeardCommand> heard_;
  std::vector<std::string> understood_;
  int portQueries_ = 0;
  mutable std::mutex mutex_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The baud rate of a receiver baud code 0..9.
uint32_t ReceiverBaudOfCode(int code);

}  // namespace ostrel::testing
