// A window that records every message it receives, for widget tests.
#pragma once
#include <vector>

#include "platform/gui/core/gui_window.h"

namespace ostrel::testing {

// Stores a copy of each message before passing it to the base window, which handles it and
// supplies the return value; OfType returns the stored messages of one type in order of arrival,
// since nothing here clears them.
class RecordingWindow : public gui::GuiWindow {
 public:
  RecordingWindow() : gui::GuiWindow(gui::GuiRect(0, 0, 239, 319), 0, gui::kFrameNone) {}
  int Message(const gui::GuiMessage& message) override {
    received.push_back(message);
    return gui::GuiWindow::Message(message);
  }
  std::vector<gui::GuiMessage> OfType(gui::MessageType type) const {
    std::vector<gui::GuiMessage> out;
    for (const gui::GuiMessage& m : received) {
      if (m.type == type) out.push_back(m);
    }
    return out;
  }
  std::vector<gui::GuiMessage> received;
};

}  // namespace ostrel::testing
