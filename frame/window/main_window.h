// The program's only window procedure: window-system input, paint and timer
// messages of the 240 x 320 main window become kit messages on the kit queue
// (routed by the desktop), and the 50 ms window timer drives the kit's timers
// and the program's periodic step (periodic_step.h).
//
// Pen input: pen-down takes the pointer capture and pen-up always gives it
// back, even while pen input is blocked, so blocking the pen between the two
// never leaves the capture held.
//
// Long operations on the GUI thread store -1 in LastKeyCode and poll it;
// PollPendingKeyDowns lets them see a key pressed meanwhile.
//
// GUI thread only, except PostVertexLogged (any thread).
#pragma once
#include <cstdint>

#include "platform/win/message_loop.h"

namespace ostrel {

// Posted by the GIS logging code after it logged a vertex.
constexpr uint32_t kMsgVertexLogged = 0x471;

// The previous vertex that comes with kMsgVertexLogged.
struct LoggedVertex {
  int32_t x;
  int32_t y;
};

intptr_t MainWindowProc(win::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

void SetPenInputBlocked(uint32_t flag);
bool IsPenInputBlocked();
void SetLastKeyCode(int16_t code);
int16_t GetLastKeyCode();
// Key-down messages of the held key so far; 0 after its key-up.
int16_t GetKeyRepeatCount();

// Takes the key-down messages waiting for the main window (running the host
// input first) and translates them as the window procedure does: the kit
// gets its key messages and LastKeyCode the key, without anything else
// being dispatched. True when a key-down was taken.
bool PollPendingKeyDowns();
// The same for the key-downs of one window (key-downs of other windows are
// dispatched as they come).
bool PollPendingKeyDownsOf(win::WindowHandle window);

// Posts kMsgVertexLogged to the main window; previous may be null. The
// message owns its copy of the vertex: it is freed when the message is
// handled or never delivered. False when there is no main window.
bool PostVertexLogged(const LoggedVertex* previous);

// Every state of the window procedure back to its start value (tests).
void ResetMainWindowState();

}  // namespace ostrel
