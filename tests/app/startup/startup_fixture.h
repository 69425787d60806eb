// A device root with a base map and a clean program state, for running the
// program's entry in the test process on a fake clock (no timer fires).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/window/main_window_proc.h"
#include "frame/window/main_window.h"
#include "app/startup/program_main.h"
#include "frame/window/program_quit.h"
#include "session/program_steps.h"
#include "app/startup/program_threads.h"
#include "frame/settings/settings_store.h"
#include "frame/settings/warm_start.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/config/icons/icon_set.h"
#include "platform/storage/device_root.h"
#include "platform/win/message_loop.h"
#include "platform/win/power.h"
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "tests/support/test_root.h"

namespace ostrel::testing {

inline std::atomic<int> restartCalls{0};
inline std::atomic<bool> restartSucceeds{true};

// A base-map container that the start-up accepts: the configuration file
// and an icon set of no icons.
inline std::string StartupBaseMap() {
  return mapwrite::ContainerWriter().Add("meta.cfg", "; base map\r\n").Add("bbmp4bit.ics", mapwrite::IconSetWriter().Bytes()).Bytes();
}

inline bool FakeRestart() {
  ++restartCalls;
  return restartSucceeds.load();
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoot_ = storage::DeviceRoot();
    storage::SetDeviceRoot(root_.Path());
    root_.WriteFile("DaVadero/basemap.vkx", StartupBaseMap());
    win::ResetMessageLoop();
    win::SetClock(&clock_);
    win::PowerStatus external;
    external.acLineStatus = win::kAcLineOnline;
    win::OverridePowerStatus(external);
    ClearProgramSteps();
    ClearRestartRequest();
    ResetMainWindowState();
    ResetSettingsToFactory();
    SetWarmStartMarker(0);
    restartCalls = 0;
    restartSucceeds = true;
    SetRestartForTest(&FakeRestart);
  }

  void TearDown() override {
    win::SetInputPump(nullptr);
    win::SetClock(nullptr);
    win::ResetMessageLoop();
    win::ClearPowerStatusOverride();
    SetRestartForTest(nullptr);
    SetProcessEndForTest(nullptr);
    ClearRestartRequest();
    SetWarmStartMarker(0);
    ResetSettingsToFactory();
    ResetMainWindowState();
    CloseIconSets();
    CloseMapContainers();
    storage::SetDeviceRoot(savedRoot_);
  }

  // One run of the program that quits as soon as its loop runs.
  int RunAndQuit(int code = 0) {
    QuitApplication(code);
    return WinMain(ProgramEntry{});
  }

  // One run in which `action` is done from another thread once the
  // program's loop runs (the action ends the run).
  int RunWith(const std::function<void()>& action) {
    std::thread other([&] {
      WaitForStep("Execute");
      action();
    });
    int result = WinMain(ProgramEntry{});
    other.join();
    return result;
  }

  static void WaitForStep(const std::string& name) {
    for (int i = 0; i < 5000; ++i) {
      std::vector<std::string> steps = ProgramSteps();
      if (std::find(steps.begin(), steps.end(), name) != steps.end()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the program never reached " << name;
  }

  static bool HasStep(const std::string& name) {
    std::vector<std::string> steps = ProgramSteps();
    return std::find(steps.begin(), steps.end(), name) != steps.end();
  }

  bool MemoryDatExists() const { return std::filesystem::exists(root_.Internal() / "MEMORY.DAT"); }

  TestRoot root_;
  std::filesystem::path savedRoot_;
  win::FakeClock clock_;
};

}  // namespace ostrel::testing
