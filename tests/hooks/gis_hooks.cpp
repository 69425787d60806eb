// The GIS's hooks as the program fills them (InstallGisHooks: the
// receiver's fixes logged into the open job and its epochs recorded into the
// raw-data file, a post-processing job's raw recording and a closed area's
// new piece on the map, a recording survey watched by the status monitor,
// and the open job's features over the map).
#include "gis/gis_hooks.h"
#include "tests/hooks/suite_hooks.h"

namespace ostrel::testing {

bool InstallGisSuiteHooks() {
  const bool bound = InstallMapviewSuiteHooks();
  InstallGisHooks();
  return bound;
}

}  // namespace ostrel::testing
