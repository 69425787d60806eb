/*
 * Passes a null caption to the titled screen and adds no widgets.
 */
#include "screens/setup/about_screen.h"

namespace ostrel {

AboutScreen::AboutScreen() : TitledScreen(nullptr, false) {}

}  // namespace ostrel
