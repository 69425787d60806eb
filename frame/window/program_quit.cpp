#include "frame/window/program_quit.h"

#include <atomic>

#include "platform/win/message_loop.h"

namespace ostrel {
namespace {

std::atomic<bool> restartRequested{false};

}  // namespace

void QuitApplication(int code) {
  // The request is stored before the quit is posted, so the loop that ends
  // on it always sees it.
  if (code == kRestartQuitCode) restartRequested.store(true);
  win::PostQuitMessage(code);
}

bool IsRestartRequested() { return restartRequested.load(); }

void ClearRestartRequest() { restartRequested.store(false); }

}  // namespace ostrel
