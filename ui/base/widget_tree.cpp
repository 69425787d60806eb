#include "ui/base/widget_tree.h"

#include "platform/gui/core/gui_desktop.h"

namespace ostrel {

bool HoldsWidget(const gui::GuiWidget* root, const gui::GuiWidget* widget) {
  if (!root || !widget) return false;
  for (const gui::GuiWidget* child : root->Children()) {
    if (child == widget || HoldsWidget(child, widget)) return true;
  }
  return false;
}

void RestoreFocus(const gui::GuiWidget* widget) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop || !HoldsWidget(desktop, widget)) return;
  auto* live = const_cast<gui::GuiWidget*>(widget);
  desktop->SetFocus(live);
  live->Redraw();
}

int FocusedFieldOf(int count, const std::function<const gui::GuiWidget*(int)>& widgetOf) {
  const gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  const gui::GuiWidget* focus = desktop ? desktop->Focus() : nullptr;
  if (!focus) return count;
  for (int f = 0; f < count; ++f) {
    const gui::GuiWidget* widget = widgetOf(f);
    if (widget && widget->Contains(focus)) return f;
  }
  return count;
}

}  // namespace ostrel
