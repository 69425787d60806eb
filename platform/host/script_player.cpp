// The script player and the paint requester.
#include "platform/host/script_player.h"

#include <cstdio>
#include <system_error>

#include "platform/host/png_file.h"
#include "platform/win/power.h"
#include "platform/win/win_constants.h"

namespace ostrel::host {

namespace {

constexpr intptr_t kKeyDownLParam = 1;            // repeat count 1
constexpr intptr_t kKeyUpLParam = 0xC0000001;     // released, previously down
constexpr uintptr_t kLeftButton = 0x0001;         // button state of a pen-down

}  // namespace

ScriptPlayer::ScriptPlayer(const gui::GuiDisplay& display, HostSink& sink, std::vector<ScriptCommand> script,
                           std::filesystem::path shotsDir)
    : display_(display), sink_(sink), script_(std::move(script)), shotsDir_(std::move(shotsDir)) {}

void ScriptPlayer::Pump() {
  while (!finished_) {
    if (sink_.NowMs() < waitUntil_) return;
    if (next_ >= script_.size()) {
      finished_ = true;
      sink_.RequestQuit();
      return;
    }
    // A snapshot shows the screen once the program has taken the input
    // before it (and painted); input itself is posted when due, so a long
    // operation that only peeks still sees a key arrive.
    if (script_[next_].op == ScriptOp::kShot && !sink_.StepDone()) return;
    RunStep(script_[next_++]);
  }
}

int64_t ScriptPlayer::MsUntilNextStep() {
  if (finished_) return -1;
  const uint64_t now = sink_.NowMs();
  return waitUntil_ > now ? int64_t(waitUntil_ - now) : -1;
}

void ScriptPlayer::PostInput(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!sink_.Post(message, wParam, lParam)) {
    std::fprintf(stderr, "ostrel: script input dropped: no main window\n");
  }
}

void ScriptPlayer::RunStep(const ScriptCommand& cmd) {
  switch (cmd.op) {
    case ScriptOp::kWait:
      waitUntil_ = sink_.NowMs() + cmd.a;
      return;
    case ScriptOp::kKey:
      PostInput(win::kWmKeyDown, cmd.a, kKeyDownLParam);
      PostInput(win::kWmKeyUp, cmd.a, kKeyUpLParam);
      break;
    case ScriptOp::kKeyDown:
      PostInput(win::kWmKeyDown, cmd.a, kKeyDownLParam);
      break;
    case ScriptOp::kKeyUp:
      PostInput(win::kWmKeyUp, cmd.a, kKeyUpLParam);
      break;
    case ScriptOp::kChar:
      PostInput(win::kWmChar, cmd.a, kKeyDownLParam);
      break;
    case ScriptOp::kTap:
      PostInput(win::kWmLButtonDown, kLeftButton, PenLParam(int(cmd.a), int(cmd.b)));
      PostInput(win::kWmLButtonUp, 0, PenLParam(int(cmd.a), int(cmd.b)));
      break;
    case ScriptOp::kShot:
      WriteShot(cmd.name);
      return;
    case ScriptOp::kBattery:
      if (cmd.a == kBatteryExternalPower) {
        win::OverrideBattery(100, true);
      } else {
        win::OverrideBattery(uint8_t(cmd.a / 10), false);
      }
      return;
    case ScriptOp::kQuit:
      finished_ = true;
      sink_.RequestQuit();
      return;
  }
  sink_.MarkStep();
}

void ScriptPlayer::WriteShot(const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(shotsDir_, ec);
  std::string error;
  if (!WritePng(shotsDir_ / (name + ".png"), display_.Surface(), gui::kScreenWidth, gui::kScreenHeight, &error)) {
    std::fprintf(stderr, "ostrel: shot %s: %s\n", name.c_str(), error.c_str());
    ++shotFailures_;
  }
}

bool PaintRequester::Pump(const gui::GuiDisplay& display, HostSink& sink) {
  const uint64_t count = display.InvalidationCount();
  if (count == lastCount_ || display.PendingInvalid().IsEmpty()) return false;
  if (!sink.Post(win::kWmPaint, 0, 0)) return false;  // no window yet: ask again later
  lastCount_ = count;
  sink.MarkStep();
  return true;
}

}  // namespace ostrel::host
