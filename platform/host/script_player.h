// Plays an input script (input_script.h) on the program's timeline, which
// follows the sink's clock: input steps post window messages to the main
// window when they are due, a wait lets the program run, a shot writes the
// display to a PNG once the program has dispatched the input and paint posted
// before it (the sink's step marker), so it shows their effect; an until
// step tests its condition once the program has taken the input and paint
// before it (at the first pump after), then every kConditionPollMs, until it
// holds or its limit has passed. "drawn" holds as soon as that is so and
// nothing new waits to be painted. When the script ends without quit, the
// player requests the quit itself.
#pragma once
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/gui/core/display.h"
#include "platform/host/host_sink.h"
#include "platform/host/input_script.h"
#include "platform/host/text_finder.h"

namespace ostrel::host {

constexpr uint32_t kConditionPollMs = 50;

// An until step in progress. It stands outside the player: a nested class
// with default member initialisers is not yet default-constructible inside
// its enclosing class, where clang checks std::optional<UntilStep>.
struct UntilStep {
  uint64_t deadline = 0;
  uint64_t nextTest = 0;
  std::optional<AnyFontText> text;
  std::optional<uint64_t> testedGeneration;  // of the display when the text was last looked for
  bool textShown = false;
  bool awaitingStep = false;  // the last test found input or a paint not yet taken
  bool started = false;       // the program had taken the input before the step
};

class ScriptPlayer {
 public:
  // touchDir: the folder of the files the touch step creates (the device
  // root).
  ScriptPlayer(const gui::GuiDisplay& display, HostSink& sink, std::vector<ScriptCommand> script,
               std::filesystem::path shotsDir, std::filesystem::path touchDir);

  // Runs every step that is due; called from the message loop's input pump.
  void Pump();
  bool Finished() const { return finished_; }
  // Milliseconds until a running wait ends or an until step tests its
  // condition again; -1 when not waiting on time.
  int64_t MsUntilNextStep();
  int ShotFailures() const { return shotFailures_; }
  // The until steps whose condition did not hold within their limit, and
  // the touch steps that could not create their file.
  int UntilTimeouts() const { return untilTimeouts_; }
  int TouchFailures() const { return touchFailures_; }

 private:
  // True once the until step is over (held or timed out).
  bool RunUntil(const ScriptCommand& cmd);
  bool Holds(const ScriptCommand& cmd);
  void RunStep(const ScriptCommand& cmd);
  void WriteShot(const std::string& name);
  void Touch(const std::string& name);
  void PostInput(uint32_t message, uintptr_t wParam, intptr_t lParam);

  const gui::GuiDisplay& display_;
  HostSink& sink_;
  std::vector<ScriptCommand> script_;
  std::filesystem::path shotsDir_;
  std::filesystem::path touchDir_;
  size_t next_ = 0;
  uint64_t waitUntil_ = 0;
  std::optional<UntilStep> until_;  // the until step in progress
  bool finished_ = false;
  int shotFailures_ = 0;
  int untilTimeouts_ = 0;
  int touchFailures_ = 0;
};

// Posts a paint message when the display was invalidated since the last one,
// so that the program redraws; followed by a step marker.
class PaintRequester {
 public:
  bool Pump(const gui::GuiDisplay& display, HostSink& sink);  // true when it posted

 private:
  uint64_t lastCount_ = 0;
};

}  // namespace ostrel::host
