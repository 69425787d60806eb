/*
 * Installs the target receivers, then binds the store records and passes on that result.
 */
#include "navigation/state/navigation_hooks.h"

#include "navigation/guidance/goto_target.h"
#include "navigation/state/memory_dat_records.h"

namespace ostrel {

uint32_t InstallNavigationHooks() {
  InstallNavigationTargetReceivers();
  return BindStoreMemoryDatBlocks();
}

}  // namespace ostrel
