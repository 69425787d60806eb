// The window and message model of the device's window system, as the program
// uses it: windows with a window procedure, one thread-safe message queue for
// the GUI thread, timers, quit, capture, registered and broadcast messages.
//
// Any thread may post; only the GUI thread gets and dispatches. A posted
// message may carry a heap payload in wParam with a deleter: the queue owns it
// until the message is taken, and frees it when the message is never delivered
// (queue reset, window destroyed).
//
// Order and limits:
// - Messages come out in the order they were posted (so each thread's posts
//   keep their order). A queue holds 10000 messages; a post beyond fails.
// - A quit request is delivered once the queue holds nothing else: messages
//   posted before (or even after) the request are taken first. Timer messages
//   are made only when nothing else asked for is waiting.
// - A timer posts at most one message at a time: a late timer posts once, then
//   keeps its period from its original start. KillTimer also removes its
//   queued message.
// - Posting to a null or destroyed window fails and frees the payload.
//   DestroyWindow sends kWmDestroy to the procedure first, then drops the
//   window's timers and queued messages.
// - With a test clock installed, GetMessage never waits on time: it waits for
//   a post, a quit or WakeMessageLoop (tests advance the clock, then wake it).
// - Registered message numbers live as long as the process; ResetMessageLoop
//   keeps them, and also keeps the installed clock and input pump.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::win {

struct WindowObject;
using WindowHandle = WindowObject*;  // null = no window

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
using PayloadDeleter = void (*)(uintptr_t wParam);

struct WinMessage {
  WindowHandle window = nullptr;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// Monotonic milliseconds for timers. The message loop uses the system clock
// unless a test installs a fake one.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t NowMs() = 0;
};

class FakeClock : public Clock {
 public:
  uint64_t NowMs() override;
  void Advance(uint64_t ms);
 private:
  uint64_t now_ = 0;
};

// Creates a top-level window of a class, with its procedure. The window is
// recorded so that FindWindowByClass and broadcasts reach it.
WindowHandle CreateWindowOfClass(const std::string& className, const std::string& title, WindowProc proc);
void DestroyWindow(WindowHandle window);
WindowHandle FindWindowByClass(const std::string& className);
bool IsWindowValid(WindowHandle window);
void ShowWindow(WindowHandle window, int showCommand);
bool IsWindowShown(WindowHandle window);

// Posts a message to a window's queue; thread-safe. Returns false when the
// window does not exist (the payload, if any, is freed then).
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                 PayloadDeleter deleter = nullptr);

// Asks the GUI loop to end: GetMessage returns false with the code. Thread-safe.
void PostQuitMessage(int exitCode);

// Blocks until a message is there (posting timer messages as they fall due).
// Returns false on quit, with out.wParam = exit code.
bool GetMessage(WinMessage& out);
// Non-blocking: looks for a message whose number lies in [first, last]
// (0, 0 = any); removes it when remove is set.
bool PeekMessage(WinMessage& out, uint32_t first, uint32_t last, bool remove);
// Calls the window procedure of out.window; frees the payload afterwards
// unless the procedure took it over with TakePayload.
intptr_t DispatchMessage(const WinMessage& message);
// Called by a window procedure that keeps (and frees itself) the payload of
// the message it handles.
void TakePayload(const WinMessage& message);
// Calls the procedure directly (synchronous), as SendMessage does.
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The default handling of a message a window procedure does not handle:
// kWmClose destroys the window; everything else is ignored. Returns 0.
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Timers post kWmTimer with wParam = id to the window at their period.
bool SetTimer(WindowHandle window, uint32_t id, uint32_t periodMs);
bool KillTimer(WindowHandle window, uint32_t id);

void SetCapture(WindowHandle window);
void ReleaseCapture();
WindowHandle GetCapture();

// Registered messages: the same name always gives the same number (>= 0xC000).
uint32_t RegisterWindowMessage(const std::string& name);
// Posts to every top-level window and records the broadcast.
void BroadcastMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
// The names (or "#<number>" for unnamed) of every broadcast so far, in order.
std::vector<std::string> BroadcastLog();

// The host backend's input source: called by GetMessage and PeekMessage on the
// GUI thread before they look at the queue, so host input (window events,
// script steps) is turned into posted messages even while a long operation
// only peeks. The host session installs it with its waiter below
// (HostSession::InstallPump, platform/host/host_session.cpp, which
// app/main.cpp calls) and removes both at the end; without a pump GetMessage
// and PeekMessage see only what is posted.
void SetInputPump(std::function<void()> pump);
// Wakes a GetMessage that is waiting (used by host backends).
void WakeMessageLoop();

// A host backend whose own events must end GetMessage's wait (a window
// system's input): while one is installed, GetMessage waits in it instead of
// on the queue alone, for no longer than until the next timer falls due.
class InputWaiter {
 public:
  virtual ~InputWaiter() = default;
  // Called on the GUI thread with no lock held: returns when host input has
  // come (or may have), when Wake was called since the wait began or just
  // before it, or after timeoutMs (-1: no limit).
  virtual void Wait(int64_t timeoutMs) = 0;
  // Ends the wait in progress; called from any thread, at most once a wait.
  virtual void Wake() = 0;
};
// Installs the waiter (null: back to waiting on the queue). The waiter must
// outlive its installation; removing it waits for nothing, so call it on the
// GUI thread, outside GetMessage.
void SetInputWaiter(InputWaiter* waiter);

// Test and start-up support.
void SetClock(Clock* clock);  // null = system clock
uint64_t NowMs();
void ResetMessageLoop();      // drops every window, message, timer and record

}  // namespace ostrel::win
