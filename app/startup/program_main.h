// The program's entry: start-up in its fixed order, the kit's execute loop
// as the only message loop, and the shutdown in its fixed order.
//
// Start-up takes the single-instance lock (a second program on the same
// device root ends at once with 0), tells the GPS data server to step aside,
// makes the main window and the kit objects, brings the stores into memory,
// shows the first screen, starts the 50 ms window timer, brings the map view
// up and checks the base map (missing or unusable: an error box, the server
// is told to come back, and the result is -1 with nothing saved), then
// starts the worker threads and runs the loop.
//
// The shutdown stops the threads, runs the shutdown sequence (MEMORY.DAT)
// while the warm-start marker is set, releases everything, and then either
// starts the program afresh (quit code 999) or tells the server to come back
// and shows the taskbar. Every step is recorded (program_steps.h).
#pragma once
#include <string>
#include <vector>

#include "frame/window/main_window.h"
#include "platform/gui/core/display.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_constants.h"

namespace ostrel {

inline constexpr const char kMainWindowClass[] = "Tarvino Pro";
constexpr uint32_t kMainTimerId = 1;
constexpr uint32_t kMainTimerPeriodMs = 50;
constexpr int kExitStartupFailed = -1;

struct ProgramEntry {
  // The display the host shows. The program takes it as the kit display and
  // leaves it to the host at the end; null: the program makes its own.
  gui::GuiDisplay* display = nullptr;
  // The arguments a restart starts the program with again.
  std::vector<std::string> restartArguments;
  int showCommand = win::kSwShow;
};

// The process exit code: 0 after a normal run and for a second instance,
// -1 when the base map is missing or unusable.
int WinMain(const ProgramEntry& entry);

// The device context of the main window: the kit display it shows.
gui::GuiDisplay* GetMainWindowDC();

// The restart of the program after its shutdown (replaces the process and
// returns only when that failed). Tests put a recorder in its place.
using RestartFunction = bool (*)();
void SetRestartForTest(RestartFunction restart);  // null = the real restart
// Makes a window the main window outside WinMain (tests; null forgets it).
void SetMainWindowForTest(win::WindowHandle window);

}  // namespace ostrel
