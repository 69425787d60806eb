#include "session/session_hooks.h"

#include <cstdint>
#include <cstdio>

#include "gis/gis_hooks.h"
#include "mapview/screen/mapview_hooks.h"
#include "navigation/state/navigation_hooks.h"
#include "session/program_steps.h"

namespace ostrel {

bool InstallSessionHooks() {
  // Each layer fills the hooks that the layers below it offer, bottom up.
  const uint32_t unbound = InstallNavigationHooks();
  InstallMapviewHooks();
  InstallGisHooks();
  // MEMORY.DAT carries the stores' records: one that does not fit its block
  // would be neither loaded nor saved.
  if (unbound != 0) {
    RecordProgramStep("BindStoreMemoryDatBlocks failed");
    std::fprintf(stderr, "ostrel: the store record of MEMORY.DAT block %u does not fit the block\n",
                 unsigned(unbound));
    return false;
  }
  return true;
}

}  // namespace ostrel
