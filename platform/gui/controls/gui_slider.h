// A horizontal slider showing a value in a range (for instance 0..100) as a
// knob on a track with a scale below it.
//
// Input: with style 0x8000 it takes the focus, and key 6 (left) and 7
// (right) move the value one step down or up; a pen press or drag on the
// slider puts the value under the pen (any style). Each change made by the
// user sends signal 13 (value changed) to the parent, which reads Value();
// SetValue sends none. Keys it does not use go on to the parent.
#pragma once
#include "platform/gui/core/gui_widget.h"

namespace ostrel::gui {

class GuiSlider : public GuiWidget {
 public:
  GuiSlider(const GuiRect& rect, int minimum, int maximum, uint16_t id = 0, uint16_t style = 0x1102,
            int value = 0);

  void SetRange(int minimum, int maximum);
  void SetValue(int value, bool redraw = true);  // clamped to the range
  int Value() const { return value_; }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  int KnobX() const;  // the knob's centre
  int ValueAt(int x) const;  // the value whose knob centre lies nearest to x
  void SetStyle(uint16_t style) override;
  int Message(const GuiMessage& message) override;
  void Draw() override;

 private:
  int minimum_;
  int maximum_;
  // Sets the value from user input; signals when it changed.
  void UserSet(int value);

  int value_;
  bool dragging_ = false;
};

}  // namespace ostrel::gui
