// Copying the narrow text resources: bounded by the caller's buffer, always
// terminated, whether or not the resource holds its terminator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "installer/core/installer_resources.h"
#include "tests/installer/installer_fakes.h"

namespace ostrel::installer {
namespace {

using testing::BytesOf;
using testing::MemoryResources;

// One row of the table: the stored bytes, the size told to LoadResourceString, and the text it
// must leave in the buffer.
struct StringCase {
  const char* name;
  testing::Bytes resource;
  size_t size;
  const char* expected;
};

// The size counts the terminator: 7 leaves room for the six characters of "Plenvo", and "abcdefg"
// just fits in 8. The length 9 given with "1.44\0junk" keeps the zero and what follows it in the
// std::string. A resource without bytes still counts as found and gives an empty string.
TEST(LoadResourceStringTest, CopiesAtMostTheBufferAndTerminates) {
  const StringCase cases[] = {
      {"terminated", testing::TextResource("Plenvo"), 80, "Plenvo"},
      {"without terminator", BytesOf("Plenvo"), 80, "Plenvo"},
      {"ends at the first zero", BytesOf(std::string("1.44\0junk", 9)), 80, "1.44"},
      {"longer than the buffer", testing::TextResource("Plenvo1.44.CAB"), 7, "Plenvo"},
      {"unterminated and longer", BytesOf("install.ini"), 8, "install"},
      {"exactly the buffer", BytesOf("abcdefg"), 8, "abcdefg"},
      {"empty", testing::TextResource(""), 8, ""},
      {"no bytes at all", {}, 8, ""},
      {"one-character buffer", BytesOf("abc"), 1, ""},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryResources resources;
    resources.Put(kProductTextType, kFolderProductId, c.resource);
    char buffer[100];
    // The filler shows a missing terminator or a write past the size; the largest size is 80, so
    // at least 20 filler bytes stay behind it.
    std::memset(buffer, 'X', sizeof(buffer));
    ASSERT_TRUE(LoadResourceString(resources, kProductTextType, kFolderProductId, buffer, c.size));
    EXPECT_STREQ(buffer, c.expected);
    // Nothing beyond the caller's size is touched.
    for (size_t i = c.size; i < sizeof(buffer); ++i) ASSERT_EQ(buffer[i], 'X') << i;
  }
}

TEST(LoadResourceStringTest, MissingResourceOrNoRoomLeavesTheBuffer) {
  MemoryResources resources;
  resources.PutText(kFileNameType, 1, "install.ini");
  char buffer[16] = "untouched";
  // Id 2 is absent although its type exists; the next call finds id 1 but has no room even for the
  // terminator.
  EXPECT_FALSE(LoadResourceString(resources, kFileNameType, 2, buffer, sizeof(buffer)));
  EXPECT_FALSE(LoadResourceString(resources, kFileNameType, 1, buffer, 0));
  EXPECT_STREQ(buffer, "untouched");
}

TEST(LoadResourceTextTest, WidensTheBoundedText) {
  MemoryResources resources;
  resources.PutText(kProductTextType, kTitleProductId, "Plenvo\xE9");
  EXPECT_EQ(LoadResourceText(resources, kProductTextType, kTitleProductId, 256), L"Plenvo\u00E9");
  // Here the limit counts characters alone: 3 gives three, where a buffer of 3 would hold two and
  // the terminator.
  EXPECT_EQ(LoadResourceText(resources, kProductTextType, kTitleProductId, 3), L"Ple");
  EXPECT_FALSE(LoadResourceText(resources, kProductTextType, kVersionId, 256));
}

}  // namespace
}  // namespace ostrel::installer
