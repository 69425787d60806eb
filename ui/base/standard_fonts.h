// The standard fonts of the screen foundation's widgets: the default text
// font (prompts, text buttons and text boxes made without a font of their
// own), the global text font, the data-field value font and the list row
// font, the marker label and large label fonts, the large-number font of the
// large data page, and the navigation symbol font of the drawn pages.
#pragma once
#include "platform/gui/base/gui_types.h"

namespace ostrel {

const gui::GuiFont* DefaultTextFont();
const gui::GuiFont* GlobalTextFont();
const gui::GuiFont* DataFieldValueFont();
const gui::GuiFont* ListRowFont();
const gui::GuiFont* LargeNumberFont();
const gui::GuiFont* MarkerLabelFont();
const gui::GuiFont* LargeLabelFont();
// The symbol font's role; the built-in symbol font before the fonts are
// assigned.
const gui::GuiFont* NavSymbolFont();

}  // namespace ostrel
