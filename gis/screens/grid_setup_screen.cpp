/*
 * Titles the frame with a UI message and keeps the caller's type index unchanged.
 */
#include "gis/screens/grid_setup_screen.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {

constexpr int kMsgGridSetup = 924;

}  // namespace

GridSetupScreen::GridSetupScreen(int32_t typeIndex)
    : TitledScreen(GetUiMessage(kMsgGridSetup), false), typeIndex_(typeIndex) {}

}  // namespace ostrel
