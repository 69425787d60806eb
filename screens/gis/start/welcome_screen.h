// WelcomeScreen: what the data-collection key shows when no job is open, a
// small "Welcome" popup with three rows: "Create New Job" (asks the job's
// name), "Open Existing Job" (the list of job files) and "Reference
// Station" (asks the site ID). ENTER closes it and opens the chosen screen;
// ESC, and the loss of the focus, close it; other keys are ignored.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class WelcomeScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kCreateId = 2;
  static constexpr uint16_t kOpenId = 3;
  static constexpr uint16_t kReferenceId = 4;

  // The caller adds the screen to the desktop.
  WelcomeScreen();

  int Message(const gui::GuiMessage& message) override;

  uint16_t SelectedId() const { return selectedId_; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  void OpenChoice();

  uint16_t selectedId_ = kCreateId;
  gui::GuiVerticalList* list_ = nullptr;
};

}  // namespace ostrel
