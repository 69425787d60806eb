// The yes/no question of every screen. The caller constructs the question
// (it is added to the desktop and drawn at once) and then calls Run, which
// runs it modally, frees the question and returns 1006 (Yes), 1007 (No, also
// for ESC and the keys 5, 8, 9, 12 and 17) or 19 when the program quits. A
// global key answers No and then goes on to the window beneath.
//
// Question lines break at '$'; a piece longer than 19 bytes continues on the
// next line (never inside a two-byte character).
#pragma once
#include "platform/gui/windows/gui_decorated_window.h"
#include "platform/gui/controls/gui_text_button.h"
#include "ui/base/widget_tree.h"

namespace ostrel {

constexpr int kAnswerYes = 1006;
constexpr int kAnswerNo = 1007;

class YesNoWindow : public gui::GuiDecoratedWindow {
 public:
  YesNoWindow();
  int Message(const gui::GuiMessage& message) override;

  gui::GuiTextButton* yesButton = nullptr;
  gui::GuiTextButton* noButton = nullptr;
};

class YesNoDialog {
 public:
  // yesLast 0 adds No first and Yes last (Yes in front), else the reverse.
  YesNoDialog(const char* question, const char* title, gui::GuiWidget* owner, uint8_t yesLast);
  YesNoDialog(const YesNoDialog&) = delete;
  YesNoDialog& operator=(const YesNoDialog&) = delete;

  // Frees the question; the object must not be used afterwards.
  int Run();
  YesNoWindow* Window() const { return window_; }

 private:
  ~YesNoDialog() = default;

  RememberedFocus previousFocus_;
  YesNoWindow* window_ = nullptr;
  uint8_t yesLast_ = 0;
};

}  // namespace ostrel
