/*
 * Remembers and restores the focus across a time in which widgets may be deleted, and finds which
 * form field holds it. A remembered pointer is first searched for by address, then its serial is
 * compared, and only then is it used.
 */
#include "ui/base/widget_tree.h"

#include "platform/gui/core/gui_desktop.h"

namespace ostrel {

// Searches depth first and compares addresses only, without following widget. The root itself does
// not count as held.
bool HoldsWidget(const gui::GuiWidget* root, const gui::GuiWidget* widget) {
  if (!root || !widget) return false;
  for (const gui::GuiWidget* child : root->Children()) {
    if (child == widget || HoldsWidget(child, widget)) return true;
  }
  return false;
}

RememberedFocus RememberFocus() {
  const gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  const gui::GuiWidget* focus = desktop ? desktop->Focus() : nullptr;
  // Without a focus the pair is null and 0, which RestoreFocus ignores.
  return RememberedFocus{focus, focus ? focus->Serial() : 0};
}

void RestoreFocus(const RememberedFocus& focus) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  // Found in the tree, the address holds a live widget: only then is its
  // serial read.
  if (!desktop || !HoldsWidget(desktop, focus.widget) || focus.widget->Serial() != focus.serial) return;
  auto* live = const_cast<gui::GuiWidget*>(focus.widget);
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
