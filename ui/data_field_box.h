// The two-part box of a navigation data field: a small header line (global
// text font, white on dark grey) over a large value (data-field value font,
// blue), split in proportion to the two fonts' heights. The box draws only
// the grey rule along the value prompt's left and top edges; the prompts
// are drawn by the widget that holds them (the given parent, or the box).
//
// The value prompt shows the caller's text buffer, which must outlive it.
#pragma once
#include "platform/gui/gui_prompt.h"
#include "platform/gui/gui_window.h"

namespace ostrel {

class DataFieldBox : public gui::GuiWindow {
 public:
  DataFieldBox(const gui::GuiRect& rect, const char* valueText, gui::GuiWidget* parent);

  // Splits the client area between header and value by the fonts' heights.
  void Layout();
  void Draw() override;

  gui::GuiPrompt* HeaderPrompt() const { return headerPrompt_; }
  gui::GuiPrompt* ValuePrompt() const { return valuePrompt_; }

 private:
  gui::GuiPrompt* valuePrompt_ = nullptr;
  gui::GuiPrompt* headerPrompt_ = nullptr;
};

}  // namespace ostrel
