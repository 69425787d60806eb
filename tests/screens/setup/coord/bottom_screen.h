// The window at the bottom of a coordinate screen test: it records the keys
// that the screens above hand down to it, and swallows them.
#pragma once
#include <vector>

#include "ui/screen/basic_screen.h"

namespace ostrel::testing {

class BottomScreen : public BasicScreen {
 public:
  BottomScreen() : BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameThin) {}
  int Message(const gui::GuiMessage& message) override {
    if (message.type == gui::kMsgKeyDown) {
      keys.push_back(message.parameter);
      return 0;
    }
    return BasicScreen::Message(message);
  }
  std::vector<int> keys;
};

}  // namespace ostrel::testing
