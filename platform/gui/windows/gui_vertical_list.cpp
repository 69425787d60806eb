// Vertical list: rows stacked top to bottom, scrolled to keep the current row
// in view.
#include "platform/gui/windows/gui_vertical_list.h"

#include <algorithm>

#include "platform/gui/controls/gui_check_box.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/core/gui_scroll_bar.h"
#include "platform/gui/core/text_fit_check.h"

namespace ostrel::gui {

// Scrolls by moving the row widgets themselves: scrollOffset_ is how many pixels the stack is
// shifted up, and PlaceRows turns it into row positions. Each new offset first goes through
// RowAlignedOffset and MaxOffset, so that the view starts at the top of a row. The scroll bar
// counts rows while the offset counts pixels; VScrollInfo and Message convert between the two.
GuiVerticalList::GuiVerticalList(const GuiRect& rect, uint16_t id, uint16_t style) : GuiList(rect, id, style) {}

void GuiVerticalList::SetItemSpacing(int spacing) {
  spacing_ = spacing;
  LayoutRows();
}

// Once a row is hidden, an index into this list differs from one into Rows(). The scroll bar
// counts in this list, MovePage in Rows().
std::vector<GuiWidget*> GuiVerticalList::PlacedRows() const {
  std::vector<GuiWidget*> rows;
  for (GuiWidget* row : Rows()) {
    if (!row->HasStatus(kStatusHidden)) rows.push_back(row);
  }
  return rows;
}

int GuiVerticalList::ContentHeight() const {
  int height = 0;
  const std::vector<GuiWidget*> rows = PlacedRows();
  for (GuiWidget* row : rows) height += row->Rect().Height() + spacing_;
  // There is one gap fewer than rows: three rows of 20 with spacing 4 take 68. A negative spacing
  // could bring the sum below zero, hence the clamp.
  if (!rows.empty()) height -= spacing_;
  return std::max(height, 0);
}

void GuiVerticalList::PlaceRows() {
  int y = client_.top - scrollOffset_;
  for (GuiWidget* row : PlacedRows()) {
    const int height = row->Rect().Height();
    // Shift puts the top-left corner in place, so Resize then changes only the width.
    row->Shift(client_.left - row->Rect().left, y - row->Rect().top);
    row->Resize(GuiRect(client_.left, y, client_.right, y + height - 1));
    y += height + spacing_;
  }
}

// Rounds up to a row's top: with rows of 20 and no spacing, 30 becomes 40. Without rows the result
// is 0.
int GuiVerticalList::RowAlignedOffset(int offset) const {
  int top = 0;
  int last = 0;
  for (GuiWidget* row : PlacedRows()) {
    if (top >= offset) return top;
    last = top;
    top += row->Rect().Height() + spacing_;
  }
  return last;
}

// The least row-aligned offset at which the last row is in view.
int GuiVerticalList::MaxOffset() const {
  // Five rows of 20 in a view of 50 give 50, rounded up to 60; rounding down to 40 would leave the
  // last row cut.
  return RowAlignedOffset(std::max(0, ContentHeight() - client_.Height()));
}

void GuiVerticalList::LayoutRows() {
  scrollOffset_ = std::clamp(RowAlignedOffset(scrollOffset_), 0, MaxOffset());
  PlaceRows();
  // A bar that came or went changes the client area, so offset and rows are worked out again for
  // the new one.
  if (UpdateScrollBars()) {
    scrollOffset_ = std::clamp(RowAlignedOffset(scrollOffset_), 0, MaxOffset());
    PlaceRows();
  }
}

void GuiVerticalList::ScrollTo(int offset) {
  offset = std::clamp(RowAlignedOffset(offset), 0, MaxOffset());
  if (offset == scrollOffset_) return;
  scrollOffset_ = offset;
  // VScrollInfo reads the position from the rows' rectangles, so the rows must be moved before the
  // bar is updated.
  PlaceRows();
  UpdateScrollBars();
  Redraw();
}

void GuiVerticalList::ScrollIntoView(GuiWidget* row) {
  if (!row || row->HasStatus(kStatusHidden)) return;
  if (row->Rect().top < client_.top) {
    ScrollTo(scrollOffset_ - (client_.top - row->Rect().top));
  } else if (row->Rect().bottom > client_.bottom) {
    // The overhang is rounded up to a whole row: in a view of 50, a third row of 20 overhangs by
    // 10, and the list scrolls by 20.
    ScrollTo(scrollOffset_ + (row->Rect().bottom - client_.bottom));
  } else {
    UpdateScrollBars();
  }
}

GuiRect GuiVerticalList::ChildClip(const GuiWidget* child) const {
  const GuiRect clip = GuiList::ChildClip(child);
  // Only rows are held to the whole-row rule; bars and other children keep the clip from GuiList.
  if (IsNonClient(child) || !IsRow(child)) return clip;
  const GuiRect& r = child->Rect();
  const bool whole = r.top >= client_.top && r.bottom <= client_.bottom;
  // A row higher than the whole view shows what fits of it.
  const bool higherThanView = r.Height() > client_.Height();
  return whole || higherThanView ? clip : GuiRect();
}

void GuiVerticalList::Draw() {
  GuiList::Draw();
  if (!TextFitCheckOn() || (vbar_ && vbar_->IsVisible()) || !IsVisible() || !IsAttached() ||
      VisibleRect().IsEmpty()) {
    return;
  }
  for (GuiWidget* row : PlacedRows()) {
    const GuiRect& r = row->Rect();
    if (r.top >= client_.top && r.bottom <= client_.bottom) continue;
    // Stays null for a row that is neither a prompt nor a check box; the row is noted all the
    // same.
    const char* text = nullptr;
    if (const auto* prompt = dynamic_cast<const GuiPrompt*>(row)) text = prompt->Text();
    if (const auto* box = dynamic_cast<const GuiCheckBox*>(row)) text = box->Text();
    NoteRowOutOfView(this, text, client_, r);
  }
}

bool GuiVerticalList::VScrollInfo(GuiScrollInfo& info) {
  const std::vector<GuiWidget*> rows = PlacedRows();
  int first = -1;
  int fitting = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const GuiRect& r = rows[i]->Rect();
    if (r.top >= client_.top && first < 0) first = int(i);
    // A row higher than the view never counts as fitting, so this can be 0; MovePage then takes a
    // page as one row.
    if (r.top >= client_.top && r.bottom <= client_.bottom) ++fitting;
  }
  info.min = 0;
  info.max = int(rows.size());
  info.position = first < 0 ? 0 : first;
  info.step = 1;
  info.visible = fitting;
  return true;
}

void GuiVerticalList::SetScrollMode(uint8_t mode) {
  scrollMode_ = mode;
  LayoutRows();
}

void GuiVerticalList::Resize(const GuiRect& rect) {
  GuiList::Resize(rect);
  LayoutRows();
}

void GuiVerticalList::MovePage(int direction) {
  const std::vector<GuiWidget*> rows = Rows();
  if (rows.empty()) return;
  GuiScrollInfo info;
  VScrollInfo(info);
  const int page = std::max(info.visible, 1);
  const int last = int(rows.size()) - 1;
  const int from = std::max(CurrentIndex(), 0);
  // The row a page away, held at the ends; a row that cannot be selected
  // gives way to the nearest one back towards the current row.
  for (int index = std::clamp(from + direction * page, 0, last); index != from; index -= direction) {
    if (IsSelectable(rows[size_t(index)])) {
      SetSelected(rows[size_t(index)]);
      return;
    }
  }
}

int GuiVerticalList::Message(const GuiMessage& message) {
  if (message.type == kMsgVScroll) {
    const std::vector<GuiWidget*> rows = PlacedRows();
    if (rows.empty()) return 0;
    const int index = std::clamp(int(message.scrollPosition), 0, int(rows.size()) - 1);
    // The row's distance from the top of the view plus the present offset is its own offset: at
    // offset 40, a row 20 below the top gives 60.
    ScrollTo(scrollOffset_ + rows[size_t(index)]->Rect().top - client_.top);
    return 0;
  }
  if (IsKeyPressed(message, kKeyPageUp) || IsKeyPressed(message, kKeyPageDown)) {
    MovePage(message.parameter == kKeyPageUp ? -1 : 1);
    return 0;
  }
  return GuiList::Message(message);
}

}  // namespace ostrel::gui
