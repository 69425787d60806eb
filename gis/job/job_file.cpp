#include "gis/job/job_file.h"

namespace ostrel {

bool IsJobOpen() { return false; }

// No job can be open yet: nothing to finish or close.
void CloseJob(int /*flag*/) {}

}  // namespace ostrel
