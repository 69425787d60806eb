#include "app/startup/program_hooks.h"

#include "app/startup/startup_screens.h"
#include "frame/language/ui_language.h"
#include "screens/makers/screen_makers.h"
#include "screens/setup/language_screen.h"
#include "session/session_hooks.h"

namespace ostrel {

bool InstallProgramHooks() {
  // The domain layers' hooks (navigation, map view, data collection), bottom
  // up, as the desktop tools have them too.
  const bool bound = InstallSessionHooks();
  // The start-up steps select the language's fonts: the program draws.
  SetLanguageFontsStep(&ApplyLanguageFonts);
  // The navigation pages, the map and its context menu open the waypoint,
  // setup and data-collection screens, the waypoint screens open data
  // collection, the page switching makes the map page, the waypoint
  // editing opens the map position, the route list and the Find lists, and
  // the region screens open the position entry.
  InstallScreenMakers();
  // The language screen of the first start is followed by the disclaimer.
  SetFirstStartSuccessor(&OpenDisclaimerScreen);
  return bound;
}

}  // namespace ostrel
