// What frame/probe/ may include: its folder's base.
#include "frame/base/base.h"
#include "frame/probe/probe_api.h"

namespace probe {

int Allowed() { return BaseValue() + kProbeApi; }

}  // namespace probe
