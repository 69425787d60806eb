// The map view's hooks as the program fills them (InstallMapviewHooks: the
// render's progress, the waypoint overlay, the Goto line's eraser, the
// cached symbols and the map cursor's query). Its extensions, which the GIS
// fills, stay empty.
#include "mapview/screen/mapview_hooks.h"
#include "mapview/view/map_extensions.h"
#include "tests/hooks/suite_hooks.h"

namespace ostrel::testing {

bool InstallMapviewSuiteHooks() {
  const bool bound = InstallMapdbSuiteHooks();
  SetMapExtensions({});
  InstallMapviewHooks();
  return bound;
}

}  // namespace ostrel::testing
