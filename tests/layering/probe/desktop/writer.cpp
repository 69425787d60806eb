// What a desktop library may include: the session layer and below.
#include "frame/base/base.h"
#include "gis/target.h"
#include "session/session_api.h"

namespace probe {

int DesktopWriter() { return BaseValue() + kGisTarget + SessionValue(); }

}  // namespace probe
