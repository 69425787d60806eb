// The listener that talks to the receiver: set-up before the receive loop,
// all messages off after it. So far it sends nothing: the set-up succeeds at
// once and the receiver streams what it was left sending.
#pragma once
#include <atomic>

#include "comm/receiver_message_listener.h"
#include "comm/serial_port.h"

namespace ostrel {

class ReceiverCommander : public ReceiverMessageListener {
 public:
  ReceiverCommander(ReceiverMessageRouter* router, SerialPort* port) : router_(router), port_(port) {}

  // 1 when the receiver is configured.
  int Setup() { return stop_.load() ? 0 : 1; }
  // 1 when the all-off setting went out; nothing is sent before a set-up
  // that configured the receiver, so 0.
  int SendAllOff() { return 0; }
  void Stop() { stop_.store(true); }

 private:
  [[maybe_unused]] ReceiverMessageRouter* router_;
  [[maybe_unused]] SerialPort* port_;
  std::atomic<bool> stop_{false};
};

}  // namespace ostrel
