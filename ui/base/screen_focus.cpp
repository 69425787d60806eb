/*
 * Moves the desktop's focus to a widget or the top window only when it lies elsewhere; without a
 * desktop nothing happens.
 */
#include "ui/base/screen_focus.h"

#include "platform/gui/core/gui_desktop.h"

namespace ostrel {

void FocusWithin(gui::GuiWidget* widget) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (desktop && widget && !widget->Contains(desktop->Focus())) desktop->SetFocus(widget);
}

void FocusTopWindow() {
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) FocusWithin(desktop->TopWindow());
}

}  // namespace ostrel
