// The chooser of a recent site description: the "Site Description" list of
// the texts of SiteDescriptionList, most recent first (row ids 2, 3, ...;
// the first row selected). ENTER copies the selected text into the
// destination, closes the chooser and hands MsgTextEntered (16387, the other
// words those of the ENTER) to the window then on top; with no texts ENTER
// does nothing. ESC closes it without a result; the global keys close it
// and go on to the window beneath.
//
// Nothing in the program opens it until a page opens the survey screens.
#pragma once
#include <cstdint>
#include <span>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class SiteDescriptionChooser : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kFirstRowId = 2;

  // The destination receives the chosen text, cut to its size.
  explicit SiteDescriptionChooser(std::span<char> destination);

  int Message(const gui::GuiMessage& message) override;
  gui::GuiVerticalList* List() const { return list_; }
  uint16_t SelectedId() const { return selectedId_; }

 private:
  void Choose(const gui::GuiMessage& trigger);

  uint16_t selectedId_ = 0;
  std::span<char> destination_;
  gui::GuiVerticalList* list_ = nullptr;
};

}  // namespace ostrel
