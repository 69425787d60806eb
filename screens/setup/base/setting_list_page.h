// The common mechanism of the setup menu's one-list setting pages: a
// full-screen captioned list (id 1, wrapping, thin frame) of text rows in the
// list-row font, each with an item id. The row of the id that the setting
// maps to is selected when the page opens (found by id anywhere below the
// page); the list's selection signal keeps the id of the selected row. ENTER
// hands the kept id to Apply and, when Apply says so, closes the page; ESC
// closes it unchanged, and the device's global keys close it and go on.
#pragma once
#include <cstdint>

#include "frame/texts/text_id.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

// The setup screens' lists: over an area, wrapping, thin frame; rows in the
// list-row font, enabled, left, added below the others (a failed allocation
// leaves the row out).
gui::GuiVerticalList* MakeSettingList(const gui::GuiRect& area, uint16_t id);
void AddSettingRow(gui::GuiVerticalList* list, TextId message, uint16_t id);

struct SettingRow {
  TextId message;  // UI message of the row's text
  uint16_t id;
};

class SettingListPage : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;

  int Message(const gui::GuiMessage& message) override;

  gui::GuiVerticalList* List() const { return list_; }
  uint16_t KeptId() const { return kept_; }

 protected:
  // rows: top to bottom. The page covers the screen unless given a rect.
  SettingListPage(TextId captionMessage, const SettingRow* rows, int count);
  SettingListPage(const gui::GuiRect& rect, TextId captionMessage, const SettingRow* rows, int count);
  // Selects the row of the id (nothing when no row has it) and keeps the id.
  void Preselect(uint16_t id);
  // ENTER with the kept id: writes the setting and returns true to close the
  // page, or returns false to keep it open.
  virtual bool Apply(uint16_t id) = 0;
  // Destroys the page and gives the focus to the window then on top.
  void CloseAndFocusTop();

  uint16_t kept_ = 0;

 private:
  gui::GuiVerticalList* list_ = nullptr;
};

}  // namespace ostrel
