#include "platform/storage/open_files.h"

#include <sys/stat.h>

#include <system_error>

namespace ostrel::storage {

bool IsOpenInThisProcess(const std::filesystem::path& hostPath) {
  struct stat wanted {};
  if (::stat(hostPath.c_str(), &wanted) != 0) return false;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    struct stat held {};
    // stat follows the descriptor's link to the open file itself, also when
    // its name is gone or was spelled differently.
    if (::stat(it->path().c_str(), &held) == 0 && held.st_dev == wanted.st_dev && held.st_ino == wanted.st_ino &&
        S_ISREG(held.st_mode)) {
      return true;
    }
  }
  return false;
}

}  // namespace ostrel::storage
