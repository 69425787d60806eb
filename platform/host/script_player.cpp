// The script player and the paint requester.
#include "platform/host/script_player.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/host/png_file.h"
#include "platform/host/script_conditions.h"
#include "platform/win/power.h"
#include "platform/win/win_constants.h"

namespace ostrel::host {

ScriptPlayer::ScriptPlayer(const gui::GuiDisplay& display, HostSink& sink, std::vector<ScriptCommand> script,
                           std::filesystem::path shotsDir, std::filesystem::path touchDir)
    : display_(display),
      sink_(sink),
      script_(std::move(script)),
      shotsDir_(std::move(shotsDir)),
      touchDir_(std::move(touchDir)) {
  PrepareTextPatterns();
}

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
    if (script_[next_].op == ScriptOp::kUntil) {
      if (!RunUntil(script_[next_])) return;
      ++next_;
      continue;
    }
    RunStep(script_[next_++]);
  }
}

int64_t ScriptPlayer::MsUntilNextStep() {
  if (finished_) return -1;
  const uint64_t now = sink_.NowMs();
  if (until_) return until_->nextTest > now ? int64_t(until_->nextTest - now) : 0;
  return waitUntil_ > now ? int64_t(waitUntil_ - now) : -1;
}

bool ScriptPlayer::RunUntil(const ScriptCommand& cmd) {
  const uint64_t now = sink_.NowMs();
  if (!until_) {
    until_.emplace();
    until_->deadline = now + cmd.a;
    if (cmd.name == "text") until_->text.emplace(cmd.text);
  } else if (now < until_->nextTest && now < until_->deadline && !until_->awaitingStep) {
    return false;
  }
  // Tested once the program has taken the input and paint posted before:
  // at the first pump after it has, not at the next period.
  const bool stepDone = sink_.StepDone();
  // A state that counts from the step's beginning counts from here: the
  // program has taken the input before it.
  if (stepDone && !until_->started) {
    until_->started = true;
    if (ScriptConditionStart start = FindScriptConditionStart(cmd.name)) start();
  }
  if (stepDone && Holds(cmd)) {
    until_.reset();
    return true;
  }
  if (now >= until_->deadline) {
    std::string what = cmd.name;
    if (cmd.name == "text") what += " " + cmd.text;
    if (cmd.name == "pixel") {
      char colour[8];
      std::snprintf(colour, sizeof colour, "%06X", unsigned(cmd.colour));
      what += " " + std::to_string(cmd.x) + " " + std::to_string(cmd.y) + " " + colour;
    }
    std::fprintf(stderr, "ostrel: script line %d: '%s%s' did not come within %u ms\n", cmd.line,
                 cmd.negated ? "not " : "", what.c_str(), cmd.a);
    ++untilTimeouts_;
    until_.reset();
    return true;
  }
  // A paint still to come is input not yet taken: "drawn" is tested again
  // once it has been.
  until_->awaitingStep = !stepDone || (cmd.name == "drawn" && !display_.PendingInvalid().IsEmpty());
  until_->nextTest = std::min(now + kConditionPollMs, until_->deadline);
  return false;
}

bool ScriptPlayer::Holds(const ScriptCommand& cmd) {
  bool holds = false;
  if (until_->text) {
    // The surface changes only with a new generation.
    const uint64_t generation = display_.Generation();
    if (until_->testedGeneration != generation) {
      until_->textShown = until_->text->FoundIn(display_.Surface());
      until_->testedGeneration = generation;
    }
    holds = until_->textShown;
  } else if (cmd.name == "pixel") {
    holds = (display_.Surface()[cmd.y * gui::kScreenWidth + cmd.x] & 0xFFFFFF) == cmd.colour;
  } else if (cmd.name == "drawn") {
    // Everything posted before has been taken, the paint too; nothing new
    // waits to be painted.
    holds = display_.PendingInvalid().IsEmpty();
  } else if (ScriptCondition test = FindScriptCondition(cmd.name)) {
    holds = test();
  }
  return holds != cmd.negated;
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
    case ScriptOp::kUntil:
      return;
    case ScriptOp::kTouch:
      Touch(cmd.name);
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

void ScriptPlayer::Touch(const std::string& name) {
  // Opened for appending: an existing file keeps its bytes.
  std::ofstream file(touchDir_ / name, std::ios::app | std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "ostrel: touch %s: cannot create it in %s\n", name.c_str(), touchDir_.string().c_str());
    ++touchFailures_;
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
