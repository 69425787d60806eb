#include "desktop/common/large_pages.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace ostrel::desktop {

namespace {

constexpr char kTunablesVariable[] = "GLIBC_TUNABLES";
constexpr char kLargePagesTunable[] = "glibc.malloc.hugetlb";

}  // namespace

std::optional<std::string> LargePageTunables(const char* tunables, std::string_view hugePageMode, uint64_t inputBytes,
                                             uint64_t fromBytes) {
  if (inputBytes < fromBytes || hugePageMode.find("[madvise]") == std::string_view::npos) return std::nullopt;
  const std::string_view given = tunables != nullptr ? tunables : "";
  if (given.find(kLargePagesTunable) != std::string_view::npos) return std::nullopt;
  std::string wanted(given);
  if (!wanted.empty()) wanted += ':';
  return wanted + kLargePagesTunable + "=1";
}

void StartAgainWithLargePages(char** argv, uint64_t inputBytes) {
#ifdef __GLIBC__
  std::ifstream modeFile("/sys/kernel/mm/transparent_hugepage/enabled");
  const std::string mode{std::istreambuf_iterator<char>(modeFile), std::istreambuf_iterator<char>()};
  const char* given = std::getenv(kTunablesVariable);
  const std::optional<std::string> before = given != nullptr ? std::optional<std::string>(given) : std::nullopt;
  const std::optional<std::string> tunables = LargePageTunables(given, mode, inputBytes);
  if (!tunables || ::setenv(kTunablesVariable, tunables->c_str(), 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  // Not started again: the tool goes on as it is, and a child it starts
  // inherits the environment as it was.
  if (before) ::setenv(kTunablesVariable, before->c_str(), 1);
  else ::unsetenv(kTunablesVariable);
#else
  (void)argv;
  (void)inputBytes;
#endif
}

}  // namespace ostrel::desktop
