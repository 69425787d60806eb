#include "screens/setup/setup_menu_screen.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {
constexpr int kMsgSetupMenu = 237;
}  // namespace

SetupMenuScreen::SetupMenuScreen() : TitledScreen(GetUiMessage(kMsgSetupMenu), true) {}

}  // namespace ostrel
