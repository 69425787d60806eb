// The display contrast popup: a slider showing the contrast as a percentage
// over sixteen colour bars of the palette. Left and right (or the pen on
// the slider) try a level at once; ENTER keeps it in DisplayContrast, ESC
// and the page keys put the stored level back.
#pragma once
#include <cstdint>

#include "platform/gui/controls/gui_slider.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

// 100 + 100 x (level - base - 16) / 16, truncated toward zero: 100 at the
// highest level base + 16, 0 at base.
int ContrastToPercent(int level);

class ContrastScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kSliderId = 5;
  static constexpr int kLevelSteps = 16;

  ContrastScreen();
  int Message(const gui::GuiMessage& message) override;

  int Level() const { return level_; }
  int Percent() const { return percent_; }
  gui::GuiSlider* Slider() const { return slider_; }

 private:
  void TryLevel(int level);

  int16_t level_;
  int16_t percent_;
  gui::GuiSlider* slider_ = nullptr;
};

}  // namespace ostrel
