/*
 * Builds two kinds of wait popup around a prompt at the same left edge. ShowPleaseWait puts its
 * window on the desktop itself, while NewTitledWaitPopup hands back a screen that its caller still
 * has to add.
 */
#include "screens/common/please_wait.h"

#include <new>

#include "frame/language/message_format.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/core/gui_window.h"
#include "ui/base/standard_fonts.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {
namespace {

const gui::GuiRect kWaitRect(23, 80, 218, 140);
constexpr int kTextX = 34;
constexpr int kTextY = 90;
constexpr uint16_t kTitledPromptId = 128;
constexpr uint16_t kTitledPromptStyle = gui::kStyleTransparent | gui::kJustifyLeft | gui::kFrameNone;

}  // namespace

gui::GuiWidget* ShowPleaseWait(gui::GuiWidget* /*owner*/) {
  // Tested before anything is allocated, so the null return leaves nothing to free.
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return nullptr;
  char text[64];
  FormatText(text, "%s...", {GetUiMessage(text::kPleaseWait)});
  auto* window = new gui::GuiWindow(kWaitRect, 0, gui::kFrameRaised);
  window->Add(new gui::GuiPrompt(kTextX, kTextY, text, 0, gui::kFrameNone | gui::kJustifyLeft | gui::kStyleOwnText),
              false);
  // The window joins the desktop only after it holds its prompt.
  desktop->Add(window, true);
  return window;
}

TitledListScreen* NewTitledWaitPopup(const gui::GuiRect& rect, TextId titleText, int promptY) {
  auto* popup = new (std::nothrow) TitledListScreen(rect, GetUiMessage(titleText), nullptr, false);
  if (popup == nullptr) return nullptr;
  // When the prompt cannot be allocated the popup is still returned, with its title alone, so a
  // non-null result does not prove that the prompt is in it.
  if (auto* prompt = new (std::nothrow) gui::GuiPrompt(kTextX, promptY, GetUiMessage(text::kPleaseWait),
                                                       kTitledPromptId, kTitledPromptStyle, DefaultTextFont())) {
    popup->Add(prompt, false);
  }
  return popup;
}

}  // namespace ostrel
