// frame/base/ may not include frame/probe/, which its folder's table sets
// above it.
#include "frame/probe/probe_api.h"

namespace probe {

int ReachSideways() { return kProbeApi; }

}  // namespace probe
