// Where host input goes: Win32-style messages posted to the program's main
// window (class "Tarvino Pro"), a quit request, and a step marker that tells
// when the program has dispatched everything posted before it. The script
// player and the SDL window talk to the program only through this, so tests
// can stand in for the message loop.
#pragma once
#include <cstdint>
#include <functional>

namespace ostrel::host {

inline constexpr const char* kMainWindowClass = "Tarvino Pro";

class HostSink {
 public:
  virtual ~HostSink() = default;
  virtual uint64_t NowMs() = 0;
  // Posts to the main window; false when there is none (yet).
  virtual bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  virtual void RequestQuit() = 0;
  // Posts the step marker behind everything posted so far.
  virtual void MarkStep() = 0;
  // True once the last marker has been dispatched (or none is pending).
  virtual bool StepDone() = 0;
};

// The sink of the real program, over platform/win's message loop. The quit
// request defaults to PostQuitMessage(0), as the program's own exit does.
class WinHostSink : public HostSink {
 public:
  explicit WinHostSink(std::function<void()> quit = nullptr);
  uint64_t NowMs() override;
  bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void RequestQuit() override;
  void MarkStep() override;
  bool StepDone() override;

 private:
  std::function<void()> quit_;
  uint32_t marker_ = 0;
  bool markerPending_ = false;
};

// Pen coordinates as the window messages carry them.
inline intptr_t PenLParam(int x, int y) { return intptr_t(uint32_t(x & 0xFFFF) | uint32_t(y & 0xFFFF) << 16); }

constexpr intptr_t kKeyDownLParam = 1;         // a key message's repeat count 1
constexpr intptr_t kKeyUpLParam = 0xC0000001;  // released, previously down
constexpr uintptr_t kLeftButton = 0x0001;      // the button state of a pen-down

}  // namespace ostrel::host
