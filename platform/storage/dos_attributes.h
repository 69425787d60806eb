// The device's file attribute bits, read from host files.
//
//  read-only  0x01  the owner has no write permission
//  hidden     0x02  the name starts with '.'
//  system     0x04  never set on the host
//  directory  0x10  a folder
//  archive    0x20  a file created or changed since its archive bit was last
//                   cleared (folders never carry it)
//
// Clearing the archive bit records the file's identity and last write (inode,
// size and modification time in nanoseconds) in the user extended attribute
// "user.ostrel.archive". The bit reads as set again as soon as any of these
// changes, so every write sets it, as on the device. Where the attribute
// cannot be stored (a file system without user extended attributes, or a
// read-only file) the same record goes to a line of the hidden file
// ".ostrel-archive" in the file's folder, which listings never show.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>

namespace ostrel::storage {

inline constexpr uint8_t kAttributeReadOnly = 0x01;
inline constexpr uint8_t kAttributeHidden = 0x02;
inline constexpr uint8_t kAttributeSystem = 0x04;
inline constexpr uint8_t kAttributeDirectory = 0x10;
inline constexpr uint8_t kAttributeArchive = 0x20;

inline constexpr std::string_view kArchiveSidecarName = ".ostrel-archive";

// The attribute bits of host path, whose stat() result is info.
uint8_t DosAttributes(const std::filesystem::path& path, const struct stat& info);

// Clears the archive bit of a file; true on success (and for a folder, which
// has none).
bool ClearArchiveBit(const std::filesystem::path& path);

// Tests only: keep archive records in the sidecar file even where extended
// attributes work.
void UseArchiveSidecarForTesting(bool on);

}  // namespace ostrel::storage
