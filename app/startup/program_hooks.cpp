#include "app/startup/program_hooks.h"

#include <cstdint>
#include <cstdio>

#include "app/startup/program_steps.h"
#include "app/startup/startup_screens.h"
#include "gis/gis_hooks.h"
#include "mapview/screen/mapview_hooks.h"
#include "navigation/state/navigation_hooks.h"
#include "screens/makers/screen_makers.h"
#include "screens/setup/language_screen.h"

namespace ostrel {

bool InstallProgramHooks() {
  // Each layer fills the hooks that the layers below it offer, bottom up.
  const uint32_t unbound = InstallNavigationHooks();
  InstallMapviewHooks();
  InstallGisHooks();
  // The navigation pages, the map and its context menu open the waypoint,
  // setup and data-collection screens, the waypoint screens open data
  // collection, the page switching makes the map page, the waypoint
  // editing opens the map position, the route list and the Find lists, and
  // the region screens open the position entry.
  InstallScreenMakers();
  // The language screen of the first start is followed by the disclaimer.
  SetFirstStartSuccessor(&OpenDisclaimerScreen);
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
