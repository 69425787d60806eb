// When a tool starts again with the allocator's large pages, and with what
// tunables: only for a large input, only where the system gives large pages
// on request, never twice, and never over the user's own choice of them;
// the user's other tunables kept.
#include "desktop/common/large_pages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ostrel::desktop {
namespace large_pages_test {

TEST(LargePagesTest, OnlyALargeInputOnRequestModeStartsAgainKeepingTheUsersTunables) {
  constexpr char kOnRequest[] = "always [madvise] never\n";
  constexpr uint64_t kLarge = kLargePagesFromBytes;
  const struct {
    const char* name;
    const char* tunables;
    const char* mode;
    uint64_t bytes;
    std::optional<std::string> expected;
  } cases[] = {
      {"a large input, no tunables", nullptr, kOnRequest, kLarge, "glibc.malloc.hugetlb=1"},
      {"an empty variable", "", kOnRequest, kLarge, "glibc.malloc.hugetlb=1"},
      {"the user's other tunables kept", "glibc.malloc.arena_max=2", kOnRequest, kLarge,
       "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      {"one byte too small", nullptr, kOnRequest, kLarge - 1, std::nullopt},
      {"already started again", "glibc.malloc.hugetlb=1", kOnRequest, kLarge, std::nullopt},
      {"the user said no", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=0", kOnRequest, kLarge, std::nullopt},
      {"large pages always: nothing to ask", nullptr, "[always] madvise never\n", kLarge, std::nullopt},
      {"no large pages", nullptr, "always madvise [never]\n", kLarge, std::nullopt},
      {"no such file", nullptr, "", kLarge, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LargePageTunables(c.tunables, c.mode, c.bytes), c.expected);
  }
  EXPECT_EQ(LargePageTunables(nullptr, kOnRequest, 100, 100), "glibc.malloc.hugetlb=1") << "the threshold given";
}

}  // namespace large_pages_test
}  // namespace ostrel::desktop
