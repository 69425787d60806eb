// The main window's input state and the translation of its window-system
// input into kit messages: keys (through key_translation.h), characters and
// the pen. The window procedure that dispatches the window's messages to
// these handlers, the timer and the logged vertex is the program's own
// (app/window/main_window_proc.h).
//
// Pen input: pen-down takes the pointer capture and pen-up always gives it
// back, even while pen input is blocked, so blocking the pen between the two
// never leaves the capture held.
//
// Long operations on the GUI thread store -1 in LastKeyCode and poll it;
// PollPendingKeyDowns lets them see a key pressed meanwhile.
//
// GUI thread only, except GetMainWindowHandle and PostVertexLogged (any
// thread).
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

// The main window while the program runs; null before it is made and from
// the moment the message loop has ended. Any thread may ask.
win::WindowHandle GetMainWindowHandle();
// Makes a window the main window (the program's start and end, tests; null
// forgets it); returns the one before.
win::WindowHandle SetMainWindowHandle(win::WindowHandle window);

// The window procedure's handlers of input and paint messages.
void HandleKeyDown(uint32_t virtualKey);
void HandleKeyUp(uint32_t virtualKey);
// False when the character gives no key (the default handling takes it).
bool HandleCharacter(uint32_t character);
void HandlePenDown(win::WindowHandle window, intptr_t lParam);
void HandlePenUp(intptr_t lParam);
void HandlePenDoubleClick(win::WindowHandle window, intptr_t lParam);
void HandlePaint();
// Frees the vertex a kMsgVertexLogged message carries.
void FreeLoggedVertex(uintptr_t wParam);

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

// Every input state of the main window back to its start value (tests; the
// window procedure's own reset also resets the periodic step).
void ResetMainWindowInput();

}  // namespace ostrel
