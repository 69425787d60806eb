/*
 * Serves byte requests from the serial port, fetching one byte at a time and sleeping on the
 * port's events while nothing is queued. One deadline covers the whole request, so a trickle of
 * bytes cannot stretch it.
 */
#include "comm/receiver/receiver_port_reader.h"

#include <chrono>

namespace ostrel {
namespace {

using Clock = std::chrono::steady_clock;

uint32_t MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

}  // namespace

int ReceiverPortReader::Read(uint8_t* buffer, int n) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kReceiverReadTimeoutMs);
  int got = 0;
  while (got < n) {
    uint32_t left = MsLeft(deadline);
    if (left == 0) break;
    if (!HasInput()) {
      uint32_t events = 0;
      // False: the mask was cleared (a stop) or the port closed.
      if (!port_->WaitEvent(events, left)) break;
      // An event does not prove that a byte is there, so the queue is checked again with the time
      // that is left.
      continue;
    }
    uint32_t one = 0;
    if (!port_->Read(buffer + got, 1, one, kReceiverReadTimeoutMs)) return got > 0 ? got : -1;
    got += static_cast<int>(one);
  }
  return got;
}

bool ReceiverPortReader::IsClosed() { return !port_->IsOpen(); }

bool ReceiverPortReader::HasInput() {
  uint32_t errors = 0;
  uint32_t queued = 0;
  return port_->ClearError(errors, queued) && queued > 0;
}

}  // namespace ostrel
