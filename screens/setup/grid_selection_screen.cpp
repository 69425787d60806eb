/*
 * Hands its base class a screen-wide rectangle and a caption taken from the message table; no rows
 * are added here.
 */
#include "screens/setup/grid_selection_screen.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {
const gui::GuiRect kFullScreen(0, 0, 239, 319);
constexpr int kMsgCoordSystem = 240;
}  // namespace

GridSelectionScreen::GridSelectionScreen()
    : TitledListScreen(kFullScreen, GetUiMessage(kMsgCoordSystem), nullptr, false) {}

}  // namespace ostrel
