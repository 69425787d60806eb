/*
 * Builds a bare titled frame whose caption comes from the UI messages.
 */
#include "screens/nav/alarms_screen.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {
constexpr int kMsgAlarms = 660;
}  // namespace

AlarmsScreen::AlarmsScreen() : TitledScreen(GetUiMessage(kMsgAlarms), false) {}

}  // namespace ostrel
