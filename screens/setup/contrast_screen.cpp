#include "screens/setup/contrast_screen.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {
const gui::GuiRect kContrastRect(9, 52, 232, 311);
constexpr int kMsgContrast = 14;
}  // namespace

ContrastScreen::ContrastScreen() : TitledListScreen(kContrastRect, GetUiMessage(kMsgContrast), nullptr, true) {}

}  // namespace ostrel
