/*
 * Chooses the font by measuring the whole text, then cuts the text to the same room in that font
 * before the prompt receives it.
 */
#include "ui/widgets/fitted_line.h"

#include <string>

#include "frame/language/text_cut.h"
#include "platform/gui/controls/gui_text_part.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {

void SetFittedLine(gui::GuiPrompt* line, const char* text, const gui::GuiFont* font) {
  if (line == nullptr) return;
  const std::string whole = text != nullptr ? text : "";
  const int room = line->ClientRect().Width() - 2 * gui::GuiPrompt::kTextMargin;
  const gui::GuiFont* narrower = ListRowFont();
  // An exact fit keeps the usual font, as does a missing list-row font.
  const gui::GuiFont* chosen = gui::MeasureText(whole.c_str(), font) <= room || narrower == nullptr ? font : narrower;
  line->SetFont(chosen);
  line->SetText(FitToWidth(whole, chosen, room).c_str());
}

}  // namespace ostrel
