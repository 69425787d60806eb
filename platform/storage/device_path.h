// Device paths name files on the device's two storage roots with backslashes:
// "\DaVadero\MEMORY.DAT", "SD Card\detail00.imi". They are mapped onto the
// host folders DeviceRoot()/DaVadero and DeviceRoot()/SD Card.
//
// Names on the device compare without letter case; so does the mapping: each
// name is looked up in its host folder exactly first, then without case (in
// the folder's index, see folder_index.h: no listing of the folder at each
// lookup), and a name that does not exist yet keeps the spelling it was
// given.
//
// A path is refused (no host path) when it could leave its root or name
// something the device's file system cannot hold:
//  - the first name is not a storage root ("DaVadero", "SD Card", any case);
//  - a name is empty, ".", "..", or made of dots and blanks only;
//  - a name holds a control character, '/', ':' or one of  * ? " < > |
//    (a '\' always separates names);
//  - the path is longer than the device's 259 characters.
// Absolute host paths are refused by the first rule.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace ostrel::storage {

inline constexpr std::string_view kInternalFolder = "DaVadero";
inline constexpr std::string_view kCardFolder = "SD Card";
// Longest device path, without its terminating zero.
inline constexpr std::size_t kMaxDevicePath = 259;

// A single file or folder name that a device path may hold.
bool IsValidName(std::string_view name);
// As IsValidName, but the wildcards '*' and '?' are allowed.
bool IsValidPattern(std::string_view pattern);

// The host path of a device path, or nothing when the path is refused. A
// trailing backslash is allowed ("\DaVadero\" is the folder).
std::optional<std::filesystem::path> MapDevicePath(std::string_view devicePath);
// The same on the device root given (the folder that holds "DaVadero"),
// whatever root DeviceRoot() names: the desktop tools hold several.
std::optional<std::filesystem::path> MapDevicePath(std::string_view devicePath,
                                                   const std::filesystem::path& deviceRoot);

}  // namespace ostrel::storage
