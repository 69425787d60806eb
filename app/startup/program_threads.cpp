/*
 * Runs the receiver link and the PC link each on a thread object held here, through one shared
 * pair of start and stop functions. A start that fails still leaves an object behind, and stopping
 * it then succeeds without a wait.
 */
#include "app/startup/program_threads.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "comm/pclink/pc_link_worker.h"
#include "comm/receiver/link/receiver_link_thread.h"
#include "session/program_steps.h"

namespace ostrel {
namespace {

std::atomic<int> startFailures{0};
std::atomic<ProcessEnd> processEnd{nullptr};

std::unique_ptr<WorkerThread> receiverLinkThread;
std::unique_ptr<WorkerThread> pcLinkThread;

}  // namespace

std::unique_ptr<WorkerThread> StartProgramThread(Runnable* runnable, std::string_view name, int priority) {
  auto thread = std::make_unique<WorkerThread>(runnable);
  if (!thread->HasThread()) {
    ++startFailures;
    RecordProgramStep(std::string(name) + " not started");
    return thread;
  }
  thread->SetPriority(priority);
  return thread;
}

bool StopProgramThread(std::unique_ptr<WorkerThread>& thread, uint32_t waitMs) {
  if (!thread) return true;
  bool ended = true;
  if (thread->HasThread()) {
    thread->StopRunnable();
    // Asked to stop first: a runnable still looping would use up the whole wait.
    ended = thread->Wait(waitMs);
  }
  // Emptied after a timeout too, so HasReceiverLinkThread and HasPcLinkWorker then say false
  // although the thread may still run.
  thread.reset();
  return ended;
}

int ThreadStartFailures() { return startFailures.load(); }

void StartReceiverLink() {
  GetReceiverLinkThread().Rearm();
  receiverLinkThread = StartProgramThread(&GetReceiverLinkThread(), "receiver link", kThreadPriorityTimeCritical);
}

bool StopReceiverLink(uint32_t waitMs) { return StopProgramThread(receiverLinkThread, waitMs); }

// True as well for an object whose thread failed to start.
bool HasReceiverLinkThread() { return receiverLinkThread != nullptr; }

void StartPcLinkWorker() {
  GetPcLinkInputWorker().Rearm();
  pcLinkThread = StartProgramThread(&GetPcLinkInputWorker(), "PC link", kThreadPriorityNormal);
}

bool StopPcLinkWorker(uint32_t waitMs) { return StopProgramThread(pcLinkThread, waitMs); }

bool HasPcLinkWorker() { return pcLinkThread != nullptr; }

void EndProcessNow(int code) {
  if (ProcessEnd end = processEnd.load()) {
    end(code);
    return;
  }
  // _exit skips the stdio flush that exit does, so buffered output would be lost.
  std::fflush(nullptr);
  _exit(code);
}

void SetProcessEndForTest(ProcessEnd end) { processEnd.store(end); }

}  // namespace ostrel
