// The PC-link worker: the thread that serves the PC protocol. It polls the
// hub ports the registry names for the PC link in turn (the "Ports" value of
// "Ostrel\PcLink", port names separated by ';'; without it the PC port
// "COM1:"), makes each the active port and runs the dispatcher on it. After
// each pass it sleeps until bytes come on a served port (or a sentence is
// queued, or it is stopped); tests may bound the sleep
// (GetPcLinkTiming().passSleepMs). The input-enabled setting is read at each
// pass, so a change of it is seen before the next bytes are handled. The
// receiver's port is never served.
//
// Stop may come from any thread; it also aborts a running file transfer and
// ends any acknowledgement wait at its next poll.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "frame/base/worker_thread.h"

namespace ostrel {

inline constexpr char kPcLinkRegistryKey[] = "Ostrel\\PcLink";
inline constexpr char kPcLinkPortsValue[] = "Ports";
inline constexpr char kPcLinkDefaultPorts[] = "COM1:";

class PcLinkInputWorker : public Runnable {
 public:
  // Returns 1 once stopped.
  uint32_t Run() override;
  void Stop() override;
  // Makes the runnable ready for a new thread (before it is started again).
  void Rearm();
  bool StopRequested() const { return stop_.load(); }

 private:
  // Sleeps until a served port has bytes for the framer (or sentences are
  // queued), the worker is stopped or a pass time that a test set is up;
  // false when stopped.
  bool WaitForInput(const std::vector<int16_t>& ports);

  std::atomic<bool> stop_{false};
};

// The one runnable of the PC link; it lives as long as the process.
PcLinkInputWorker& GetPcLinkInputWorker();
// Whether the worker has been asked to stop (long waits end early).
bool PcLinkStopRequested();

// Brackets a file transfer of the worker, so that Stop aborts a running
// transfer and never leaves an abort behind for a later one. Begin returns
// false (no transfer may start) once the worker is asked to stop.
bool BeginPcLinkTransfer();
void EndPcLinkTransfer();

// The hub indexes of the ports the PC link serves, in hub order: the ports
// the registry names for it that the hub has (case ignored).
std::vector<int16_t> PcLinkServedPorts();

// Leaves the PC link idle; 0.
int ResetTransferState(int mode);

}  // namespace ostrel
