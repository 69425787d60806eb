// Pointer-only searches of the widget tree: safe with a pointer to a widget
// that may have been deleted meanwhile (it is compared, never followed).
#pragma once
#include <functional>

#include "platform/gui/core/gui_widget.h"

namespace ostrel {

// The widget lies somewhere below root.
bool HoldsWidget(const gui::GuiWidget* root, const gui::GuiWidget* widget);
// Gives the focus back to a widget remembered earlier and redraws it, when
// it is still on the desktop.
void RestoreFocus(const gui::GuiWidget* widget);
// The first of a form's fields 0..count-1 whose widget (null: not shown)
// holds the desktop's focus widget; count when none does.
int FocusedFieldOf(int count, const std::function<const gui::GuiWidget*(int)>& widgetOf);

}  // namespace ostrel
