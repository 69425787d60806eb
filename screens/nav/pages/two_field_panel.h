// TwoFieldPanel: the map page's "Two Data Fields" strip, two data fields
// side by side over MapPageFields, dark grey between them.
//
// Program message 16384 starts its customize mode at the left field; in
// that mode ENTER opens the Customize popup on the focused field, ESC ends
// the mode and the arrow keys do nothing; outside it every key goes to the
// kit window. On focus gain (also when the popup closes) it reloads the
// kinds and labels and, in customize mode, moves the focus on to the other
// field. Every draw formats both values anew.
#pragma once
#include "navigation/format/unit_format_tables.h"
#include "platform/gui/core/gui_window.h"
#include "screens/nav/pages/customize_walk.h"

namespace ostrel {

class DataFieldBox;

class TwoFieldPanel : public gui::GuiWindow {
 public:
  explicit TwoFieldPanel(const gui::GuiRect& rect);

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  void SetCustomizeMode(bool on) { walk_.SetMode(on); }
  void LoadKinds() { walk_.LoadKinds(); }
  const CustomizeWalk& Walk() const { return walk_; }
  DataFieldBox* Box(int field) const { return walk_.Box(field); }

 private:
  void FormatValues();

  char values_[2][kFieldTextSize] = {};
  CustomizeWalk walk_;
};

}  // namespace ostrel
