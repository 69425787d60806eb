// The standard fonts of the screen foundation's widgets: the default text
// font (prompts, text buttons and text boxes made without a font of their
// own), the global text font and the data-field value font.
#pragma once
#include "platform/gui/gui_types.h"

namespace ostrel {

const gui::GuiFont* DefaultTextFont();
const gui::GuiFont* GlobalTextFont();
const gui::GuiFont* DataFieldValueFont();

}  // namespace ostrel
