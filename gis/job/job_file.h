// The open job of GIS data collection, as the frame sees it. Jobs are not
// opened or closed yet (the job engine is still to come): closing does
// nothing.
#pragma once

namespace ostrel {

// The job open flag of the job state.
bool IsJobOpen();
// Closes the open job (flag 1 also stops raw recording and resets the job
// state); nothing when no job is open.
void CloseJob(int flag);

}  // namespace ostrel
