// The program's only window procedure: window-system input, paint and timer
// messages of the 240 x 320 main window become kit messages on the kit queue
// (routed by the desktop; the handlers are main_window.h's), the 50 ms window
// timer drives the kit's timers and the program's periodic step
// (periodic_step.h), and a logged vertex draws the open feature's new piece.
// GUI thread only.
#pragma once
#include <cstdint>

#include "frame/window/main_window.h"
#include "platform/win/message_loop.h"

namespace ostrel {

intptr_t MainWindowProc(win::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Every state of the window procedure back to its start value: the input
// state and the periodic step (tests).
void ResetMainWindowState();

}  // namespace ostrel
