// The byte link under an XMODEM transfer: reads through cursor B of one hub
// port with a time-out, the abort request and the progress deadline; whole
// writes under the port's write lock; draining the line until it is silent.
// An empty ring makes the reader sleep until bytes come (the hub's input
// signal), the abort is asked for (XmodemAbort wakes it) or the time is up.
//
// The port and the clock are one XmodemLine. The program's is the active hub
// port with the steady clock; a test may set a line of its own whose clock it
// steps (a wait for input then costs no real time).
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ostrel {

enum class XmodemRead {
  kByte,        // a byte came
  kTimeout,     // none within the time-out
  kAborted,     // XmodemAbort was called
  kNoProgress,  // the progress deadline passed
};

// What a transfer needs of its line: the received bytes, the writes and the
// time.
class XmodemLine {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~XmodemLine() = default;
  virtual Clock::time_point Now() = 0;
  // The next received byte, when one is there.
  virtual bool ReadByte(uint8_t& out) = 0;
  // Returns once a byte may have come, the abort flag is set or `until` has
  // passed.
  virtual void WaitForInput(Clock::time_point until, const std::atomic<bool>& abort) = 0;
  // Writes the n bytes in one piece; false when the write failed.
  virtual bool Write(const uint8_t* bytes, size_t n) = 0;
  // Drops the received bytes not yet read.
  virtual void DiscardInput() = 0;
};

// The line of the transfers started from now on: nullptr (the default) for
// the active hub port. The line must outlive them.
void SetXmodemLine(XmodemLine* line);

class XmodemLink {
 public:
  using Clock = XmodemLine::Clock;

  XmodemLink(int16_t port, const std::atomic<bool>& abort, uint32_t progressMs);
  ~XmodemLink();
  XmodemLink(const XmodemLink&) = delete;
  XmodemLink& operator=(const XmodemLink&) = delete;

  // The line's time: every deadline of a transfer is taken from it.
  Clock::time_point Now() { return line_->Now(); }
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
  std::unique_ptr<XmodemLine> hubLine_;  // when no other line is set
  XmodemLine* line_;
  const std::atomic<bool>& abort_;
  std::chrono::milliseconds progressBudget_;
  Clock::time_point progressDeadline_;
};

}  // namespace ostrel
