#include "./gis/target.h"

namespace probe {

int DotPrefix() { return kGisTarget; }

}  // namespace probe
