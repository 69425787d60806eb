// A main window over MainWindowProc with the kit's display, queue and
// desktop, on a fake clock, for the window procedure's tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame/device/alarms.h"
#include "app/window/main_window_proc.h"
#include "frame/window/main_window.h"
#include "frame/settings/settings_store.h"
#include "navigation/state/status_monitor.h"
#include "frame/base/status_flags.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_keys.h"
#include "mapview/screen/map_update.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/win/message_loop.h"
#include "platform/win/power.h"
#include "platform/win/win_constants.h"

namespace ostrel::testing {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::ResetMessageLoop();
    win::SetClock(&clock_);
    ResetMainWindowState();
    ResetSettingsToFactory();
    ResetStatusMonitor();
    ResetAlarms();
    ResetMapCursorKeys();
    // The cursor at its start point inside its limits and no render pending:
    // a cursor an earlier test left at an edge pans the map instead of
    // moving, and a pending render holds the keys back.
    GetMapCursor() = MapCursor{};
    ClearMapRefresh(0xFFFFFFFF);
    SetMapCursorMode(false);
    HideMapCursor();
    SetMapUpdateActive(false);
    StatusFlags().store(0);
    OnExternalPower();
    display_ = std::make_unique<gui::GuiDisplay>();
    gui::GuiDisplay::SetInstance(display_.get());
    queue_ = std::make_unique<gui::GuiMessageQueue>();
    desktop_ = std::make_unique<gui::GuiDesktop>(gui::GuiRect(0, 0, 239, 319));
    queue_->Clear();
    window_ = win::CreateWindowOfClass("Tarvino Pro", "Tarvino Pro", &MainWindowProc);
  }

  void TearDown() override {
    desktop_.reset();
    queue_.reset();
    gui::GuiDisplay::SetInstance(nullptr);
    display_.reset();
    win::ResetMessageLoop();
    win::SetClock(nullptr);
    win::SetInputPump(nullptr);
    win::ClearPowerStatusOverride();
    ResetMainWindowState();
    ResetSettingsToFactory();
    SetMapCursorMode(false);
    HideMapCursor();
    StatusFlags().store(0);
  }

  intptr_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    return win::SendMessage(window_, message, wParam, lParam);
  }
  void KeyDown(uint32_t vk) { Send(win::kWmKeyDown, vk); }
  void KeyUp(uint32_t vk) { Send(win::kWmKeyUp, vk); }
  void Char(uint32_t c) { Send(win::kWmChar, c); }

  // Every kit message queued so far, taken off the queue.
  std::vector<gui::GuiMessage> TakeKit() {
    std::vector<gui::GuiMessage> out;
    gui::GuiMessage m;
    while (queue_->Take(m)) out.push_back(m);
    return out;
  }
  std::vector<gui::GuiMessage> TakeKitOfType(gui::MessageType type) {
    std::vector<gui::GuiMessage> out;
    for (const gui::GuiMessage& m : TakeKit()) {
      if (m.type == type) out.push_back(m);
    }
    return out;
  }

  // One 50 ms tick of the clock, through the message loop; the number of
  // timer messages it brought.
  int Tick() {
    clock_.Advance(50);
    int timerMessages = 0;
    win::WinMessage m;
    while (win::PeekMessage(m, 0, 0, true)) {
      if (m.message == win::kWmTimer) ++timerMessages;
      win::DispatchMessage(m);
    }
    return timerMessages;
  }
  int Ticks(int n) {
    int timerMessages = 0;
    for (int i = 0; i < n; ++i) timerMessages += Tick();
    return timerMessages;
  }

  static void Power(uint8_t acLine, uint8_t batteryFlag, uint8_t percent) {
    win::PowerStatus status;
    status.acLineStatus = acLine;
    status.batteryFlag = batteryFlag;
    status.batteryLifePercent = percent;
    win::OverridePowerStatus(status);
  }
  static void OnExternalPower() { Power(win::kAcLineOnline, win::kBatteryFlagHigh, 90); }

  win::FakeClock clock_;
  std::unique_ptr<gui::GuiDisplay> display_;
  std::unique_ptr<gui::GuiMessageQueue> queue_;
  std::unique_ptr<gui::GuiDesktop> desktop_;
  win::WindowHandle window_ = nullptr;
};

}  // namespace ostrel::testing
