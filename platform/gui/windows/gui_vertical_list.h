// A list whose rows are stacked from the top of its client area, each as
// wide as the client area and as high as it is, with the item spacing
// between them (negative: neighbours overlap). Rows with status 0x20 take no
// room. The rows scroll so that the current row is always in view; scroll
// mode 0x81 adds a vertical bar while the rows do not fit. The list shows
// whole rows only: it scrolls by rows (the top row of the view always starts
// at the top of the client area) and a row that does not fit wholly in the
// client area is not drawn, so no row shows cut at an edge. The bar counts in
// rows: range 0..row count, position the first row in view, page the rows
// that fit. Page up and page down (304, 305) move the current row by the
// rows that fit, held at the first and the last row.
#pragma once
#include "platform/gui/windows/gui_list.h"

namespace ostrel::gui {

class GuiVerticalList : public GuiList {
 public:
  explicit GuiVerticalList(const GuiRect& rect, uint16_t id = 0, uint16_t style = kFrameThin);

  void SetItemSpacing(int spacing);
  int ItemSpacing() const { return spacing_; }
  int ScrollOffset() const { return scrollOffset_; }

  void LayoutRows() override;
  void ScrollIntoView(GuiWidget* row) override;
  bool VScrollInfo(GuiScrollInfo& info) override;
  void SetScrollMode(uint8_t mode) override;
  void Resize(const GuiRect& rect) override;
  int Message(const GuiMessage& message) override;
  // A row is clipped away unless it lies wholly in the client area.
  GuiRect ChildClip(const GuiWidget* child) const override;
  // Draws the list; under the text-fit check a list without a scroll bar
  // tells of the rows it cannot show (text_fit_check.h).
  void Draw() override;

 private:
  // The scroll offset of the first row whose top is at or below `offset`
  // (the last row's when none is).
  int RowAlignedOffset(int offset) const;
  int MaxOffset() const;
  void PlaceRows();
  std::vector<GuiWidget*> PlacedRows() const;
  int ContentHeight() const;
  void ScrollTo(int offset);
  void MovePage(int direction);

  int spacing_ = 0;
  int scrollOffset_ = 0;  // pixels the rows are moved up
};

}  // namespace ostrel::gui
