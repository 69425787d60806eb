// The kit of the data-collection screen tests: the navigation screens' kit
// (the real kit with the program's English fonts and texts) over the job
// engine's fixture (a device root with the two built-in libraries, fixes
// through the navigation store, job files read back with the fixture dump
// parser). Input is fed when the loop falls idle, also inside the modal
// boxes and questions, whose texts are noted as they show.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "comm/receiver/state/receiver_decode_state.h"
#include "frame/base/status_flags.h"
#include "gis/job/feature_values.h"
#include "screens/gis/feature/feature_logging_screen.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "tests/gis/job_engine_fixture.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "ui/screen/caption_bar.h"

namespace ostrel::testing {

// Feature types of "TUTORIAL.QVF".
enum TutorialType : int { kStrLight = 0, kRoad = 1, kPark = 2, kSoilGrid = 3 };

// Feet in one metre, rounded as the small distance unit's fields convert.
inline constexpr double kFeetPerMetre = 3.2808399;

struct Tap {
  int x;
  int y;
};
// A key, a pen tap, or a function run when the loop falls idle.
using Input = std::variant<int, Tap, std::function<void()>>;

class GisScreenTest : public JobEngineFixture<NavScreenTest> {
 protected:
  GisScreenTest() { StatusFlags().store(0); }
  ~GisScreenTest() override { StatusFlags().store(0); }

  // A fix that the screens accept (the receiver's fix bit set).
  void GiveFix(double latitude = 47.0, double longitude = 8.0, double seconds = 1000.0) {
    SetFix(latitude, longitude, seconds);
    StatusFlags().fetch_or(kStatusReceiverFix);
  }
  void TakeFixAway() { StatusFlags().fetch_and(~kStatusReceiverFix); }

  bool TutorialJob(const std::string& name = "TOUR") { return NewJob(name, "TUTORIAL.QVF"); }

  // Runs the loop; each time it falls idle the next input is given (the
  // top window's texts are noted first).
  void Run(std::vector<Input> inputs) { RunLoop(Feeder(std::move(inputs))); }
  // Runs an action that may show boxes or questions (modal loops of their
  // own), giving the inputs as the loops fall idle, then the loop.
  void Answering(std::vector<Input> inputs, const std::function<void()>& action) {
    std::function<bool()> feed = Feeder(std::move(inputs));
    SetIdle(feed);
    action();
    RunLoop(feed);
  }
  std::function<bool()> Feeder(std::vector<Input> inputs) {
    auto state = std::make_shared<std::pair<std::vector<Input>, size_t>>(std::move(inputs), 0);
    return [this, state]() {
      if (state->second == state->first.size()) return false;
      shown_.push_back(TopTexts());
      const Input input = state->first[state->second++];
      if (const int* key = std::get_if<int>(&input)) {
        PushKey(*key);
      } else if (const Tap* tap = std::get_if<Tap>(&input)) {
        PushTap(tap->x, tap->y);
      } else {
        std::get<std::function<void()>>(input)();
        PushTick();
      }
      return true;
    };
  }
  // A tap on the middle of a widget.
  static Tap TapOn(const gui::GuiWidget* widget) {
    const gui::GuiRect r = widget ? widget->Rect() : gui::GuiRect();
    return Tap{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // A click of a button of the top window, by a tap.
  void Click(gui::GuiWidget* button) {
    ASSERT_NE(button, nullptr);
    Run({TapOn(button)});
  }

  // Every text the top window shows (caption, prompts, rows, buttons),
  // joined with '|'.
  std::string TopTexts() const {
    gui::GuiWidget* top = desktop_->TopWindow();
    return top ? TextsOf(top) : "";
  }
  static std::string TextsOf(const gui::GuiWidget* widget) {
    std::string out;
    auto add = [&out](const char* text) {
      if (text && *text) out += (out.empty() ? "" : "|") + std::string(text);
    };
    if (auto* caption = dynamic_cast<const gui::GuiTitleBar*>(widget)) add(caption->Text());
    if (auto* prompt = dynamic_cast<const gui::GuiPrompt*>(widget)) add(prompt->Text());
    if (auto* button = dynamic_cast<const gui::GuiTextButton*>(widget)) add(button->Text());
    for (const gui::GuiWidget* child : widget->Children()) {
      const std::string inner = TextsOf(child);
      if (!inner.empty()) out += (out.empty() ? "" : "|") + inner;
    }
    return out;
  }
  static std::vector<std::string> RowTexts(const gui::GuiVerticalList* list) {
    std::vector<std::string> texts;
    if (!list) return texts;
    for (gui::GuiWidget* row : list->Rows()) {
      if (auto* item = dynamic_cast<gui::GuiTextItem*>(row)) texts.push_back(item->Text());
    }
    return texts;
  }
  // The texts noted so far that hold the piece.
  bool Showed(const std::string& piece) const {
    for (const std::string& texts : shown_) {
      if (texts.find(piece) != std::string::npos) return true;
    }
    return false;
  }

  static FeatureEntry& Entry(int index) { return GetJobDocument().entries[size_t(index)]; }
  // The tutorial's grid type laid out as columns x rows.
  static void GridLayout(int columns, int rows) {
    auto& grid = static_cast<GridFeatureTypeRecord&>(*GetJobDocument().featureTypes[kSoilGrid]);
    grid.columns = uint16_t(columns);
    grid.rows = uint16_t(rows);
  }

  std::vector<std::string> shown_;
};

}  // namespace ostrel::testing
