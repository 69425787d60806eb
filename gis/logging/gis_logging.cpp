#include "gis/logging/gis_logging.h"

namespace ostrel {

void LogFixToJob() {}

}  // namespace ostrel
