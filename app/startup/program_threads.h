// The program's worker threads as start-up starts them and the shutdown
// stops them: the receiver link thread (time critical) and the PC-link
// worker. Stopping asks the runnable to stop, waits at most a limit for the
// thread and deletes the thread object.
//
// A thread that does not end in time keeps running on objects that the end
// of the process destroys; the shutdown therefore ends the process at once
// (EndProcessNow) when one was abandoned, after MEMORY.DAT was saved. A
// thread that could not be started is recorded as a program step
// "<name> not started" and counted.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "frame/base/worker_thread.h"

namespace ostrel {

constexpr uint32_t kThreadStopWaitMs = 9999;

// Starts a thread over the runnable with the priority; the object is kept
// even when the thread could not start (it then has no thread).
std::unique_ptr<WorkerThread> StartProgramThread(Runnable* runnable, std::string_view name, int priority);
// Stop, wait at most waitMs, delete. False when the thread was still running
// (it is abandoned); true when it ended or there was none.
bool StopProgramThread(std::unique_ptr<WorkerThread>& thread, uint32_t waitMs);
int ThreadStartFailures();

void StartReceiverLink();
bool StopReceiverLink(uint32_t waitMs = kThreadStopWaitMs);
bool HasReceiverLinkThread();
void StartPcLinkWorker();
bool StopPcLinkWorker(uint32_t waitMs = kThreadStopWaitMs);
bool HasPcLinkWorker();

// Ends the process with the code without running any destructor (standard
// streams are flushed first). Tests put a recorder in its place.
using ProcessEnd = void (*)(int code);
void EndProcessNow(int code);
void SetProcessEndForTest(ProcessEnd end);  // null = the real end

}  // namespace ostrel
