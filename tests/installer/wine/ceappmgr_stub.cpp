// Stands in for the Windows CE application manager in the installer's Wine
// tests: appends its own path and its command line, one line each, to the
// file named by OSTREL_STUB_LOG and exits 0. Copied to a path of the stand-in
// manager and to a canary the installer must never run.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string utf8(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();
  return utf8;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const wchar_t* log = _wgetenv(L"OSTREL_STUB_LOG");
  if (!log || !*log) return 1;
  wchar_t module[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  FILE* file = _wfopen(log, L"ab");
  if (!file) return 1;
  std::string lines = Utf8(module) + '\n' + Utf8(GetCommandLineW()) + '\n';
  bool written = std::fwrite(lines.data(), 1, lines.size(), file) == lines.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
