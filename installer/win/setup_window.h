// The wizard window of class "ShellSetup", made from the dialog template
// "SHELLSETUP". It is never shown: the page step message lays out a page and
// advances at once, so the window passes every page while it is created and
// closes itself at the finished state.
#pragma once
#include <windows.h>

namespace ostrel::installer {

inline constexpr const wchar_t* kSetupClassName = L"ShellSetup";
inline constexpr UINT kPageStepMessage = WM_USER + 1;

// The page state (1 welcome .. 4 finished); InstallerMain sets it to 1 before
// the window is made and installs when it ends at 4.
int& SetupPageState();

// The window procedure of the class "ShellSetup".
LRESULT CALLBACK SetupWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace ostrel::installer
