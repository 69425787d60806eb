// List with a current row.
#include "platform/gui/windows/gui_list.h"

#include <algorithm>

#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"

namespace ostrel::gui {

// Keeps child rows and one current row among them. Arrow keys, SetSelected and a row gaining the
// focus all end in MakeCurrent, which stores the row, scrolls to it and queues the selection
// signal for the parent. Selection moves the focus and focus moves the selection; the comparison
// with current_ in ChildGainedFocus ends that circle. Remove and ChildGone clear current_, so it
// does not outlast its row. Placing and scrolling the rows is left to overrides.
GuiList::GuiList(const GuiRect& rect, uint16_t id, uint16_t style) : GuiWindow(rect, id, style) {
  signalMask_ = SignalBit(kSignalSelect);
}

bool GuiList::IsRow(const GuiWidget* child) const { return child && !IsNonClient(child) && child->Parent() == this; }

std::vector<GuiWidget*> GuiList::Rows() const {
  std::vector<GuiWidget*> rows;
  for (GuiWidget* child : children_) {
    if (!IsNonClient(child)) rows.push_back(child);
  }
  return rows;
}

int GuiList::RowCount() const { return int(Rows().size()); }

void GuiList::Add(GuiWidget* row, bool draw) {
  if (!row) return;
  // The focus bit is added to the mask, so signals the row already sends stay on.
  row->SetSignalMask(row->SignalMask() | SignalBit(kSignalFocus));
  Attach(row, true);
  LayoutRows();
  if (draw) Redraw();
}

void GuiList::AddToEnd(GuiWidget* row, bool draw) {
  if (!row) return;
  row->SetSignalMask(row->SignalMask() | SignalBit(kSignalFocus));
  Attach(row, false);
  LayoutRows();
  if (draw) Redraw();
}

GuiWidget* GuiList::Remove(GuiWidget* row, bool draw) {
  if (row && row == current_) current_ = nullptr;
  GuiWidget* removed = GuiWindow::Remove(row, draw);
  // A list that is not visible skips the layout; kMsgShow lays the rows out later.
  if (removed && IsVisible()) LayoutRows();
  return removed;
}

void GuiList::ChildGone(GuiWidget* child) {
  if (child == current_) current_ = nullptr;
  GuiWindow::ChildGone(child);
}

bool GuiList::IsSelectable(const GuiWidget* row) const {
  return IsRow(row) && !(row->Style() & kStyleNotSelectable) && !row->HasStatus(kStatusHidden);
}

int GuiList::CurrentIndex() const {
  const std::vector<GuiWidget*> rows = Rows();
  // A null current_ matches no row and gives -1.
  auto it = std::find(rows.begin(), rows.end(), current_);
  return it == rows.end() ? -1 : int(it - rows.begin());
}

GuiWidget* GuiList::FirstSelectable() const {
  for (GuiWidget* row : Rows()) {
    if (IsSelectable(row)) return row;
  }
  return nullptr;
}

// The row becomes current: scrolled into view, and the selection signal.
void GuiList::MakeCurrent(GuiWidget* row) {
  // Compared before current_ is overwritten. A repeated choice of the same row still scrolls it
  // into view but queues no signal.
  const bool changed = row != current_;
  current_ = row;
  ScrollIntoView(row);
  if (!changed || id_ == 0 || !parent_ || !(signalMask_ & SignalBit(kSignalSelect))) return;
  // The signal type is (id + 8) * 16 + 13, so id 5 gives 221; an id that SignalFits refuses sends
  // nothing.
  if (!SignalFits(id_, kSignalSelect)) return;
  if (GuiMessageQueue* queue = GuiMessageQueue::Instance()) queue->Push(MakeSignal(kSignalSelect, int16_t(row->Id())));
}

void GuiList::SetSelected(GuiWidget* row) {
  if (!IsSelectable(row)) return;
  GuiWidget* old = current_;
  // Comes before SetFocus, so that ChildGainedFocus finds the row already current and queues no
  // second signal.
  MakeCurrent(row);
  GuiDesktop* desktop = Desktop();
  if (HasFocus() && desktop && desktop->Focus() != row && row->AcceptsFocus()) {
    desktop->SetFocus(row);
  } else if (old != row) {
    // Without a focus change the old and new rows have to be repainted here.
    if (old) old->Redraw();
    row->Redraw();
  }
}

void GuiList::SetSelected(int index) {
  const std::vector<GuiWidget*> rows = Rows();
  if (index >= 0 && index < int(rows.size())) SetSelected(rows[size_t(index)]);
}

namespace {
// The next selectable row from `from` in direction `step`, wrapping when asked.
GuiWidget* Neighbour(const GuiList& list, const std::vector<GuiWidget*>& rows, int from, int step, bool wrap) {
  const int count = int(rows.size());
  // Going up to count lets a wrapping search end on the start row itself; the callers see that it
  // equals current_ and report no move.
  for (int i = 1; i <= count; ++i) {
    int index = from + step * i;
    if (index < 0 || index >= count) {
      if (!wrap) return nullptr;
      // One added count is enough, as index stays within -count to 2 * count - 1. With 4 rows,
      // going up from row 0 gives (-1 + 4) % 4 = 3, and going down from row 3 gives (4 + 4) % 4 =
      // 0.
      index = (index + count) % count;
    }
    if (list.IsSelectable(rows[size_t(index)])) return rows[size_t(index)];
  }
  return nullptr;
}
}  // namespace

bool GuiList::SelectPrevious() {
  const std::vector<GuiWidget*> rows = Rows();
  const int index = CurrentIndex();
  // Without a current row both directions start at the first selectable row.
  GuiWidget* row = index < 0 ? FirstSelectable()
                             : Neighbour(*this, rows, index, -1, (style_ & kStyleWrapAround) != 0);
  if (!row || row == current_) return false;
  SetSelected(row);
  return true;
}

bool GuiList::SelectNext() {
  const std::vector<GuiWidget*> rows = Rows();
  const int index = CurrentIndex();
  GuiWidget* row = index < 0 ? FirstSelectable()
                             : Neighbour(*this, rows, index, 1, (style_ & kStyleWrapAround) != 0);
  if (!row || row == current_) return false;
  SetSelected(row);
  return true;
}

void GuiList::ChildGainedFocus(GuiWidget* child) {
  GuiWindow::ChildGainedFocus(child);
  if (child != current_ && IsSelectable(child)) MakeCurrent(child);
}

int GuiList::Message(const GuiMessage& message) {
  switch (message.type) {
    case kMsgShow:
      // Rows are placed before one is made current, since MakeCurrent scrolls to the row's
      // position.
      LayoutRows();
      if (!current_) {
        if (GuiWidget* first = FirstSelectable()) MakeCurrent(first);
      }
      return GuiWindow::Message(message);
    case kMsgFocusGained: {
      GuiWidget::Message(message);
      GuiDesktop* desktop = Desktop();
      if (!current_) current_ = FirstSelectable();
      // The focus is passed on only while the list itself still holds it, so a widget that has
      // taken it meanwhile keeps it.
      if (desktop && desktop->Focus() == this && current_ && current_->AcceptsFocus()) desktop->SetFocus(current_);
      return 0;
    }
    case kMsgKeyDown:
      // A typed character can carry the same code as an arrow key; it goes to the base window
      // instead.
      if ((message.parameter == kKeyUp || message.parameter == kKeyDown) && !IsTypedCharacter(message)) {
        if (message.parameter == kKeyUp) {
          SelectPrevious();
        } else {
          SelectNext();
        }
        // The key counts as handled even when the selection could not move.
        return 0;
      }
      return GuiWindow::Message(message);
    case kMsgPointerUp:
      if (penUpEnter_ && parent_) {
        if (GuiMessageQueue* queue = GuiMessageQueue::Instance()) {
          queue->Push(GuiMessage(kMsgKeyDown, kKeyEnter, parent_, this));
        }
      }
      return 0;
    default:
      if (IsSignalType(message.type) && SignalNumberOf(message.type) == kSignalFocus && IsRow(message.source)) {
        return 0;  // a row's focus signal: the list already follows the focus
      }
      return GuiWindow::Message(message);
  }
}

}  // namespace ostrel::gui
