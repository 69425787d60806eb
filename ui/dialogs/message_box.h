// The information box of every screen: a titled text with an OK button,
// centred on the screen, run modally. It closes on OK, after `timeout`
// periodic ticks (kit message 29, about 700 ms each), or on ESC and the
// global keys 5, 8, 9, 12 and 17; a global key then goes on to the widget
// that holds the focus after the box has closed. Text lines break at '$'.
#pragma once
#include "platform/gui/windows/gui_decorated_window.h"

namespace ostrel {

class MessageBoxWindow : public gui::GuiDecoratedWindow {
 public:
  MessageBoxWindow(gui::GuiWidget* owner, int timeout);
  int Message(const gui::GuiMessage& message) override;
  int TicksLeft() const { return ticksLeft_; }

 private:
  gui::GuiWidget* owner_;  // recorded only
  int32_t ticksLeft_;
};

// Keys that answer a box or a question and, but ESC, go on to the window
// beneath once it has closed.
bool IsBoxClosingKey(const gui::GuiMessage& message);
// Pushes the clicked signal of a standard button to the window (the other
// words copied from `from`); with handKeyOn then a copy of `from` itself.
void PushBoxAnswer(gui::GuiWidget* window, uint16_t buttonId, const gui::GuiMessage& from, bool handKeyOn);
// The distance between the boxes' lines: the default text font's height,
// more where its glyphs would touch (gui::LinePitch).
int BoxLineHeight();

// The time-out of a box that waits for the user: 10000 ticks, about two
// hours, so in practice it stays until a key closes it.
inline constexpr int kBoxUntilKey = 10000;

void ShowMessageBox(const char* text, const char* title, gui::GuiWidget* owner, int timeout);
void ShowErrorBox(const char* text, gui::GuiWidget* owner, int timeout);

}  // namespace ostrel
