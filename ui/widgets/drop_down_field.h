// A choice field: a prompt showing the chosen text with a down arrow at its
// right; ENTER (or a pen tap) opens a list of the choices under the field,
// or above it when the list would pass the bottom of the parent. In the open
// list up and down move the choice (wrapping); ENTER takes it, closes the
// list and passes the field's signal 13 (parameter = the chosen value) to the
// parent; ESC closes the list and keeps the value.
//
// The choice table is not copied; each entry points at a text pointer (so an
// entry of the UI texts follows the language) and ends with an entry whose
// text pointer is null. The list holds the choices in reverse table order
// unless table order is asked for.
#pragma once
#include <cstdint>

#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "platform/gui/core/gui_window.h"

namespace ostrel {

struct DropDownChoice {
  const char* const* text;  // null ends the table
  uint16_t value;
};

class DropDownField : public gui::GuiWindow {
 public:
  static constexpr uint16_t kTypeDropDownField = 164;
  static constexpr uint16_t kArrowButtonId = 1000;
  static constexpr int kArrowWidth = 15;
  static constexpr uint16_t kListStyle = 0x2002;  // wrap-around selection, 1-pixel frame

  DropDownField(const gui::GuiRect& rect, const DropDownChoice* choices, uint16_t visibleRows, int16_t initialValue,
                uint16_t id, uint16_t promptStyle);

  // Shows the given text, or with none the text of the choice whose value is
  // the current one (nothing when no choice has it).
  void SetSelection(const char* text);
  void SetTableOrder(bool tableOrder) { tableOrder_ = tableOrder; }
  void SetSeparatorIndex(int8_t index) { separatorIndex_ = index; }
  int16_t CurrentValue() const { return currentValue_; }
  bool IsOpen() const { return isOpen_; }
  gui::GuiPrompt* Prompt() const { return prompt_; }
  gui::GuiVerticalList* ChoiceList() const { return choiceList_; }

  int Message(const gui::GuiMessage& message) override;

 private:
  int Key(const gui::GuiMessage& message);
  void Open();
  void CloseList();
  void Choose();
  void FocusPrompt();
  gui::GuiRect PlaceList();
  void FillList();

  gui::GuiPrompt* prompt_ = nullptr;
  gui::GuiRect closedRect_;
  gui::GuiVerticalList* choiceList_ = nullptr;
  const DropDownChoice* choices_;
  uint16_t visibleRows_;
  int16_t currentValue_;
  bool isOpen_ = false;
  bool tableOrder_ = false;
  int8_t separatorIndex_ = 0;
};

}  // namespace ostrel
