// The receiver's side of a pseudo-terminal, for the receiver stand-ins (the
// receiver emulator, the gpsd bridge): it opens the pty and names it by its
// own open descriptor of the terminal side, /proc/PID/fd/N (a name that
// opens the pty while the stand-in runs and nothing once it is gone, however
// it ended, whereas /dev/pts/N is given to the next pty opened anywhere). It
// answers the handheld's queries and settings ("$PKVRQ,...", "$PKVRS,...")
// through a ReceiverDialogue only while the line runs at the receiver's own
// baud rate, as a receiver on a serial line would; at another rate the
// handheld sees garbled bytes. "$PKVRS,SPD,<port>,<code>" changes the rate
// after the acknowledgement. The answering (CommandAnswering) is apart from
// the pty, so that any bytes can be tried on it.
//
// The end signals (SIGINT, SIGTERM, SIGHUP) end a stand-in's run instead of
// its process, so that it puts its registry entry back (CatchEndSignals).
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/gnss/receiver_frames.h"

namespace ostrel::desktop {

// SIGINT, SIGTERM and SIGHUP set the end signal (a wait in progress is cut
// short) instead of ending the process.
void CatchEndSignals();
// Whether an end signal came; the signal, 0 while none.
bool Ending();
int EndSignal();
// Ends the process by the end signal that came, as its sender expects.
void EndByTheSignal();

// The receiver's answering of the handheld's commands over the bytes it
// hears: a command is a line ended by LF, its CRs left out; a line longer
// than kLongestCommand characters is no command and goes unanswered. A line
// whose LF arrives at the receiver's own rate is answered by the receiver's
// dialogue; at another rate it is garbled and goes unheard.
class CommandAnswering {
 public:
  static constexpr size_t kLongestCommand = 200;

  struct Answer {
    std::string command;        // the line heard, without its end
    std::string reply;          // empty: none
    int newBaudCode = -1;       // the rate to take once the reply has gone
    bool almanacRequested = false;
  };

  explicit CommandAnswering(int baudCode) { dialogue_.baudCode = baudCode; }

  // Takes the next bytes heard, all at the same line rate, and hands each
  // command heard with its answer to `answered`; a new rate is taken after
  // `answered` returns.
  void Hear(std::string_view bytes, bool atOwnRate, const std::function<void(const Answer&)>& answered);

  int BaudCode() const { return dialogue_.baudCode; }
  bool IsEnabled(std::string_view name) const { return dialogue_.IsEnabled(name); }
  // Powers up with every message off, as a receiver set to stay quiet until
  // the handheld switches on what it wants.
  void PowerUpQuiet() { dialogue_.enabled.clear(); }
  // The messages switched on, in the order they were.
  const std::vector<std::string>& Enabled() const { return dialogue_.enabled; }

 private:
  ostrel::receiver_frames::ReceiverDialogue dialogue_;
  std::string line_;
  bool overlong_ = false;
};

class ReceiverLine {
 public:
  using Clock = std::chrono::steady_clock;

  // The receiver starts at baud code baudCode (an index of the receiver's
  // baud table: 5 is 9600).
  explicit ReceiverLine(int baudCode);
  ~ReceiverLine();
  ReceiverLine(const ReceiverLine&) = delete;
  ReceiverLine& operator=(const ReceiverLine&) = delete;

  bool Open();
  const std::string& Name() const { return name_; }

  // Whether the handheld has the message switched on.
  bool On(const char* name) const { return answering_.IsEnabled(name); }
  // Sends bytes as the receiver: garbled when the line runs at another rate
  // than the receiver's; a full line is waited on until an end signal.
  void Send(std::string bytes);
  // Reads the handheld's commands until `until` (or the first bytes) and
  // answers those that arrive at the receiver's rate.
  void Listen(Clock::time_point until);

  // Called after the answer to an almanac request.
  void OnAlmanacRequest(std::function<void()> handler) { almanacRequest_ = std::move(handler); }
  // Prints every command understood, one a line, on standard output.
  void LogCommands(bool log) { log_ = log; }
  // Sends no message until the handheld switches it on.
  void PowerUpQuiet() { answering_.PowerUpQuiet(); }

  // Each baud code's rate: 300 .. 115200.
  static int BaudCode(uint32_t baud);

 private:
  bool AtOwnRate() const;
  void Answer(const CommandAnswering::Answer& answer);

  CommandAnswering answering_;
  std::function<void()> almanacRequest_;
  bool log_ = false;
  int master_ = -1;
  int slave_ = -1;
  std::string name_;
};

}  // namespace ostrel::desktop
