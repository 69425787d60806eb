// What the benchmarks that draw screens share: the kit's display (the
// current one while the kit lives), a message queue and a desktop over the
// whole screen, with factory settings.
#pragma once
#include "frame/settings/settings_store.h"
#include "platform/gui/base/gui_types.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"

namespace ostrel::bench {

struct ScreenKit {
  gui::GuiDisplay display;
  gui::GuiMessageQueue queue;
  gui::GuiDesktop desktop{gui::GuiRect(0, 0, gui::kScreenWidth - 1, gui::kScreenHeight - 1)};

  ScreenKit() {
    gui::GuiDisplay::SetInstance(&display);
    ResetSettingsToFactory();
  }
  ~ScreenKit() { gui::GuiDisplay::SetInstance(nullptr); }
  ScreenKit(const ScreenKit&) = delete;
  ScreenKit& operator=(const ScreenKit&) = delete;

  // Runs the desktop's loop until no message is left.
  void Settle() {
    queue.SetIdlePump([] { return false; });
    desktop.Execute();
    queue.SetIdlePump(nullptr);
  }
};

}  // namespace ostrel::bench
