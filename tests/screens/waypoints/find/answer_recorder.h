// The screen beneath the find screens in their tests: it records the
// answers that reach it, a waypoint chosen (kMsgWaypointChosen) or a search
// screen's answer (kMsgSearchScreenAnswer).
#pragma once
#include <utility>
#include <vector>

#include "platform/gui/base/gui_message.h"
#include "screens/common/screen_messages.h"
#include "ui/screen/titled_screen.h"

namespace ostrel::testing {

class AnswerRecorder : public TitledScreen {
 public:
  explicit AnswerRecorder(const char* title = "Page") : TitledScreen(title, false) {}
  int Message(const gui::GuiMessage& message) override {
    if (message.type == kMsgWaypointChosen || message.type == kMsgSearchScreenAnswer)
      answers.push_back({message.type, message.parameter, int(message.word), message.source});
    return TitledScreen::Message(message);
  }

  struct Answer {
    gui::MessageType type;
    int parameter, word;
    gui::GuiWidget* source;
  };
  // Every answer, in the order they came.
  std::vector<Answer> answers;

  // The waypoints chosen: the parameter and the word of each.
  std::vector<std::pair<int, int>> Chosen() const {
    std::vector<std::pair<int, int>> chosen;
    for (const Answer& a : answers)
      if (a.type == kMsgWaypointChosen) chosen.push_back({a.parameter, a.word});
    return chosen;
  }
  // The waypoints chosen (the word of each).
  std::vector<int> ChosenWaypoints() const {
    std::vector<int> waypoints;
    for (const Answer& a : answers)
      if (a.type == kMsgWaypointChosen) waypoints.push_back(a.word);
    return waypoints;
  }
};

}  // namespace ostrel::testing
