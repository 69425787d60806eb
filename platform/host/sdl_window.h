// The SDL2 window of the host program: the 240 x 320 display shown scaled
// x2, the mouse as the pen (left button), the keyboard as virtual keys
// (key down with the system's auto-repeat, key up) and characters. Input is
// posted to the main window through the sink. When the display's generation
// changes, only the pixels that differ from what the window shows go to it
// (nothing when a screen was drawn again the same), and the whole window
// when it was exposed; on an X server they are put with Xlib and nothing
// waits for the server's answer (SDL's renderer elsewhere).
#pragma once
#include <memory>
#include <string>

#include "platform/gui/core/display.h"
#include "platform/host/host_sink.h"

namespace ostrel::host {

constexpr int kWindowScale = 2;

// The virtual key of an SDL key code, 0 when it has none.
uint32_t VirtualKeyOfSdlKey(int sdlKey);

class SdlWindow {
 public:
  SdlWindow(const gui::GuiDisplay& display, HostSink& sink);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  static bool Available();  // built with SDL2
  bool Open(std::string* error);
  // Turns pending window events into messages and presents a changed surface.
  void Pump();
  // Sleeps until a window event is pending, Wake is called, or timeoutMs
  // passes (-1: no limit); takes no event (Pump does). GUI thread.
  void WaitForEvent(int64_t timeoutMs);
  // Ends a WaitForEvent in progress, or the next one at once; any thread.
  void Wake();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ostrel::host
