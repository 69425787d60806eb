// The host session.
#include "platform/host/host_session.h"

#include <optional>

#include "platform/host/input_script.h"
#include "platform/host/loop_waker.h"
#include "platform/host/quit_signals.h"
#include "platform/host/script_player.h"
#include "platform/host/sdl_window.h"
#include "platform/host/text_fit_log.h"
#include "platform/win/device_clock.h"
#include "platform/win/message_loop.h"

namespace ostrel::host {

namespace {

// While the program waits for messages with the window open, it sleeps in
// the window system's event wait: window input, a post from another thread
// or the next due timer ends it.
class WindowWaiter : public win::InputWaiter {
 public:
  explicit WindowWaiter(SdlWindow& window) : window_(window) {}
  void Wait(int64_t timeoutMs) override { window_.WaitForEvent(timeoutMs); }
  void Wake() override { window_.Wake(); }

 private:
  SdlWindow& window_;
};

}  // namespace

// Members are destroyed from the last to the first, so their order matters: the waker's thread is
// joined before the waiter and the window go, and the waiter goes before the window it refers to.
struct HostSession::Impl {
  // Held by reference, so the display must outlive the session; the options are a copy.
  const gui::GuiDisplay& display;
  HostOptions options;
  WinHostSink sink;
  PaintRequester paint;
  std::optional<ScriptPlayer> player;
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<win::InputWaiter> waiter;  // a WindowWaiter while a window is open
  std::unique_ptr<LoopWaker> waker;
  std::unique_ptr<TextFitLogFile> textFit;
  std::unique_ptr<QuitSignals> quitSignals;
  std::function<void(int)> onQuitSignal;

  Impl(const gui::GuiDisplay& d, const HostOptions& o) : display(d), options(o) {}
};

HostSession::HostSession(const gui::GuiDisplay& display, const HostOptions& options)
    : impl_(std::make_unique<Impl>(display, options)) {}

// The pump, the waiter and the text sink point into this session, so they are detached before
// impl_ is freed.
HostSession::~HostSession() {
  RemovePump();
  if (impl_->textFit) gui::SetTextFitSink(nullptr);
}

// A later call replaces the action but keeps the same QuitSignals object. Once kUntilExit has been
// asked for, a later call with the default does not undo it.
void HostSession::CatchQuitSignals(std::function<void(int signal)> onSignal, QuitSignalsKept kept) {
  Impl& s = *impl_;
  s.onQuitSignal = std::move(onSignal);
  if (!s.quitSignals) s.quitSignals = std::make_unique<QuitSignals>();
  if (kept == QuitSignalsKept::kUntilExit) s.quitSignals->KeepUntilExit();
}

// The script is checked before the window opens, so a bad one fails without showing a window. A
// failure does not undo earlier steps, such as the held clock.
bool HostSession::Open(std::string* error) {
  Impl& s = *impl_;
  if (s.options.clockStartMs) win::HoldHostClockAt(*s.options.clockStartMs);
  if (!s.options.script.empty()) {
    std::vector<ScriptCommand> script;
    std::string message;
    if (!LoadInputScript(s.options.script, script, message)) {
      if (error) *error = message;
      return false;
    }
    s.player.emplace(s.display, s.sink, std::move(script), s.options.shots, s.options.root);
  }
  if (!s.options.checkTexts.empty()) {
    s.textFit = std::make_unique<TextFitLogFile>(s.options.checkTexts);
    if (!s.textFit->Ok()) {
      if (error) *error = "cannot write " + s.options.checkTexts.string();
      // textFit stays set only while it is the registered sink, which is what the destructor
      // tests.
      s.textFit.reset();
      return false;
    }
    gui::SetTextFitSink(s.textFit.get());
  }
  if (!s.options.headless) {
    s.window = std::make_unique<SdlWindow>(s.display, s.sink);
    if (!s.window->Open(error)) {
      s.window.reset();
      return false;
    }
  }
  // Without a window there is no waiter, and InstallPump then sets only the pump.
  if (s.window) s.waiter = std::make_unique<WindowWaiter>(*s.window);
  s.waker = std::make_unique<LoopWaker>();
  return true;
}

void HostSession::InstallPump() {
  // Captures this, so the pump must be removed before the session ends.
  win::SetInputPump([this] { Pump(); });
  if (impl_->waiter) win::SetInputWaiter(impl_->waiter.get());
}

void HostSession::RemovePump() {
  win::SetInputPump(nullptr);
  if (impl_->waiter) win::SetInputWaiter(nullptr);
}

void HostSession::Pump() {
  Impl& s = *impl_;
  if (s.quitSignals && s.onQuitSignal) {
    // Take() gives 0 when there is no signal to report.
    if (const int signal = s.quitSignals->Take()) s.onQuitSignal(signal);
  }
  s.paint.Pump(s.display, s.sink);
  if (s.window) s.window->Pump();
  if (s.player) {
    s.player->Pump();
    const int64_t wait = s.player->MsUntilNextStep();
    // A negative wait asks for no wake-up. With 250 the loop is woken after 250 ms, so that the
    // next step runs even if no message arrives.
    if (wait >= 0 && s.waker) s.waker->WakeAfter(uint64_t(wait));
  }
}

int HostSession::ShotFailures() const { return impl_->player ? impl_->player->ShotFailures() : 0; }

}  // namespace ostrel::host
