#include "gis/job/job_file.h"

#include "gis/job/job_state.h"

namespace ostrel {

bool IsJobOpen() { return GetJobState().jobOpen != 0; }

// Nothing opens a job yet, so there is nothing to finish or close.
void CloseJob(int /*flag*/) {}

}  // namespace ostrel
