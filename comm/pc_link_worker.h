// The PC-link worker's thread body and its start-up hook. So far the PC
// protocol does not run: the thread runs until it is asked to stop, and the
// link stays idle.
#pragma once
#include "comm/run_until_stopped.h"

namespace ostrel {

class PcLinkInputWorker : public RunUntilStopped {};

// The one runnable of the PC link; it lives as long as the process.
PcLinkInputWorker& GetPcLinkInputWorker();

// Leaves the PC link idle; 0.
int ResetTransferState(int mode);

}  // namespace ostrel
