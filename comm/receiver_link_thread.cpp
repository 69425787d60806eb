#include "comm/receiver_link_thread.h"

namespace ostrel {

ReceiverLinkThread& GetReceiverLinkThread() {
  // Never destroyed: a thread that outlives the shutdown still finds it.
  static auto* runnable = new ReceiverLinkThread;
  return *runnable;
}

}  // namespace ostrel
