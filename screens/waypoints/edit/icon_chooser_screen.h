// The grid of the 42 waypoint icons from which the user picks one: the
// title, a line with the name of the icon that has the focus, and 7 rows of
// 6 picture buttons in icon order (the waypoint icon set's image where the
// set holds one, else the built-in picture). It opens on the current icon
// (41 when that lies outside the table).
//
// Keys: the arrows move through the grid (left and right in icon order,
// up and down by a row, wrapping); ENTER or a tap picks the icon. A pick
// closes the chooser and hands MsgTextEntered (16387) synchronously to the
// window then on top, with the words of the click and the picked icon as
// its parameter and payload word; ESC closes it without one.
#pragma once
#include <cstdint>

#include "platform/gui/controls/gui_prompt.h"
#include "ui/widgets/label_button.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class IconChooserScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kIconButtonId = 2;
  static constexpr uint16_t kNameLineId = 1;
  static constexpr int kColumns = 6;
  static constexpr int kRows = 7;

  // title: none for no title line.
  IconChooserScreen(const char* title, int currentIcon);

  int Selection() const { return selection_; }
  LabelButton* Button(int icon) const;
  gui::GuiPrompt* NameLine() const { return nameLine_; }

  int Message(const gui::GuiMessage& message) override;

 private:
  void Select(int icon);
  void MoveInGrid(int key);
  void Pick(const gui::GuiMessage& clicked);

  LabelButton* buttons_[kColumns * kRows] = {};
  gui::GuiPrompt* nameLine_ = nullptr;
  int16_t selection_ = 0;
};

}  // namespace ostrel
