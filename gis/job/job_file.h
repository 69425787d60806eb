// The open job of GIS data collection. Jobs cannot be opened yet, so no job
// is ever open and closing one does nothing.
#pragma once

namespace ostrel {

bool IsJobOpen();
// Closes the open job (flag 1 also stops raw recording and resets the job
// state); nothing when no job is open.
void CloseJob(int flag);

}  // namespace ostrel
