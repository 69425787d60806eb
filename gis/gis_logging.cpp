#include "gis/gis_logging.h"

namespace ostrel {

void LogFixToJob() {}

}  // namespace ostrel
