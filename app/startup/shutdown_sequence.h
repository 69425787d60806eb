// The orderly end of a run that keeps its state: close the job and raw
// recording, log a last track point, stop the simulator, write MEMORY.DAT
// and ask the message loop to end. The program's end runs it only while the
// warm-start marker is set; a start-up screen that gives up runs it too.
// Each step is recorded as a program step.
#pragma once

namespace ostrel {

void RunShutdownSequence();

}  // namespace ostrel
