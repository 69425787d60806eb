// A horizontal slider showing a value in a range (for instance 0..100) as a
// knob on a track with a scale below it.
#pragma once
#include "platform/gui/gui_widget.h"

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
  void Draw() override;

 private:
  int minimum_;
  int maximum_;
  int value_;
};

}  // namespace ostrel::gui
