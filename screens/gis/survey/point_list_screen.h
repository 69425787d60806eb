// The full-screen pickers of the survey settings.
//
// PointListScreen is their base: a caption with a close button over a
// wrapping list (id 27, with a scroll bar while the rows do not fit). Fill
// builds the rows; ENTER on a row copies the row's text into the
// destination, calls Commit with the row, closes the picker and hands
// MsgTextEntered (16387, the other words those of the ENTER) to the window
// then on top, which knows from its own pending state which picker
// answered. ESC or the close button closes it without a result; the keys
// 5, 8, 9, 12 and 17 do nothing. ENTER on an empty list does nothing.
//
// ControlPointListScreen lists the site IDs of the control points (at most
// the maximum number of rows) in CompareSiteIds order, ids 1, 2, ...; its
// commit rewrites the control-point table in the order of the rows, saves
// it and recounts the settings check word.
//
// Nothing in the program opens them until a page opens the survey screens.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gui/windows/gui_decorated_window.h"
#include "platform/gui/windows/gui_vertical_list.h"

namespace ostrel {

class PointListScreen : public gui::GuiDecoratedWindow {
 public:
  static constexpr uint16_t kListId = 27;

  // The destination receives the chosen row's text, cut to its size.
  PointListScreen(const char* title, std::span<char> destination, int maxRows);

  int Message(const gui::GuiMessage& message) override;
  gui::GuiVerticalList* List() const { return list_; }

 protected:
  virtual void Fill() {}
  virtual void Commit(gui::GuiWidget* /*row*/) {}

  int MaxRows() const { return maxRows_; }

 private:
  void Choose(const gui::GuiMessage& trigger);

  std::span<char> destination_;
  int32_t maxRows_;
  gui::GuiVerticalList* list_ = nullptr;
};

class ControlPointListScreen : public PointListScreen {
 public:
  ControlPointListScreen(const char* title, std::span<char> destination, int maxRows);

 protected:
  void Fill() override;
  void Commit(gui::GuiWidget* row) override;

 private:
  std::vector<int> order_;  // the table index of each row, top first
};

}  // namespace ostrel
