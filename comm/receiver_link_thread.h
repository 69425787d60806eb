// The receiver link's thread body. So far the link does not speak to the
// receiver: the thread runs until it is asked to stop.
#pragma once
#include "comm/run_until_stopped.h"

namespace ostrel {

class ReceiverLinkThread : public RunUntilStopped {};

// The one runnable of the receiver link; it lives as long as the process.
ReceiverLinkThread& GetReceiverLinkThread();

}  // namespace ostrel
