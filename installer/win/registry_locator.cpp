#include "installer/win/registry_locator.h"

#include <windows.h>

#include "installer/core/installer_resources.h"

namespace ostrel::installer {

namespace {

constexpr const wchar_t* kManagerKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAPPMGR.EXE";

std::optional<std::wstring> ReadManagerPath(REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kManagerKey, 0, KEY_QUERY_VALUE | view, &key) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  wchar_t path[kMaxPath] = {};
  DWORD bytes = sizeof(path);
  // A plain string or an expanded one; RegGetValueW fails rather than return
  // a value without room for its terminator.
  LSTATUS status = RegGetValueW(key, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, path, &bytes);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  path[kMaxPath - 1] = L'\0';
  std::wstring result(path);
  if (result.empty()) return std::nullopt;
  return result;
}

}  // namespace

std::optional<std::wstring> RegistryLocator::Find() const {
  if (auto path = ReadManagerPath(0)) return path;
  return ReadManagerPath(KEY_WOW64_32KEY);
}

}  // namespace ostrel::installer
