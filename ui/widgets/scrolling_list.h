// A vertical list of rows for the waypoint, symbol and search screens (kit
// type 162): neighbouring rows share their frame lines (item spacing -2); a
// row without a frame has no lines to share and grows by two blank rows
// above and below its text when it joins the list, so that only those
// overlap its neighbours (the accent of a capital on its text's first row
// stays its own). The selected row is kept in view, up and down move the
// selection (with style 0x2000 wrapping at the ends) and a pen tap becomes a
// key-down ENTER for the parent. Every change of the selected row pushes the list's signal
// 13 (parameter = the row's id) to the parent.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"

namespace ostrel {

class ScrollingList : public gui::GuiVerticalList {
 public:
  static constexpr uint16_t kTypeScrollingList = 162;
  static constexpr int kItemSpacing = -2;

  ScrollingList(const gui::GuiRect& rect, uint16_t id, uint16_t style);

  // True when the last key move wrapped around the list's end.
  bool Wrapped() const { return wrapped_; }
  int Message(const gui::GuiMessage& message) override;
  void Add(gui::GuiWidget* row, bool draw = true) override;
  void AddToEnd(gui::GuiWidget* row, bool draw = true) override;

 private:
  void Grow(gui::GuiWidget* row) const;
  bool wrapped_ = false;
};

}  // namespace ostrel
