// A navigation page that records the key-downs it receives before acting on
// them.
#pragma once
#include <vector>

#include "screens/nav/pages/nav_page_screen.h"

namespace ostrel::testing {

class RecordingPage : public NavPageScreen {
 public:
  int Message(const gui::GuiMessage& message) override {
    if (message.type == gui::kMsgKeyDown) keys.push_back(message.parameter);
    return NavPageScreen::Message(message);
  }
  std::vector<int> keys;
};

}  // namespace ostrel::testing
