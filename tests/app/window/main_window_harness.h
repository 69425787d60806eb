// The main window, the kit's queue and desktop and a clock that moves on one
// millisecond at every reading, for map tests whose render takes keys
// through the main window's input pump: the map's key check (at most every
// 5 ms) then runs every few polls whatever the machine.
#pragma once
#include <cstdint>
#include <memory>

#include "app/startup/program_main.h"
#include "app/window/main_window_proc.h"
#include "frame/window/main_window.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/win/message_loop.h"

namespace ostrel::testing {

class SteppingClock : public win::Clock {
 public:
  uint64_t NowMs() override { return now_++; }

 private:
  uint64_t now_ = 1000;
};

class MainWindowHarness {
 public:
  void Start(gui::GuiDisplay& display) {
    win::ResetMessageLoop();
    win::SetClock(&clock_);
    ResetMainWindowState();
    gui::GuiDisplay::SetInstance(&display);
    queue_ = std::make_unique<gui::GuiMessageQueue>();
    desktop_ = std::make_unique<gui::GuiDesktop>(gui::GuiRect(0, 0, 239, 319));
    window_ = win::CreateWindowOfClass("Tarvino Pro", "Tarvino Pro", &MainWindowProc);
    SetMainWindowForTest(window_);
  }
  void Stop() {
    SetMainWindowForTest(nullptr);
    win::SetInputPump(nullptr);
    desktop_.reset();
    queue_.reset();
    gui::GuiDisplay::SetInstance(nullptr);
    win::ResetMessageLoop();
    win::SetClock(nullptr);
    ResetMainWindowState();
  }
  win::WindowHandle Window() const { return window_; }
  gui::GuiMessageQueue& Queue() { return *queue_; }

 private:
  SteppingClock clock_;
  std::unique_ptr<gui::GuiMessageQueue> queue_;
  std::unique_ptr<gui::GuiDesktop> desktop_;
  win::WindowHandle window_ = nullptr;
};

}  // namespace ostrel::testing
