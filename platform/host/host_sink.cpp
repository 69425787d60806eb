// The host sink over the window message loop.
#include "platform/host/host_sink.h"

#include "platform/win/message_loop.h"

namespace ostrel::host {

WinHostSink::WinHostSink(std::function<void()> quit) : quit_(std::move(quit)) {}

uint64_t WinHostSink::NowMs() { return win::NowMs(); }

bool WinHostSink::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  win::WindowHandle window = win::FindWindowByClass(kMainWindowClass);
  return window && win::PostMessage(window, message, wParam, lParam);
}

void WinHostSink::RequestQuit() {
  if (quit_) {
    quit_();
  } else {
    win::PostQuitMessage(0);
  }
}

void WinHostSink::MarkStep() {
  // A registered message that no window procedure handles: once it has left
  // the queue, everything posted before it has been taken.
  if (marker_ == 0) marker_ = win::RegisterWindowMessage("OstrelHostInputStep");
  markerPending_ = Post(marker_, 0, 0);
}

bool WinHostSink::StepDone() {
  if (!markerPending_) return true;
  win::WinMessage m;
  if (win::PeekMessage(m, marker_, marker_, false)) return false;
  markerPending_ = false;
  return true;
}

}  // namespace ostrel::host
