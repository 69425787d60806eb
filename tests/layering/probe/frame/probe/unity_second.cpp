// Compiled in one unity unit after unity_first.cpp: its include of gis/ is
// found in the unit's object and put down to this file.
#include "gis/target.h"

namespace probe {

int UnitySecond() { return kGisTarget; }

}  // namespace probe
