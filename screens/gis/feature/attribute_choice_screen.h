// AttributeChoiceScreen: picks one item of a menu attribute, full screen
// under the title "Attribute Value" with the attribute's name as heading.
// The row of the stored item is selected (the top row when the stored
// index is negative or beyond the items). ENTER stores the selected item's
// index in the value (-1 when the menu has no items) and closes; ESC closes
// without change; other keys are ignored. The feature logging screen
// beneath shows the new value when it regains the focus.
#pragma once
#include <cstdint>

#include "gis/job/attribute_values.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class AttributeChoiceScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;

  // The value belongs to the open feature and outlives the screen; the
  // caller adds the screen to the desktop.
  AttributeChoiceScreen(const MenuAttributeDefinition& definition, MenuAttributeValue* value);

  int Message(const gui::GuiMessage& message) override;

  int SelectedIndex() const { return selected_; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  MenuAttributeValue* value_;
  int16_t selected_ = -1;
  gui::GuiVerticalList* list_ = nullptr;
};

}  // namespace ostrel
