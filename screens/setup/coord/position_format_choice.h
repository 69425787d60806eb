// The list on which the datum setup chooses which position format it sets:
// "Primary" (row id 2) or "Secondary" (row id 3), in one vertical list (id
// 1) over the client area, the first row selected.
//
// Messages: the list's selection signal sets the choice; ESC goes to the
// parent window (the datum setup screen, which closes); the close message
// becomes an ESC to itself; ENTER is left to the parent, which reads
// IsPrimary.
#pragma once
#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class PositionFormatChoice : public TitledListScreen {
 public:
  PositionFormatChoice(const gui::GuiRect& rect, const char* captionText);
  int Message(const gui::GuiMessage& message) override;

  // 1 when "Primary" is the chosen row, else 0.
  int IsPrimary() const { return primary_; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  gui::GuiVerticalList* list_ = nullptr;
  int primary_ = 1;
};

}  // namespace ostrel
