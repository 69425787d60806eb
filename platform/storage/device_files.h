// Files on the device's storage roots, opened and removed by device path
// (see device_path.h for the mapping and the names it refuses).
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace ostrel::storage {

// Why an open failed.
enum class OpenFailure {
  kNone,
  kNameRefused,  // the path is refused by the mapping
  kNameInUse,    // the name exists as a folder, or as a read-only file opened for writing (as any
                 // file with an "x" mode)
  kOther,        // anything else: no such file or folder, no room, an I/O error
};

// fopen of the device path with a stdio mode ("rb", "wb", "ab", "r+b", or
// "wbx" for a file that must not exist yet).
// Folders never open (as on the device), and a read-only file does not open
// for writing even for a privileged host user. Null on failure, with the
// reason in *failure when failure is given.
std::FILE* OpenDeviceFile(std::string_view devicePath, const char* mode,
                          OpenFailure* failure = nullptr);
// The same for a host path the caller has mapped itself (a file of a
// device root a desktop tool holds, MapDevicePath with its root): the
// same refusals, no small volume's room.
std::FILE* OpenHostFile(const std::filesystem::path& path, const char* mode, OpenFailure* failure = nullptr);

// Writes the stream's buffers and then the file's data to the medium
// (fflush + fsync); false when either fails.
bool FlushToMedium(std::FILE* stream);

// Commits an open file's (or folder's) data to the medium (fsync); false
// when that fails. Every commit of the program and of the registry file
// goes through here.
bool CommitToMedium(int fd);
// Whether commits reach the medium: on (the default, always in the program).
// The fuzz targets, none of which tests durability, turn it off for their
// whole process, since each commit costs a disk flush; a commit then does
// nothing and succeeds.
void SetCommitsReachMedium(bool reach);

// Removes a file; folders and read-only files are not removed.
bool DeleteDeviceFile(std::string_view devicePath);

// Moves a file over another in one step (the target, when it exists, is
// replaced whole or not at all) and commits the folder entry to the medium.
// A target that is a folder or read-only is not replaced.
bool ReplaceDeviceFile(std::string_view fromDevicePath, std::string_view toDevicePath);

// Cuts a regular, writable file to its first `length` bytes and commits the
// change to the medium; false when nothing changed (no such file, a folder,
// read-only, longer than the file).
bool TruncateDeviceFile(std::string_view devicePath, std::uint64_t length);

// Clears the archive bit of a file (see dos_attributes.h).
bool ClearDeviceArchiveBit(std::string_view devicePath);

// True when the device path names an existing folder.
bool IsDeviceFolder(std::string_view devicePath);

}  // namespace ostrel::storage
