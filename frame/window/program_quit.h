// Quit and restart requests. QuitApplication ends the program's message loop
// from any thread (the GUI thread, the PC-link worker, a countdown window):
// the quit goes to the GUI thread's queue, whoever asks. The code 999 also
// asks for a fresh start after the orderly shutdown.
#pragma once

namespace ostrel {

constexpr int kRestartQuitCode = 999;

void QuitApplication(int code);
bool IsRestartRequested();
// Forgets a restart request (a new run in the same process: tests).
void ClearRestartRequest();

}  // namespace ostrel
