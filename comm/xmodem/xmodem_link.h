// The byte link under an XMODEM transfer: reads through cursor B of one hub
// port with a time-out, the abort request and the progress deadline; whole
// writes under the port's write lock; draining the line until it is silent.
// An empty ring makes the reader sleep until bytes come (the hub's input
// signal), the abort is asked for (XmodemAbort wakes it) or the time is up.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace ostrel {

enum class XmodemRead {
  kByte,        // a byte came
  kTimeout,     // none within the time-out
  kAborted,     // XmodemAbort was called
  kNoProgress,  // the progress deadline passed
};

class XmodemLink {
 public:
  using Clock = std::chrono::steady_clock;

  XmodemLink(int16_t port, const std::atomic<bool>& abort, uint32_t progressMs);

  XmodemRead ReadByte(uint8_t& out, uint32_t timeoutMs);
  // Writes the n bytes in one piece; false when the write failed.
  bool Write(const uint8_t* bytes, size_t n);
  bool WriteByte(uint8_t byte) { return Write(&byte, 1); }
  // Drops the ring's unread bytes, then reads and drops bytes until the line
  // has been silent for silenceMs (or the transfer is aborted or stalled).
  XmodemRead DrainUntilSilent(uint32_t silenceMs);
  // Drops the unread bytes of the ring only.
  void DiscardInput();
  // A block was accepted: the progress deadline starts again.
  void MarkProgress();
  bool IsAborted() const { return abort_.load(); }

 private:
  int16_t port_;
  const std::atomic<bool>& abort_;
  std::chrono::milliseconds progressBudget_;
  Clock::time_point progressDeadline_;
};

}  // namespace ostrel
