#include "platform/win/message_loop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/win/win_constants.h"

namespace ostrel::win {

struct WindowObject {
  std::string className;
  std::string title;
  WindowProc proc = nullptr;
  bool shown = false;
  bool destroying = false;
};

namespace {

// As many posted messages as one queue holds; a post beyond fails (and frees
// its payload), so a runaway poster cannot exhaust memory.
constexpr size_t kQueueLimit = 10000;

struct Posted {
  WinMessage message;
  PayloadDeleter deleter = nullptr;
};

struct Timer {
  WindowHandle window = nullptr;
  uint32_t id = 0;
  uint64_t periodMs = 1;
  uint64_t dueMs = 0;
};

// Payloads to free once the lock is released (a deleter may post again).
using Releases = std::vector<Posted>;

void FreePayloads(const Releases& releases) {
  for (const Posted& p : releases) {
    if (p.deleter) p.deleter(p.message.wParam);
  }
}

struct LoopState {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::unique_ptr<WindowObject>> windows;
  // Destroyed windows are kept until the reset, so that a stale handle never
  // compares equal to a window made later.
  std::vector<std::unique_ptr<WindowObject>> destroyed;
  std::deque<Posted> queue;
  std::vector<Posted> delivered;  // taken with a payload, not yet dispatched
  std::vector<Timer> timers;
  bool quitPending = false;
  int quitCode = 0;
  bool wakePending = false;
  WindowHandle capture = nullptr;
  std::map<std::string, uint32_t> registered;  // upper-cased name -> number
  std::vector<std::string> registeredNames;    // by number - kFirstRegisteredMessage
  std::vector<std::string> broadcasts;
  std::shared_ptr<const std::function<void()>> pump;
  InputWaiter* waiter = nullptr;
  bool waiterWaiting = false;  // the GUI thread is inside waiter->Wait
  bool waiterWoken = false;    // Wake was called during this wait
};

// Never destroyed: worker threads may still post while the process ends.
LoopState& State() {
  static LoopState* state = new LoopState;
  return *state;
}

std::atomic<Clock*> installedClock{nullptr};

uint64_t SystemNowMs() {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

bool IsLive(const LoopState& s, WindowHandle window) {
  if (!window) return false;
  return std::any_of(s.windows.begin(), s.windows.end(), [&](const auto& w) { return w.get() == window; });
}

bool InRange(uint32_t message, uint32_t first, uint32_t last) {
  if (first == 0 && last == 0) return true;
  return message >= first && message <= last;
}

bool SameMessage(const WinMessage& a, const WinMessage& b) {
  return a.window == b.window && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

// Tells a waiting GetMessage that something changed. Call with the lock held.
void NotifyChange(LoopState& s) {
  s.changed.notify_all();
  if (s.waiterWaiting && !s.waiterWoken) {
    s.waiterWoken = true;
    s.waiter->Wake();
  }
}

// Appends to the queue unless it is full. Call with the lock held.
bool Enqueue(LoopState& s, const Posted& posted) {
  if (s.queue.size() >= kQueueLimit) return false;
  s.queue.push_back(posted);
  NotifyChange(s);
  return true;
}

bool IsTimerQueued(const LoopState& s, const Timer& t) {
  return std::any_of(s.queue.begin(), s.queue.end(), [&](const Posted& p) {
    return p.message.window == t.window && p.message.message == kWmTimer && p.message.wParam == t.id;
  });
}

// Posts one timer message for each timer that has fallen due (none while one
// of the same timer still waits in the queue) and moves its due time to the
// next point of its period after now: a late timer posts once, not a burst.
void PostDueTimers(LoopState& s, uint64_t now) {
  for (Timer& t : s.timers) {
    if (now < t.dueMs) continue;
    if (!IsTimerQueued(s, t)) Enqueue(s, Posted{{t.window, kWmTimer, t.id, 0}, nullptr});
    t.dueMs += t.periodMs * ((now - t.dueMs) / t.periodMs + 1);
  }
}

// Takes (or copies) the first queued message in the range. A taken payload is
// kept in the delivered list until DispatchMessage or TakePayload.
bool TakeMatching(LoopState& s, WinMessage& out, uint32_t first, uint32_t last, bool remove) {
  auto it = std::find_if(s.queue.begin(), s.queue.end(),
                         [&](const Posted& p) { return InRange(p.message.message, first, last); });
  if (it == s.queue.end()) return false;
  out = it->message;
  if (remove) {
    if (it->deleter) s.delivered.push_back(*it);
    s.queue.erase(it);
  }
  return true;
}

enum class Found { kMessage, kQuit, kNothing };

// One look at the queue: posted messages first, then the quit request (so
// quit comes once everything posted before it has been taken), then timers.
Found Look(LoopState& s, WinMessage& out, uint32_t first, uint32_t last, bool remove) {
  s.wakePending = false;
  if (TakeMatching(s, out, first, last, remove)) return Found::kMessage;
  if (s.quitPending && InRange(kWmQuit, first, last)) {
    out = WinMessage{nullptr, kWmQuit, uintptr_t(intptr_t(s.quitCode)), 0};
    if (remove) s.quitPending = false;
    return Found::kQuit;
  }
  PostDueTimers(s, NowMs());
  if (TakeMatching(s, out, first, last, remove)) return Found::kMessage;
  return Found::kNothing;
}

void RunInputPump() {
  thread_local bool pumping = false;
  if (pumping) return;
  std::shared_ptr<const std::function<void()>> pump;
  {
    std::lock_guard lock(State().mutex);
    pump = State().pump;
  }
  if (!pump) return;
  pumping = true;
  (*pump)();
  pumping = false;
}

// Milliseconds until the next timer falls due (0 when one is due); -1 when
// no timer runs or the clock is a test's, which moves only when the test
// moves it.
int64_t MsToNextTimer(const LoopState& s) {
  if (installedClock.load() || s.timers.empty()) return -1;
  uint64_t due = std::min_element(s.timers.begin(), s.timers.end(), [](const Timer& a, const Timer& b) {
                   return a.dueMs < b.dueMs;
                 })->dueMs;
  uint64_t now = NowMs();
  return due > now ? int64_t(due - now) : 0;
}

// Waits for a post, a quit, a wake-up or the next due timer; with an input
// waiter installed, also for host input, in the waiter.
void WaitForChange(LoopState& s, std::unique_lock<std::mutex>& lock) {
  auto ready = [&] { return !s.queue.empty() || s.quitPending || s.wakePending; };
  if (ready()) return;
  const int64_t timeout = MsToNextTimer(s);
  if (timeout == 0) return;
  if (s.waiter != nullptr) {
    InputWaiter* waiter = s.waiter;
    s.waiterWaiting = true;
    s.waiterWoken = false;
    lock.unlock();
    waiter->Wait(timeout);
    lock.lock();
    s.waiterWaiting = false;
    return;
  }
  if (timeout < 0) {
    s.changed.wait(lock, ready);
  } else {
    s.changed.wait_for(lock, std::chrono::milliseconds(timeout), ready);
  }
}

// Removes what belongs to a window: its timers and its queued messages.
void DropWindowLocked(LoopState& s, WindowHandle window, Releases& releases) {
  std::erase_if(s.timers, [&](const Timer& t) { return t.window == window; });
  for (auto it = s.queue.begin(); it != s.queue.end();) {
    if (it->message.window != window) {
      ++it;
      continue;
    }
    releases.push_back(*it);
    it = s.queue.erase(it);
  }
  if (s.capture == window) s.capture = nullptr;
  auto it = std::find_if(s.windows.begin(), s.windows.end(), [&](const auto& w) { return w.get() == window; });
  s.destroyed.push_back(std::move(*it));
  s.windows.erase(it);
}

}  // namespace

static_assert(std::atomic_ref<uint64_t>::required_alignment <= alignof(uint64_t));

// A test advances the clock from its own thread while the GUI thread reads it.
uint64_t FakeClock::NowMs() { return std::atomic_ref<uint64_t>(now_).load(); }

void FakeClock::Advance(uint64_t ms) { std::atomic_ref<uint64_t>(now_).fetch_add(ms); }

WindowHandle CreateWindowOfClass(const std::string& className, const std::string& title, WindowProc proc) {
  auto window = std::make_unique<WindowObject>();
  window->className = className;
  window->title = title;
  window->proc = proc;
  LoopState& s = State();
  std::lock_guard lock(s.mutex);
  s.windows.push_back(std::move(window));
  return s.windows.back().get();
}

void DestroyWindow(WindowHandle window) {
  LoopState& s = State();
  WindowProc proc = nullptr;
  {
    std::lock_guard lock(s.mutex);
    if (!IsLive(s, window) || window->destroying) return;
    window->destroying = true;
    proc = window->proc;
  }
  if (proc) proc(window, kWmDestroy, 0, 0);
  Releases releases;
  {
    std::lock_guard lock(s.mutex);
    if (IsLive(s, window)) DropWindowLocked(s, window, releases);
  }
  FreePayloads(releases);
}

WindowHandle FindWindowByClass(const std::string& className) {
  LoopState& s = State();
  std::string wanted = UpperAscii(className);
  std::lock_guard lock(s.mutex);
  for (const auto& w : s.windows) {
    if (!w->destroying && UpperAscii(w->className) == wanted) return w.get();
  }
  return nullptr;
}

bool IsWindowValid(WindowHandle window) {
  std::lock_guard lock(State().mutex);
  return IsLive(State(), window);
}

void ShowWindow(WindowHandle window, int showCommand) {
  std::lock_guard lock(State().mutex);
  if (IsLive(State(), window)) window->shown = showCommand != kSwHide;
}

bool IsWindowShown(WindowHandle window) {
  std::lock_guard lock(State().mutex);
  return IsLive(State(), window) && window->shown;
}

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam, PayloadDeleter deleter) {
  LoopState& s = State();
  {
    std::lock_guard lock(s.mutex);
    if (IsLive(s, window) && Enqueue(s, Posted{{window, message, wParam, lParam}, deleter})) return true;
  }
  if (deleter) deleter(wParam);
  return false;
}

void PostQuitMessage(int exitCode) {
  LoopState& s = State();
  std::lock_guard lock(s.mutex);
  s.quitPending = true;
  s.quitCode = exitCode;
  NotifyChange(s);
}

bool GetMessage(WinMessage& out) {
  LoopState& s = State();
  for (;;) {
    RunInputPump();
    std::unique_lock lock(s.mutex);
    Found found = Look(s, out, 0, 0, true);
    if (found != Found::kNothing) return found == Found::kMessage;
    WaitForChange(s, lock);
  }
}

bool PeekMessage(WinMessage& out, uint32_t first, uint32_t last, bool remove) {
  RunInputPump();
  LoopState& s = State();
  std::lock_guard lock(s.mutex);
  return Look(s, out, first, last, remove) != Found::kNothing;
}

intptr_t DispatchMessage(const WinMessage& message) {
  LoopState& s = State();
  WindowProc proc = nullptr;
  {
    std::lock_guard lock(s.mutex);
    if (IsLive(s, message.window)) proc = message.window->proc;
  }
  intptr_t result = proc ? proc(message.window, message.message, message.wParam, message.lParam) : 0;
  Releases releases;
  {
    std::lock_guard lock(s.mutex);
    auto it = std::find_if(s.delivered.begin(), s.delivered.end(),
                           [&](const Posted& p) { return SameMessage(p.message, message); });
    if (it != s.delivered.end()) {
      releases.push_back(*it);
      s.delivered.erase(it);
    }
  }
  FreePayloads(releases);
  return result;
}

void TakePayload(const WinMessage& message) {
  LoopState& s = State();
  std::lock_guard lock(s.mutex);
  auto it = std::find_if(s.delivered.begin(), s.delivered.end(),
                         [&](const Posted& p) { return SameMessage(p.message, message); });
  if (it != s.delivered.end()) s.delivered.erase(it);
}

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowProc proc = nullptr;
  {
    std::lock_guard lock(State().mutex);
    if (IsLive(State(), window)) proc = window->proc;
  }
  return proc ? proc(window, message, wParam, lParam) : 0;
}

intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t) {
  if (message == kWmClose) DestroyWindow(window);
  return 0;
}

bool SetTimer(WindowHandle window, uint32_t id, uint32_t periodMs) {
  LoopState& s = State();
  std::lock_guard lock(s.mutex);
  if (!IsLive(s, window)) return false;
  uint64_t period = std::max<uint64_t>(periodMs, 1);
  Timer timer{window, id, period, NowMs() + period};
  auto it = std::find_if(s.timers.begin(), s.timers.end(),
                         [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it != s.timers.end()) {
    *it = timer;
  } else {
    s.timers.push_back(timer);
  }
  NotifyChange(s);  // a waiting GetMessage recomputes its deadline
  return true;
}

// A killed timer posts nothing more: its message still in the queue goes too.
bool KillTimer(WindowHandle window, uint32_t id) {
  LoopState& s = State();
  std::lock_guard lock(s.mutex);
  size_t removed = std::erase_if(s.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
  std::erase_if(s.queue, [&](const Posted& p) {
    return p.message.window == window && p.message.message == kWmTimer && p.message.wParam == id;
  });
  return removed > 0;
}

void SetCapture(WindowHandle window) {
  std::lock_guard lock(State().mutex);
  if (IsLive(State(), window)) State().capture = window;
}

void ReleaseCapture() {
  std::lock_guard lock(State().mutex);
  State().capture = nullptr;
}

WindowHandle GetCapture() {
  std::lock_guard lock(State().mutex);
  return State().capture;
}

uint32_t RegisterWindowMessage(const std::string& name) {
  if (name.empty()) return 0;
  LoopState& s = State();
  std::lock_guard lock(s.mutex);
  std::string key = UpperAscii(name);
  auto it = s.registered.find(key);
  if (it != s.registered.end()) return it->second;
  if (s.registeredNames.size() > 0xFFFF - kFirstRegisteredMessage) return 0;
  uint32_t number = kFirstRegisteredMessage + uint32_t(s.registeredNames.size());
  s.registered.emplace(key, number);
  s.registeredNames.push_back(name);
  return number;
}

void BroadcastMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  LoopState& s = State();
  std::lock_guard lock(s.mutex);
  uint32_t index = message - kFirstRegisteredMessage;
  bool named = message >= kFirstRegisteredMessage && index < s.registeredNames.size();
  s.broadcasts.push_back(named ? s.registeredNames[index] : "#" + std::to_string(message));
  for (const auto& w : s.windows) Enqueue(s, Posted{{w.get(), message, wParam, lParam}, nullptr});
}

std::vector<std::string> BroadcastLog() {
  std::lock_guard lock(State().mutex);
  return State().broadcasts;
}

void SetInputPump(std::function<void()> pump) {
  auto shared = pump ? std::make_shared<const std::function<void()>>(std::move(pump)) : nullptr;
  std::lock_guard lock(State().mutex);
  State().pump = std::move(shared);
}

void WakeMessageLoop() {
  LoopState& s = State();
  std::lock_guard lock(s.mutex);
  s.wakePending = true;
  NotifyChange(s);
}

void SetInputWaiter(InputWaiter* waiter) {
  LoopState& s = State();
  std::lock_guard lock(s.mutex);
  s.waiter = waiter;
}

void SetClock(Clock* clock) {
  installedClock.store(clock);
  WakeMessageLoop();
}

uint64_t NowMs() {
  Clock* clock = installedClock.load();
  return clock ? clock->NowMs() : SystemNowMs();
}

void ResetMessageLoop() {
  LoopState& s = State();
  Releases releases;
  {
    std::lock_guard lock(s.mutex);
    releases.assign(s.queue.begin(), s.queue.end());
    releases.insert(releases.end(), s.delivered.begin(), s.delivered.end());
    s.queue.clear();
    s.delivered.clear();
    s.windows.clear();
    s.destroyed.clear();
    s.timers.clear();
    s.quitPending = false;
    s.quitCode = 0;
    s.wakePending = false;
    s.capture = nullptr;
    s.broadcasts.clear();
  }
  FreePayloads(releases);
}

}  // namespace ostrel::win
