#include "comm/pc_link_worker.h"

namespace ostrel {

PcLinkInputWorker& GetPcLinkInputWorker() {
  // Never destroyed: a thread that outlives the shutdown still finds it.
  static auto* runnable = new PcLinkInputWorker;
  return *runnable;
}

int ResetTransferState(int /*mode*/) { return 0; }

}  // namespace ostrel
