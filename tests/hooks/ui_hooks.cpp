// The widgets and dialogs: the region screens' opener of the position entry,
// which the screens fill, stays empty.
#include "tests/hooks/suite_hooks.h"
#include "ui/region/region_screen.h"

namespace ostrel::testing {

bool InstallUiSuiteHooks() {
  SetPositionEntryOpener(nullptr);
  return InstallGisSuiteHooks();
}

}  // namespace ostrel::testing
