// A labelled value of the survey screen (the occupation timer, the
// satellite count, the PDOP): a header line in the list font, one text line
// high at the top of the box (made with the placeholder "header" that the
// caller replaces), over the value centred in the data-field value font,
// showing the caller's text buffer, which must outlive the box. Both prompts
// belong to the parent given (or to the box); the box draws the rule along
// the value area's left and top edges.
#pragma once
#include "screens/nav/pages/data_field_box.h"

namespace ostrel {

class SurveyFieldBox : public DataFieldBox {
 public:
  SurveyFieldBox(const gui::GuiRect& rect, const char* valueText, gui::GuiWidget* parent);

  // The header takes one line of its font; the value the rows below it.
  void Layout() override;
};

}  // namespace ostrel
