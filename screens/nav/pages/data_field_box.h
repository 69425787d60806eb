// The two-part box of a navigation data field: a small header line (global
// text font, white on dark grey) over a large value (data-field value font,
// blue), split in proportion to the two fonts' heights. The box draws only
// the grey rule along the value prompt's left and top edges; the prompts
// are drawn by the widget that holds them (the given parent, or the box).
//
// The value prompt shows the caller's text buffer, which must outlive it;
// the header keeps its own copy of its label.
//
// Customizing: a page marks the field the user is choosing a kind for by
// making its header focusable and giving it the input focus, so that it
// shows in the focus colours and the page's ENTER knows which field it is.
#pragma once
#include <cstdint>

#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/core/gui_window.h"

namespace ostrel {

class DataFieldBox : public gui::GuiWindow {
 public:
  DataFieldBox(const gui::GuiRect& rect, const char* valueText, gui::GuiWidget* parent);

  // Splits the client area between header and value by the heights of "M"
  // in the two fonts: the header ends at row int((bottom - top) * hH /
  // (hH + hV) - 0.5 + top), product and ratio in single precision, the
  // subtraction and addition in double, truncated; the value takes the rows
  // below it.
  virtual void Layout();
  // The label of the kind's row of NavFieldChoiceTable; a kind without a row
  // leaves the header as it is.
  void SetLabelForKind(int32_t kind);
  // A new value font, and the rows split again.
  void SetValueFont(const gui::GuiFont* font);
  // On: the header takes the focus (the field being customised). Off: it no
  // longer takes the focus, which goes to the desktop's topmost window.
  void SetCustomizing(bool on);
  void Draw() override;

  gui::GuiPrompt* HeaderPrompt() const { return headerPrompt_; }
  gui::GuiPrompt* ValuePrompt() const { return valuePrompt_; }

 private:
  gui::GuiPrompt* valuePrompt_ = nullptr;
  gui::GuiPrompt* headerPrompt_ = nullptr;
};

}  // namespace ostrel
