/*
 * Passes the caption to the base screen and stores both arguments unchanged, for the getters to
 * return.
 */
#include "screens/setup/map_selection_screen.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {
constexpr int kMsgChangeMap = 789;
}  // namespace

MapSelectionScreen::MapSelectionScreen(int storedValue, int rootFilter)
    : TitledScreen(GetUiMessage(kMsgChangeMap), true), storedValue_(storedValue), rootFilter_(rootFilter) {}

}  // namespace ostrel
