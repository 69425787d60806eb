// A vertical list with stretched rows: each row added gets the height
// (its height + 1) x the row factor, and starts on the last row of the one
// above it.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"

namespace ostrel {

class SpacedVerticalList : public gui::GuiVerticalList {
 public:
  SpacedVerticalList(const gui::GuiRect& rect, uint16_t id, uint16_t style, uint16_t rowFactor);

  uint16_t RowFactor() const { return rowFactor_; }
  void Add(gui::GuiWidget* row, bool draw = true) override;
  void AddToEnd(gui::GuiWidget* row, bool draw = true) override;

 private:
  void Stretch(gui::GuiWidget* row) const;
  uint16_t rowFactor_;
};

}  // namespace ostrel
