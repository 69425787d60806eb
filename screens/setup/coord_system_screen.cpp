/*
 * A titled screen that adds only its caption, message 240, to the base class.
 */
#include "screens/setup/coord_system_screen.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {
constexpr int kMsgCoordSystem = 240;
}  // namespace

CoordSystemScreen::CoordSystemScreen() : TitledScreen(GetUiMessage(kMsgCoordSystem), false) {}

}  // namespace ostrel
