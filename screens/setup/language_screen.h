// The language selection screen: a list of the built-in languages (and the
// strings-file language when its texts are loaded) under the caption
// "Language". ENTER takes the selected language: it is written to UiLanguage
// and CurrentLanguage, LanguageChosen is set, the texts and fonts are loaded
// for it and the map redraws; then the screen closes.
//
// At the first start the user must choose: other keys are swallowed, and
// after ENTER the next start-up screen (see SetFirstStartSuccessor) opens.
// Otherwise ESC closes the screen unchanged, and after ENTER the window on
// top gets kMsgSettingChanged at once so that it redraws in the new
// language. The screen closes before the language changes, so that the
// window beneath, which then takes the focus back, never draws its texts in
// the new language's fonts.
#pragma once
#include <cstdint>

#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/base/program_messages.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

// Item ids: language number + 3 (3 English ... 12 Japanese, 13 the strings file).
constexpr int kLanguageItemBase = 3;

// Opens the screen that follows the language screen at the first start: the
// disclaimer (OpenDisclaimerScreen), which the composition root sets with
// its own hooks (InstallProgramHooks, app/startup/program_hooks.cpp).
// Without one nothing further opens.
using FirstStartSuccessor = void (*)(gui::GuiDesktop* desktop);
void SetFirstStartSuccessor(FirstStartSuccessor open);

class LanguageScreen : public TitledListScreen {
 public:
  explicit LanguageScreen(bool firstStart);

  int Message(const gui::GuiMessage& message) override;

  int SelectedId() const { return selectedId_; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  void AddItems();
  void Confirm();

  bool firstStart_;
  int selectedId_;
  gui::GuiVerticalList* list_ = nullptr;
};

}  // namespace ostrel
