#include "platform/storage/device_path.h"

#include <string>
#include <vector>

#include "platform/storage/code_page.h"
#include "platform/storage/device_root.h"
#include "platform/storage/folder_index.h"

namespace ostrel::storage {
namespace {

constexpr std::string_view kRefusedCharacters = "/\\:\"<>|";
constexpr std::string_view kWildcards = "*?";

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool OnlyDotsAndBlanks(std::string_view name) {
  return name.find_first_not_of(". ") == std::string_view::npos;
}

bool IsValidComponent(std::string_view name, bool wildcardsAllowed) {
  if (name.empty() || OnlyDotsAndBlanks(name)) return false;
  for (unsigned char c : name) {
    if (IsControl(c) || kRefusedCharacters.find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
    if (!wildcardsAllowed && kWildcards.find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// Splits at backslashes, dropping one leading and one trailing backslash.
std::vector<std::string_view> SplitNames(std::string_view path) {
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  std::vector<std::string_view> names;
  while (true) {
    size_t cut = path.find('\\');
    names.push_back(path.substr(0, cut));
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return names;
}

// As on the device, trailing dots and blanks of a name do not count:
// "README." names the file "README".
std::string_view WithoutTrailingDotsAndBlanks(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name;
}

std::optional<std::string_view> RootFolderOf(std::string_view name) {
  if (EqualNoCase(name, kInternalFolder)) return kInternalFolder;
  if (EqualNoCase(name, kCardFolder)) return kCardFolder;
  return std::nullopt;
}

// The host entry of folder that the device name stands for: the exact
// spelling when it exists, else an entry equal without case (looked up in the
// folder's index, which lists the folder only when it is first asked), else
// the spelling given.
std::optional<std::filesystem::path> ResolveName(const std::filesystem::path& folder,
                                                 std::string_view deviceName) {
  auto hostName = DeviceToHostName(deviceName);
  if (!hostName) return std::nullopt;
  std::error_code ec;
  std::filesystem::path exact = folder / *hostName;
  if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;
  return FindNameNoCase(folder, deviceName).value_or(exact);
}

}  // namespace

bool IsValidName(std::string_view name) { return IsValidComponent(name, false); }

bool IsValidPattern(std::string_view pattern) { return IsValidComponent(pattern, true); }

std::optional<std::filesystem::path> MapDevicePath(std::string_view devicePath) {
  return MapDevicePath(devicePath, DeviceRoot());
}

std::optional<std::filesystem::path> MapDevicePath(std::string_view devicePath,
                                                   const std::filesystem::path& deviceRoot) {
  if (devicePath.size() > kMaxDevicePath) return std::nullopt;
  std::vector<std::string_view> names = SplitNames(devicePath);
  auto rootFolder = RootFolderOf(names.front());
  if (!rootFolder) return std::nullopt;
  std::filesystem::path host = deviceRoot / std::string(*rootFolder);
  for (size_t i = 1; i < names.size(); ++i) {
    if (!IsValidName(names[i])) return std::nullopt;
    auto next = ResolveName(host, WithoutTrailingDotsAndBlanks(names[i]));
    if (!next) return std::nullopt;
    host = *next;
  }
  return host;
}

}  // namespace ostrel::storage
