// The system taskbar: a top-level window of class "HHTaskBar" in the window
// list, so that the program finds it by class and shows or hides it. The host
// backend may draw it; here it is its shown state.
#pragma once
#include "platform/win/message_loop.h"

namespace ostrel::win {

constexpr const char kTaskBarClassName[] = "HHTaskBar";

// The taskbar window, made (shown, as the system's taskbar starts) when it
// does not exist; start-up of the host calls it before the program runs.
WindowHandle EnsureTaskBarWindow();
// Whether the taskbar exists and is shown.
bool IsTaskBarShown();

}  // namespace ostrel::win
