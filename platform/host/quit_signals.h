// SIGTERM (a logout, a service stop), SIGINT (Ctrl-C) and SIGHUP (the
// terminal closed) as requests to end the program in order, instead of
// ending the process on the spot. A signal that the program was started
// with ignored (nohup, a background job of a shell script, a service
// manager's choice) is left ignored, as whoever started it asked; the
// check is made when the handlers are put in, from the disposition found
// then.
//
// The handler does only what is safe in a signal handler, on whatever thread
// the signal lands: it writes the signal's number into a pipe. A watcher
// thread reads the pipe, keeps the newest signal and wakes the GUI thread's
// message loop; the GUI thread takes it (Take, from the host session's pump)
// and asks for the quit. No thread's signal mask is changed, so programs
// started from here (device utilities, a restart) start with the usual one;
// SIGPIPE is left alone.
//
// One set of handlers at a time: the destructor puts back the handlers that
// were there before, then stops the watcher. A signal taken after that acts
// as it did before the object was made. A program that means the signals
// to stay harmless while it ends calls KeepUntilExit: the destructor then
// stops the watcher only, and the handlers stay until the process exits
// (a signal is then written into the pipe that nobody reads any more, and
// so dropped). They are not set to "ignore": a program started from here
// (a device utility, a restart) starts with each signal at its default, as
// the new program image gets a caught signal; an inherited ignored one
// stays ignored there too.
#pragma once
#include <atomic>
#include <thread>

namespace ostrel::host {

class QuitSignals {
 public:
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // False when the pipe or the handlers could not be set up (the signals
  // then act as before).
  bool Ok() const { return ok_; }
  // The newest signal received since the last call, 0 when none. Any thread.
  int Take() { return pending_.exchange(0); }
  // The handlers stay after the object goes, until the process exits; no
  // later object puts in (or takes out) handlers of its own.
  void KeepUntilExit() { keepUntilExit_ = true; }

 private:
  void Watch();

  bool ok_ = false;
  bool keepUntilExit_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> pending_{0};
  std::thread watcher_;
};

}  // namespace ostrel::host
