// The receiver's message decoders, registered with the router when they are
// made. So far no decoder runs: nothing is registered and frames reach only
// the listeners others register.
#pragma once
#include "comm/receiver_message_listener.h"

namespace ostrel {

class ReceiverMessageHandler : public ReceiverMessageListener {
 public:
  explicit ReceiverMessageHandler(ReceiverMessageRouter* router) : router_(router) {}

 private:
  [[maybe_unused]] ReceiverMessageRouter* router_;
};

}  // namespace ostrel
