// The focus after a screen has closed. The kit has already given it to the
// window beneath and on to that window's focus child (a list's selected
// row). Setting it on the window again would pull it back up off the row:
// no row would show as selected and the arrow keys would no longer move the
// selection. These give the focus only where it does not already lie.
#pragma once
#include "platform/gui/core/gui_widget.h"

namespace ostrel {

// Gives the widget the focus unless the focus already lies within it (on a
// list's selected row, say), where it stays.
void FocusWithin(gui::GuiWidget* widget);
// Gives the focus to the desktop's top window (the screen beneath one that
// has just closed), unless it already lies within it.
void FocusTopWindow();

}  // namespace ostrel
