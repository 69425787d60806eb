// Whether this process holds a host file open: any of its file descriptors
// refers to the same file (device and inode), whatever name it was opened
// under. Deleting such a file on Linux succeeds, and the holder would go on
// writing into a file no name reaches any more.
#pragma once
#include <filesystem>

namespace ostrel::storage {

// False when the file does not exist or the descriptor table cannot be read.
bool IsOpenInThisProcess(const std::filesystem::path& hostPath);

}  // namespace ostrel::storage
