#include "screens/setup/map_setup_screen.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {
constexpr int kMsgMapSetup = 194;
}  // namespace

MapSetupScreen::MapSetupScreen() : TitledScreen(GetUiMessage(kMsgMapSetup), false) {}

}  // namespace ostrel
