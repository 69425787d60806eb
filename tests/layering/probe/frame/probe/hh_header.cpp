#include "gis/target.hh"

namespace probe {

int HhHeader() { return kGisTargetHh; }

}  // namespace probe
