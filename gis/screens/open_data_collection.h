// The data-collection key's action on a screen. Data collection has no
// screens yet, so nothing opens.
#pragma once
#include "platform/gui/gui_widget.h"

namespace ostrel {

void OpenDataCollection(gui::GuiWidget* screen);

}  // namespace ostrel
