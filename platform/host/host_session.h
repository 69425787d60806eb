// The host side of one run of the program: the display shown in an SDL
// window or kept in memory (--headless), the input script when one is given,
// and the paint requests, all driven from the message loop's input pump.
//
//   HostSession session(display, options);
//   session.CatchQuitSignals(action);  // SIGTERM, SIGINT, SIGHUP: action
//   if (!session.Open(&error)) ...
//   session.InstallPump();            // GetMessage/PeekMessage now pump
//   ... the program's message loop ...
//   session.RemovePump();
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/core/display.h"
#include "platform/host/host_options.h"
#include "platform/host/host_sink.h"

namespace ostrel::host {

class HostSession {
 public:
  HostSession(const gui::GuiDisplay& display, const HostOptions& options);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // Loads the script and opens the window (unless headless). False with a
  // message when the script is bad or the window cannot be opened.
  bool Open(std::string* error);
  // From now on SIGTERM, SIGINT and SIGHUP no longer end the process: the
  // pump calls onSignal (signal number) on the GUI thread instead, once for
  // each signal it finds (a burst of signals may come as one). One the
  // process was started with ignored stays ignored. Called
  // before Open, so that the window system's library keeps its hands off
  // them. The handlers go with the session (the earlier ones come back),
  // or with kUntilExit stay until the process exits, so that a signal that
  // comes after the session, while the process ends, is dropped. The
  // program's onSignal (app/main.cpp) asks the program to end; without a
  // call the signals end the process as they always do.
  enum class QuitSignalsKept { kWithTheSession, kUntilExit };
  void CatchQuitSignals(std::function<void(int signal)> onSignal,
                        QuitSignalsKept kept = QuitSignalsKept::kWithTheSession);
  void InstallPump();
  void RemovePump();
  // One round of host work: paint request, window events, script steps.
  void Pump();
  int ShotFailures() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ostrel::host
