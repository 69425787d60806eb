/*
 * Builds the install's paths and command line by plain string concatenation, without touching the
 * disk. FileFitsInFolder measures the very string that PathInFolder hands out, so the check and
 * the later write agree.
 */
#include "installer/core/install_paths.h"

#include <cwchar>

#include "installer/core/installer_resources.h"

namespace ostrel::installer {

std::optional<std::wstring> InstallFolderFor(const std::wstring& manager_path,
                                             const std::wstring& product) {
  size_t slash = manager_path.rfind(L'\\');
  if (slash == std::wstring::npos) return std::nullopt;
  // Keeps the backslash, so an empty product yields the bare folder prefix, to which
  // PrepareInstall appends the name later.
  return manager_path.substr(0, slash + 1) + product;
}

std::wstring PathInFolder(const std::wstring& folder, const std::wstring& name) {
  return folder + L'\\' + name;
}

bool FileFitsInFolder(const std::wstring& folder, const std::wstring& name) {
  size_t longest = PathInFolder(folder, name).size() + std::wcslen(kTemporaryEnding);
  // kMaxPath counts the terminator, hence the strict comparison: a final path of 255 characters
  // gives 259 with the ending and fits, one of 256 does not.
  return longest < kMaxPath;
}

std::wstring Quoted(const std::wstring& text) { return L'"' + text + L'"'; }

std::wstring ManagerCommandLine(const std::wstring& manager_path, const std::wstring& folder,
                                const std::wstring& ini_name) {
  return Quoted(manager_path) + L' ' + Quoted(PathInFolder(folder, ini_name));
}

}  // namespace ostrel::installer
