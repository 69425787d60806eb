// A window that records every message it receives, for widget tests, and
// a navigation page that records the key-downs it receives before acting on
// them.
#pragma once
#include <vector>

#include "platform/gui/gui_window.h"
#include "screens/nav/pages/nav_page_screen.h"

namespace ostrel::testing {

class RecordingWindow : public gui::GuiWindow {
 public:
  RecordingWindow() : gui::GuiWindow(gui::GuiRect(0, 0, 239, 319), 0, gui::kFrameNone) {}
  int Message(const gui::GuiMessage& message) override {
    received.push_back(message);
    return gui::GuiWindow::Message(message);
  }
  std::vector<gui::GuiMessage> OfType(uint16_t type) const {
    std::vector<gui::GuiMessage> out;
    for (const gui::GuiMessage& m : received) {
      if (m.type == type) out.push_back(m);
    }
    return out;
  }
  std::vector<gui::GuiMessage> received;
};

class RecordingPage : public NavPageScreen {
 public:
  int Message(const gui::GuiMessage& message) override {
    if (message.type == gui::kMsgKeyDown) keys.push_back(message.parameter);
    return NavPageScreen::Message(message);
  }
  std::vector<int> keys;
};

}  // namespace ostrel::testing
