/*
 * Builds timed reads from a line that only hands over bytes already there. ReadByte tries the
 * line, checks its deadlines, sleeps until the nearer one and tries again; DrainUntilSilent
 * repeats it. The progress deadline spans calls, and only MarkProgress moves it.
 */
#include "comm/xmodem/xmodem_link.h"

#include <algorithm>

#include "comm/serial/input_signal.h"
#include "comm/serial/port_write_lock.h"
#include "comm/serial/serial_port_hub.h"

namespace ostrel {
namespace {

// A hub port, read through cursor B, and the steady clock.
class HubLine final : public XmodemLine {
 public:
  explicit HubLine(int16_t port) : port_(port) {}

  Clock::time_point Now() override { return Clock::now(); }
  bool ReadByte(uint8_t& out) override { return SerialPortHub::ReadByteB(out, port_) != 0; }
  void WaitForInput(Clock::time_point until, const std::atomic<bool>& abort) override {
    HubInputSignal().WaitUntil(until, [&] { return abort.load() || !SerialPortHub::IsInputEmptyB(port_); });
  }
  bool Write(const uint8_t* bytes, size_t n) override { return WritePortLocked(bytes, n, port_); }
  void DiscardInput() override { SerialPortHub::DiscardInputB(port_); }

 private:
  int16_t port_;
};

std::atomic<XmodemLine*>& SetLine() {
  static std::atomic<XmodemLine*> line{nullptr};
  return line;
}

}  // namespace

void SetXmodemLine(XmodemLine* line) { SetLine().store(line); }

XmodemLink::XmodemLink(int16_t port, const std::atomic<bool>& abort, uint32_t progressMs)
    : line_(SetLine().load()), abort_(abort), progressBudget_(progressMs) {
  // The line is chosen once, so a later SetXmodemLine leaves this link alone; MarkProgress needs
  // it for the time.
  if (line_ == nullptr) {
    hubLine_ = std::make_unique<HubLine>(port);
    line_ = hubLine_.get();
  }
  MarkProgress();
}

XmodemLink::~XmodemLink() = default;

void XmodemLink::MarkProgress() { progressDeadline_ = Now() + progressBudget_; }

XmodemRead XmodemLink::ReadByte(uint8_t& out, uint32_t timeoutMs) {
  const Clock::time_point deadline = Now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (abort_.load()) return XmodemRead::kAborted;
    // Tried before the deadlines, so a waiting byte is returned even with a timeoutMs of 0.
    if (line_->ReadByte(out)) return XmodemRead::kByte;
    const Clock::time_point now = Now();
    // Comes first, so a stall is reported when both deadlines have passed.
    if (now >= progressDeadline_) return XmodemRead::kNoProgress;
    if (now >= deadline) return XmodemRead::kTimeout;
    // The wait may end without a byte, hence the loop.
    line_->WaitForInput(std::min(deadline, progressDeadline_), abort_);
  }
}

bool XmodemLink::Write(const uint8_t* bytes, size_t n) { return line_->Write(bytes, n); }

XmodemRead XmodemLink::DrainUntilSilent(uint32_t silenceMs) {
  DiscardInput();
  uint8_t byte = 0;
  for (;;) {
    // Each byte restarts the silence: with 1000 ms, a last byte at 900 ms ends the drain at about
    // 1900 ms.
    XmodemRead result = ReadByte(byte, silenceMs);
    if (result == XmodemRead::kTimeout) return XmodemRead::kTimeout;
    if (result != XmodemRead::kByte) return result;
  }
}

void XmodemLink::DiscardInput() { line_->DiscardInput(); }

}  // namespace ostrel
