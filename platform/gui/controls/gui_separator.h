// A divider row of a list: a grey line across, never selectable.
#pragma once
#include "platform/gui/core/gui_widget.h"

namespace ostrel::gui {

class GuiSeparator : public GuiWidget {
 public:
  static constexpr int kHeight = 5;
  explicit GuiSeparator(const GuiRect& rect = GuiRect(0, 0, 9, kHeight - 1), uint16_t id = 0);
  void Draw() override;
};

}  // namespace ostrel::gui
