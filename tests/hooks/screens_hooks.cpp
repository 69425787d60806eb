// The screens: the region screens open the position entry, and the groups
// of screens open the screens above them through the screen makers. What
// follows the
// language screen of the first start, which the composition root fills,
// stays empty.
#include "screens/makers/screen_makers.h"
#include "screens/setup/language_screen.h"
#include "screens/waypoints/edit/position_entry_screen.h"
#include "tests/hooks/suite_hooks.h"
#include "ui/region/region_screen.h"

namespace ostrel::testing {

bool InstallScreensSuiteHooks() {
  const bool bound = InstallUiSuiteHooks();
  SetPositionEntryOpener(&OpenPositionEntryScreen);
  SetFirstStartSuccessor(nullptr);
  InstallScreenMakers();
  return bound;
}

}  // namespace ostrel::testing
