// The map database: the icon set's hook, which the map view fills, stays
// empty.
#include "mapdb/config/icons/icon_set.h"
#include "tests/hooks/suite_hooks.h"

namespace ostrel::testing {

bool InstallMapdbSuiteHooks() {
  SetMapSymbolIconHook(nullptr);
  return InstallCommSuiteHooks();
}

}  // namespace ostrel::testing
