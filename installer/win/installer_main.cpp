// setup.exe: delivers the device package to the handheld through the Windows
// CE application manager of this PC. The wizard window is made hidden and
// passes its pages at once; then the package is written beside the manager
// and the manager is started on it.
#include <windows.h>

#include "installer/core/installer_resources.h"
#include "installer/core/setup_pages.h"
#include "installer/win/install_package.h"
#include "installer/win/setup_message.h"
#include "installer/win/setup_window.h"

namespace ostrel::installer {

namespace {

// The extra bytes a window made from a dialog template needs.
constexpr int kDialogWindowExtra = 30;

bool RegisterSetupClass(HINSTANCE module) {
  WNDCLASSW window_class = {};
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = SetupWindowProc;
  window_class.cbWndExtra = kDialogWindowExtra;
  window_class.hInstance = module;
  window_class.hIcon = LoadIconW(module, MAKEINTRESOURCEW(kIconId));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kSetupClassName;
  return RegisterClassW(&window_class) != 0;
}

HFONT ArialFont(int height, int weight) {
  return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, L"Arial");
}

}  // namespace

int InstallerMain(HINSTANCE module) {
  static_assert(kDialogWindowExtra == DLGWINDOWEXTRA);
  if (!RegisterSetupClass(module)) {
    ShowSetupMessage(L"This program requires Windows NT!", kSetupClassName, MB_ICONERROR);
    return 0;
  }
  HFONT text_font = ArialFont(14, 200);
  HFONT heading_font = ArialFont(20, 600);

  SetupPageState() = kWelcomePage;
  HWND window = CreateDialogParamW(module, L"SHELLSETUP", nullptr, nullptr, 0);
  if (window) SendMessageW(window, kPageStepMessage, 0, 0);

  MSG message = {};
  int quit_code = 0;
  if (window) {
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    quit_code = int(message.wParam);
  }
  if (SetupPageState() == kFinishedPage) InstallPackage(module);

  DeleteObject(heading_font);
  DeleteObject(text_font);
  return quit_code;
}

}  // namespace ostrel::installer

int WINAPI wWinMain(HINSTANCE module, HINSTANCE, PWSTR, int) {
  return ostrel::installer::InstallerMain(module);
}
