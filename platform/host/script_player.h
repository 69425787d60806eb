// Plays an input script (input_script.h) on the program's timeline, which
// follows the sink's clock: input steps post window messages to the main
// window when they are due, a wait lets the program run, a shot writes the
// display to a PNG once the program has dispatched the input and paint posted
// before it (the sink's step marker), so it shows their effect. When the
// script ends without quit, the player requests the quit itself.
#pragma once
#include <filesystem>
#include <vector>

#include "platform/gui/display.h"
#include "platform/host/host_sink.h"
#include "platform/host/input_script.h"

namespace ostrel::host {

class ScriptPlayer {
 public:
  ScriptPlayer(const gui::GuiDisplay& display, HostSink& sink, std::vector<ScriptCommand> script,
               std::filesystem::path shotsDir);

  // Runs every step that is due; called from the message loop's input pump.
  void Pump();
  bool Finished() const { return finished_; }
  // Milliseconds until a running wait ends; -1 when not waiting on time.
  int64_t MsUntilNextStep();
  int ShotFailures() const { return shotFailures_; }

 private:
  void RunStep(const ScriptCommand& cmd);
  void WriteShot(const std::string& name);
  void PostInput(uint32_t message, uintptr_t wParam, intptr_t lParam);

  const gui::GuiDisplay& display_;
  HostSink& sink_;
  std::vector<ScriptCommand> script_;
  std::filesystem::path shotsDir_;
  size_t next_ = 0;
  uint64_t waitUntil_ = 0;
  bool finished_ = false;
  int shotFailures_ = 0;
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
