// The standard fonts of the screen foundation's widgets: the default text
// font (prompts, text buttons and text boxes made without a font of their
// own), the global text font, the data-field value font and the list row
// font, and the large-number font of the large data page.
#pragma once
#include "platform/gui/gui_types.h"

namespace ostrel {

const gui::GuiFont* DefaultTextFont();
const gui::GuiFont* GlobalTextFont();
const gui::GuiFont* DataFieldValueFont();
const gui::GuiFont* ListRowFont();
const gui::GuiFont* LargeNumberFont();

}  // namespace ostrel
