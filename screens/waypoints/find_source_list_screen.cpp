/*
 * Passes the title to the titled frame and keeps the purpose unchanged.
 */
#include "screens/waypoints/find_source_list_screen.h"

namespace ostrel {

FindSourceListScreen::FindSourceListScreen(const char* title, int purpose)
    : TitledScreen(title, false), purpose_(purpose) {}

}  // namespace ostrel
