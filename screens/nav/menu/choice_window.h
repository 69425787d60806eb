// ChoiceWindow: a modal popup with a caption, a few centred lines of text
// and two to four buttons stacked one above the other; its modal run
// returns the id of the button chosen.
//
// Button ids from the top down: 1007, 1006, 1003, 1000 (standard close ids:
// clicking one closes the window with that id). The device keys 5, 8, 9, 12
// and 17 and ESC close it with 1007 (two buttons) or 1003 (three or four);
// every one of them but ESC then goes on to the window below. Arrows move
// the focus between the buttons and ENTER clicks the focused one; the top
// button has the focus when the window opens.
//
// The caller adds the window to the desktop and runs it modally.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gui/windows/gui_decorated_window.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_button.h"

namespace ostrel {

class ChoiceWindow : public gui::GuiDecoratedWindow {
 public:
  static constexpr int kMaxButtons = 4;
  static constexpr uint16_t kButtonIds[kMaxButtons] = {gui::kIdNo, gui::kIdYes, gui::kIdCancel, gui::kIdClose};
  // A line of the text shows at most this many bytes (never half a
  // double-byte character).
  static constexpr size_t kLineBytes = 21;

  // caption: null for none. text: lines separated by '$'. buttonCount is
  // clamped to 2..4; the texts belong to the ids 1007, 1006, 1003 and 1000,
  // those beyond the count are ignored.
  ChoiceWindow(const char* caption, const char* text, int buttonCount, const char* text1007,
               const char* text1006, const char* text1003, const char* text1000);

  int Message(const gui::GuiMessage& message) override;

  int ButtonCount() const { return buttonCount_; }
  // Button i from the top (0 .. count - 1).
  gui::GuiTextButton* Button(int i) const { return i >= 0 && i < buttonCount_ ? buttons_[i] : nullptr; }
  const std::vector<gui::GuiPrompt*>& Lines() const { return lines_; }

 private:
  void AddLines(const char* text);
  void AddButtons(const char* const texts[kMaxButtons]);

  gui::GuiTextButton* buttons_[kMaxButtons] = {};
  std::vector<gui::GuiPrompt*> lines_;
  int16_t buttonCount_ = 2;
};

}  // namespace ostrel
