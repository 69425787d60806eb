// Compiled in one unity unit with unity_second.cpp, first: it includes only
// what frame/probe/ may, and must not be blamed for its neighbour.
#include "frame/base/base.h"

namespace probe {

int UnityFirst() { return BaseValue(); }

}  // namespace probe
