#include "screens/setup/elev_mode_screen.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {
const gui::GuiRect kElevModeRect(9, 44, 227, 215);
constexpr int kMsgElevMode = 242;
}  // namespace

ElevModeScreen::ElevModeScreen() : TitledListScreen(kElevModeRect, GetUiMessage(kMsgElevMode), nullptr, true) {}

}  // namespace ostrel
