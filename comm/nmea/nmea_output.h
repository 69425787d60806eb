// The NMEA output: every 2 s the output worker runs the scheduler, which
// picks the sentences of the sentence set configured for the COM1 hub port
// (PcLinkPortSettings) and sends them with SendNmeaSentence. Each sentence
// is written whole under the port's write lock, so PC-link replies never
// land inside one. While a tick has no work (no sentence set chosen, no
// pause to count, no raw recording) the worker sleeps until woken
// (WakeNmeaOutput) by whatever gives it work: the PC link's choice of a
// sentence set, a pause, a raw recording that starts.
//
// Start-up: StartNmeaOutput() once the hub ports are open; shutdown:
// StopNmeaOutput() before the hub closes its ports.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "frame/base/worker_thread.h"

namespace ostrel {

// Where SendNmeaSentence writes.
enum class NmeaOutputMode : uint32_t {
  kNone = 0,           // dropped
  kHubCom1 = 1,        // the hub's COM1 port (the default)
  kDedicatedPort = 2,  // the dedicated output port (open only when something opens it)
};
void SetNmeaOutputMode(NmeaOutputMode mode);
NmeaOutputMode GetNmeaOutputMode();

// Scheduler ticks to skip: PauseNmeaOutput sets it to the waypoint count +
// 300, at least 60; ResumeNmeaOutput clears it.
void PauseNmeaOutput();
void ResumeNmeaOutput();
uint16_t GetNmeaOutputPause();

// One scheduler tick.
void RunNmeaOutput();

// Whether a tick has work: a sentence set chosen for COM1, a pause being
// counted, or tick recorders that want it (a raw recording runs).
bool NmeaOutputTickHasWork();
// Ends the worker's sleep without work so it asks again; its ticks keep
// their period. Any thread.
void WakeNmeaOutput();

// Writes one whole sentence by the output mode; true when it was written.
bool SendNmeaSentence(const char* text, size_t length);

// The output worker: until stopped, one tick (raw recording steps,
// RunNmeaOutput, the idle hook) at its start plus each whole 2000 ms while a
// tick has work; without work it sleeps until woken. Stop ends the wait at
// once.
class OutputTickWorker : public Runnable {
 public:
  using Clock = std::chrono::steady_clock;

  uint32_t Run() override;
  void Stop() override;
  // Makes the worker ready for a new thread.
  void Rearm();
  // Has the worker ask again whether a tick has work.
  void Wake();

 private:
  // Sleeps until the next tick due (ticks are due at start plus whole
  // periods while they have work); false once stopped.
  bool WaitForNextTick(Clock::time_point start);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool woken_ = false;
};

OutputTickWorker& GetOutputTickWorker();

// Starts the worker's thread (once; a second call does nothing) and stops
// it, waiting for its end.
void StartNmeaOutput();
void StopNmeaOutput();

}  // namespace ostrel
