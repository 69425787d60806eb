// The host side of one run of the program: the display shown in an SDL
// window or kept in memory (--headless), the input script when one is given,
// and the paint requests, all driven from the message loop's input pump.
//
//   HostSession session(display, options);
//   if (!session.Open(&error)) ...
//   session.InstallPump();            // GetMessage/PeekMessage now pump
//   ... the program's message loop ...
//   session.RemovePump();
#pragma once
#include <memory>
#include <string>

#include "platform/gui/display.h"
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
