// The paths and the command line of an install: the folder beside the Windows
// CE application manager, the quoted path of "install.ini" that the manager
// is given, and the command line it is started with.
#pragma once
#include <optional>
#include <string>

namespace ostrel::installer {

// The application manager's path up to and including its last backslash,
// then the product name. Nothing when the path holds no backslash.
std::optional<std::wstring> InstallFolderFor(const std::wstring& manager_path,
                                             const std::wstring& product);

// folder, a backslash and name.
std::wstring PathInFolder(const std::wstring& folder, const std::wstring& name);

// A file is written under its final path with this ending first, then renamed.
inline constexpr const wchar_t* kTemporaryEnding = L".tmp";

// True when every path of file name in the folder, its temporary one
// included, stays inside the limit of the Windows file calls.
bool FileFitsInFolder(const std::wstring& folder, const std::wstring& name);

// text between double quotes.
std::wstring Quoted(const std::wstring& text);

// The command line that starts the application manager on the package's
// "install.ini": both paths quoted, so a path with blanks is never split.
std::wstring ManagerCommandLine(const std::wstring& manager_path, const std::wstring& folder,
                                const std::wstring& ini_name);

}  // namespace ostrel::installer
