/*
 * Builds a screen without a title that keeps only its first argument.
 */
#include "screens/setup/map_list_screen.h"

namespace ostrel {

MapListScreen::MapListScreen(int kind, int, int, int) : TitledScreen(nullptr, false), kind_(kind) {}

}  // namespace ostrel
