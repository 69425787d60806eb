/*
 * Reaches gis/ by climbing out of frame/probe/ with a relative path.
 */
#include "../../gis/target.h"

namespace probe {

int RelativePath() { return kGisTarget; }

}  // namespace probe
