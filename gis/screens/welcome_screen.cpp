/*
 * Sets up the popup with a fixed rectangle and a message title, then enables closing on focus
 * loss.
 */
#include "gis/screens/welcome_screen.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {

const gui::GuiRect kWelcomeRect(34, 120, 205, 199);
constexpr int kMsgWelcome = 941;

}  // namespace

WelcomeScreen::WelcomeScreen() : TitledListScreen(kWelcomeRect, GetUiMessage(kMsgWelcome), nullptr, false) {
  SetCloseOnFocusLoss(1);
}

}  // namespace ostrel
