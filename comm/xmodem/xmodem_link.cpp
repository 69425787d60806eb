#include "comm/xmodem/xmodem_link.h"

#include <algorithm>

#include "comm/serial/input_signal.h"
#include "comm/serial/port_write_lock.h"
#include "comm/serial/serial_port_hub.h"

namespace ostrel {

XmodemLink::XmodemLink(int16_t port, const std::atomic<bool>& abort, uint32_t progressMs)
    : port_(port), abort_(abort), progressBudget_(progressMs) {
  MarkProgress();
}

void XmodemLink::MarkProgress() { progressDeadline_ = Clock::now() + progressBudget_; }

XmodemRead XmodemLink::ReadByte(uint8_t& out, uint32_t timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (abort_.load()) return XmodemRead::kAborted;
    if (SerialPortHub::ReadByteB(out, port_)) return XmodemRead::kByte;
    const Clock::time_point now = Clock::now();
    if (now >= progressDeadline_) return XmodemRead::kNoProgress;
    if (now >= deadline) return XmodemRead::kTimeout;
    HubInputSignal().WaitUntil(std::min(deadline, progressDeadline_),
                               [this] { return abort_.load() || !SerialPortHub::IsInputEmptyB(port_); });
  }
}

bool XmodemLink::Write(const uint8_t* bytes, size_t n) { return WritePortLocked(bytes, n, port_); }

XmodemRead XmodemLink::DrainUntilSilent(uint32_t silenceMs) {
  DiscardInput();
  uint8_t byte = 0;
  for (;;) {
    XmodemRead result = ReadByte(byte, silenceMs);
    if (result == XmodemRead::kTimeout) return XmodemRead::kTimeout;
    if (result != XmodemRead::kByte) return result;
  }
}

void XmodemLink::DiscardInput() { SerialPortHub::DiscardInputB(port_); }

}  // namespace ostrel
