// The install step: writes the package beside the Windows CE application
// manager and starts the manager on its "install.ini", or shows why not.
#pragma once
#include <windows.h>

namespace ostrel::installer {

// True when the application manager was started.
bool InstallPackage(HINSTANCE module);

}  // namespace ostrel::installer
