// A list of rows with one current (selected) row.
//
// Rows are the list's children, top first: Add puts a row at the top,
// AddToEnd at the bottom. The first selectable row becomes current when the
// list is shown; a row with style bit 0x100 or status 0x20 (hidden) is never
// selectable. While the list has the focus its current row holds it (and so
// is painted highlighted); a pen tap on a row makes it current.
//
// Keys: 10 (up) selects the previous and 11 (down) the next selectable row;
// with style bit 0x2000 the selection wraps around at the ends, else it
// stays. Every change of the current row pushes the list's selection signal
// 13 (type (id + 8) * 16 + 13) to the parent with the row's id as parameter.
// With the pen-up flag a pen-up pushes a key-down ENTER (13) to the parent.
// Every row's signal mask gets bit 1 when it is added.
#pragma once
#include <vector>

#include "platform/gui/core/gui_window.h"

namespace ostrel::gui {

class GuiList : public GuiWindow {
 public:
  explicit GuiList(const GuiRect& rect, uint16_t id = 0, uint16_t style = kFrameThin);

  void Add(GuiWidget* row, bool draw = true) override;
  void AddToEnd(GuiWidget* row, bool draw = true) override;
  GuiWidget* Remove(GuiWidget* row, bool draw = true) override;
  std::vector<GuiWidget*> Rows() const;  // top to bottom (the scroll bars left out)
  int RowCount() const;

  GuiWidget* Current() const { return current_; }
  int CurrentIndex() const;  // -1 without a current row
  void SetSelected(GuiWidget* row);
  void SetSelected(int index);
  bool SelectPrevious();
  bool SelectNext();
  bool IsSelectable(const GuiWidget* row) const;

  void SetPenUpEnter(bool on) { penUpEnter_ = on; }
  bool PenUpEnter() const { return penUpEnter_; }

  int Message(const GuiMessage& message) override;
  // Places the rows; the base list leaves them where they are.
  virtual void LayoutRows() {}
  // Brings a row into the visible part of the list.
  virtual void ScrollIntoView(GuiWidget*) {}

 protected:
  void ChildGainedFocus(GuiWidget* child) override;
  void ChildGone(GuiWidget* child) override;
  bool IsRow(const GuiWidget* child) const;
  void MakeCurrent(GuiWidget* row);
  GuiWidget* FirstSelectable() const;

  GuiWidget* current_ = nullptr;
  bool penUpEnter_ = false;
};

}  // namespace ostrel::gui
