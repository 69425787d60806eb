// A gis/ function, which gis/ may build on frame/.
#include "frame/base/base.h"
#include "gis/target.h"

namespace probe {

int GisFunction() { return BaseValue() + kGisTarget; }

}  // namespace probe
