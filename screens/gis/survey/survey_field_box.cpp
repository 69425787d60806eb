/*
 * Sets the header prompt's font and splits the box's client area between the header and value
 * prompts.
 */
#include "screens/gis/survey/survey_field_box.h"

#include <algorithm>

#include "platform/gui/controls/gui_text_part.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {

SurveyFieldBox::SurveyFieldBox(const gui::GuiRect& rect, const char* valueText, gui::GuiWidget* parent)
    : DataFieldBox(rect, valueText, parent) {
  HeaderPrompt()->SetFont(ListRowFont());
  SurveyFieldBox::Layout();
}

void SurveyFieldBox::Layout() {
  const gui::GuiRect client = ClientRect();
  // Bottom rows are inclusive: a 16-row font at top 0 gives rows 0 to 15. The second bound leaves
  // the value a row.
  const int headerBottom = std::min(client.top + gui::FontHeight(HeaderPrompt()->Font()) - 1, client.bottom - 1);
  HeaderPrompt()->Resize(gui::GuiRect(client.left, client.top, client.right, headerBottom));
  ValuePrompt()->Resize(gui::GuiRect(client.left, headerBottom + 1, client.right, client.bottom));
}

}  // namespace ostrel
