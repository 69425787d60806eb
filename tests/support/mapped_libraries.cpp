#include "tests/support/mapped_libraries.h"

#include <fstream>
#include <string>

namespace ostrel::testing {

bool IsLibraryMapped(std::string_view prefix) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    // The path is the last field; the file name follows its last '/'.
    const size_t slash = line.rfind('/');
    if (slash != std::string::npos && std::string_view(line).substr(slash + 1).starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace ostrel::testing
