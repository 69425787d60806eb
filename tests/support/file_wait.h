// Waiting for a file that another process makes (a scripted run's "touch"),
// on the folder's change reports rather than by looking again and again.
#pragma once
#include <filesystem>

namespace ostrel::testing {

// True once the file exists; false when it did not appear within ms.
bool WaitForFile(const std::filesystem::path& file, int ms);

}  // namespace ostrel::testing
