#include "platform/win/task_bar.h"

#include <mutex>

#include "platform/win/win_constants.h"

namespace ostrel::win {
namespace {

// The system's window: it takes whatever is posted to it and does nothing.
intptr_t TaskBarProc(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

}  // namespace

WindowHandle EnsureTaskBarWindow() {
  static std::mutex m;
  std::lock_guard lock(m);  // two callers make one taskbar
  WindowHandle taskBar = FindWindowByClass(kTaskBarClassName);
  if (taskBar) return taskBar;
  taskBar = CreateWindowOfClass(kTaskBarClassName, "", &TaskBarProc);
  ShowWindow(taskBar, kSwShow);
  return taskBar;
}

bool IsTaskBarShown() { return IsWindowShown(FindWindowByClass(kTaskBarClassName)); }

}  // namespace ostrel::win
