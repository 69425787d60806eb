// The UTM hemisphere question of the position entries: a small modal popup
// captioned "UTM hemi" with the buttons "North" (id 1007) and "South" (id
// 1006). The button of the hemisphere in UtmHemisphere has the focus when it
// opens. Run modally with RunModal(&clicked): the run ends with 19 and
// `clicked` names the button pressed (0 when the popup was left with ESC).
#pragma once
#include "platform/gui/controls/gui_text_button.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

constexpr uint16_t kHemisphereNorthId = 1007;
constexpr uint16_t kHemisphereSouthId = 1006;

class HemispherePopup : public TitledListScreen {
 public:
  HemispherePopup();
  int Message(const gui::GuiMessage& message) override;

  gui::GuiTextButton* NorthButton() const { return north_; }
  gui::GuiTextButton* SouthButton() const { return south_; }

 private:
  gui::GuiTextButton* north_ = nullptr;
  gui::GuiTextButton* south_ = nullptr;
};

}  // namespace ostrel
