/*
 * Carries out the install on the real system: PrepareInstall runs against the module's resources,
 * the registry and the disk, and its plan is then started or its failure shown. Failures of both
 * steps meet in plan.message, so at most one box appears.
 */
#include "installer/win/install_package.h"

#include <iterator>
#include <string>
#include <vector>

#include "installer/core/install_plan.h"
#include "installer/win/module_resources.h"
#include "installer/win/registry_locator.h"
#include "installer/win/setup_message.h"
#include "installer/win/win_file_sink.h"

namespace ostrel::installer {

namespace {

std::wstring StringTableText(HINSTANCE module, int id) {
  wchar_t text[512] = {};
  int length = LoadStringW(module, UINT(id), text, int(std::size(text)));
  // LoadStringW returns the length without the terminator, and 0 when the entry is missing, which
  // gives an empty text.
  return std::wstring(text, size_t(length > 0 ? length : 0));
}

void ShowFailure(HINSTANCE module, int message, const std::wstring& folder_caption) {
  std::wstring caption =
      folder_caption.empty() ? StringTableText(module, kSetupCaptionMessage) : folder_caption;
  ShowSetupMessage(StringTableText(module, message), caption);
}

// Starts the manager without waiting for it. The program is named on its
// own, so Windows never searches for a shorter program at a blank in the path.
bool StartManager(const InstallPlan& plan) {
  // CreateProcessW may modify the command line in place, so it gets a writable, terminated copy
  // instead of the plan's const string.
  std::vector<wchar_t> command_line(plan.command_line.begin(), plan.command_line.end());
  command_line.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  // Without this flag Windows ignores wShowWindow.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(plan.manager_path.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process)) {
    return false;
  }
  // Both handles belong to the caller and would leak if kept; closing them leaves the manager
  // running.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace

bool InstallPackage(HINSTANCE module) {
  ModuleResources resources(module);
  RegistryLocator locator;
  WinFileSink files;
  InstallPlan plan = PrepareInstall(resources, locator, files);
  // A failed start comes with an empty plan.caption, so ShowFailure takes the caption from the
  // string table. The files already written stay in the folder.
  if (plan.message == 0 && !StartManager(plan)) plan.message = kNoApplicationManagerMessage;
  if (plan.message != 0) {
    ShowFailure(module, plan.message, plan.caption);
    return false;
  }
  return true;
}

}  // namespace ostrel::installer
