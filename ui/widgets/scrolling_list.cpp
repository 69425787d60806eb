/*
 * Adjusts frameless rows to the negative item spacing before handing them to the base list, and
 * compares the selection before and after a key move to detect wrapping.
 */
#include "ui/widgets/scrolling_list.h"

namespace ostrel {

ScrollingList::ScrollingList(const gui::GuiRect& rect, uint16_t id, uint16_t style)
    : gui::GuiVerticalList(rect, id, style) {
  type_ = kTypeScrollingList;
  SetItemSpacing(kItemSpacing);
  SetPenUpEnter(true);
}

// A row is grown once, when it joins the list.
void ScrollingList::Grow(gui::GuiWidget* row) const {
  if (row->FrameWidth() > 0) return;
  const gui::GuiRect& r = row->Rect();
  // Subtracting twice the negative spacing adds 4 rows: a bottom of 11 becomes 15.
  row->Resize(gui::GuiRect(r.left, r.top, r.right, r.bottom - 2 * kItemSpacing));
}

void ScrollingList::Add(gui::GuiWidget* row, bool draw) {
  if (row) Grow(row);
  gui::GuiVerticalList::Add(row, draw);
}

void ScrollingList::AddToEnd(gui::GuiWidget* row, bool draw) {
  if (row) Grow(row);
  gui::GuiVerticalList::AddToEnd(row, draw);
}

int ScrollingList::Message(const gui::GuiMessage& message) {
  const bool move = (gui::IsKeyPressed(message, gui::kKeyUp) || gui::IsKeyPressed(message, gui::kKeyDown)) && Current();
  if (!move) return gui::GuiVerticalList::Message(message);
  const int before = CurrentIndex();
  const int result = gui::GuiVerticalList::Message(message);
  const int after = CurrentIndex();
  // Going down from the last of five rows to the first gives 4 to 0, a wrap; an unchanged index is
  // none.
  wrapped_ = message.parameter == gui::kKeyDown ? after < before : after > before;
  return result;
}

}  // namespace ostrel
