#include "ui/widgets/spaced_vertical_list.h"

namespace ostrel {

namespace {
constexpr int kShareOneRow = -1;  // a row starts on the last row of the one above
}

SpacedVerticalList::SpacedVerticalList(const gui::GuiRect& rect, uint16_t id, uint16_t style, uint16_t rowFactor)
    : gui::GuiVerticalList(rect, id, style), rowFactor_(rowFactor) {
  SetItemSpacing(kShareOneRow);
}

// A row is stretched once, when it joins the list, so that laying the list
// out again never grows it further.
void SpacedVerticalList::Stretch(gui::GuiWidget* row) const {
  const gui::GuiRect& r = row->Rect();
  const int height = (r.Height() + 1) * rowFactor_;
  row->Resize(gui::GuiRect(r.left, r.top, r.right, r.top + height - 1));
}

void SpacedVerticalList::Add(gui::GuiWidget* row, bool draw) {
  if (row) Stretch(row);
  gui::GuiVerticalList::Add(row, draw);
}

void SpacedVerticalList::AddToEnd(gui::GuiWidget* row, bool draw) {
  if (row) Stretch(row);
  gui::GuiVerticalList::AddToEnd(row, draw);
}

}  // namespace ostrel
