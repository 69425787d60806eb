// Every message box of the installer goes through ShowSetupMessage. The test
// build (OSTREL_SETUP_RECORDS_MESSAGES) appends each caption and text to the
// file named by the environment variable OSTREL_SETUP_MESSAGE_LOG instead of
// waiting for a user to press OK.
#pragma once
#include <windows.h>

#include <string>

namespace ostrel::installer {

// An OK-only box with the icon flags given (MB_ICONERROR, ...).
void ShowSetupMessage(const std::wstring& text, const std::wstring& caption, UINT icon = 0);

}  // namespace ostrel::installer
