// A pseudo-terminal that is the controlling terminal of a session, as a
// terminal window's or a remote login's is: a child process starts a new
// session and takes the pty's slave as its terminal, then waits until the
// object goes. The test plays the far end on the master.
#pragma once
#include <sys/types.h>

#include <string>

#include "tests/support/pty_pair.h"

namespace ostrel::testing {

class SessionTerminal {
 public:
  SessionTerminal();
  ~SessionTerminal();
  SessionTerminal(const SessionTerminal&) = delete;
  SessionTerminal& operator=(const SessionTerminal&) = delete;

  // True once the session holds the terminal.
  bool Ok() const { return held_; }
  const std::string& Path() const { return pty_.SlavePath(); }
  const PtyPair& Pty() const { return pty_; }
  // Ends the session; the pty is no session's terminal afterwards.
  void End();

 private:
  PtyPair pty_;
  pid_t leader_ = -1;
  int release_ = -1;  // closing it lets the leader end
  bool held_ = false;
};

}  // namespace ostrel::testing
