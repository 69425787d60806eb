// Pointer-only searches of the widget tree: safe with a pointer to a widget
// that may have been deleted meanwhile (it is compared, and followed only
// once found in the tree).
#pragma once
#include <cstdint>
#include <functional>

#include "platform/gui/core/gui_widget.h"

namespace ostrel {

// The widget lies somewhere below root.
bool HoldsWidget(const gui::GuiWidget* root, const gui::GuiWidget* widget);
// The desktop's focus widget by address and serial: the widget may be
// deleted before the focus goes back, and another made at its address.
struct RememberedFocus {
  const gui::GuiWidget* widget = nullptr;
  uint64_t serial = 0;
};
RememberedFocus RememberFocus();
// Gives the focus back to the widget remembered and redraws it, when it is
// still on the desktop (the same widget, not one made at its address).
void RestoreFocus(const RememberedFocus& focus);
// The first of a form's fields 0..count-1 whose widget (null: not shown)
// holds the desktop's focus widget; count when none does.
int FocusedFieldOf(int count, const std::function<const gui::GuiWidget*(int)>& widgetOf);

}  // namespace ostrel
