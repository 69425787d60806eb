// The session layer, which may build on the layers below it.
#include "frame/base/base.h"
#include "gis/target.h"
#include "session/session_api.h"

namespace probe {

int SessionValue() { return BaseValue() + kGisTarget + kSessionValue; }

}  // namespace probe
