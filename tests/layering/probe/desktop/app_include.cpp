// A desktop file on the program's composition root: the check must find the
// include (the desktop libraries stand on the session layer, beside it).
#include "app/app_api.h"

namespace probe {

int DesktopOnApp() { return kAppValue; }

}  // namespace probe
