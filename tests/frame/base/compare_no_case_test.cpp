#include <gtest/gtest.h>

#include <string>

#include "frame/base/compare_no_case.h"

namespace ostrel {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(CompareNoCase, FoldsByTheDeviceCodePage) {
  struct Case {
    std::string a, b;
    int sign;
  } cases[] = {
      {"abc", "ABD", -1},
      {"abc", "ABC", 0},
      {"LAY_INFO.INI", "lay_info.ini", 0},
      {"abc", "abcd", -1},
      {"abcd", "abc", 1},
      {"", "", 0},
      {"\x9A", "\x8A", 0},     // s-caron
      {"\x9C", "\x8C", 0},     // oe
      {"\xE9", "\xC9", 0},     // e-acute
      {"\xFE", "\xDE", 0},     // thorn
      {"\xF7", "\xD7", 1},     // division and multiplication signs are no pair
      {"\xFF", "\x9F", 0},     // y-diaeresis
      {"\x9E", "\x8E", 1},     // z-caron is not folded
      {"a", "\xE0", 1},        // bytes compare as signed: 'A' > (signed) 0xC0
      {std::string("ab\0cd", 5), "AB", 0},  // the text ends at its zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareNoCase(c.a, c.b)), c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(CompareNoCase(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
  }
  EXPECT_EQ(CompareNoCase("abc", "ABD"), 'C' - 'D');
  EXPECT_EQ(CompareNoCase("a", "\xE0"), 'A' - static_cast<signed char>(0xC0));
}

TEST(CompareNoCaseN, BlankEqualsTheEndAndAtMostNCount) {
  struct Case {
    std::string a, b;
    size_t n;
    int result;
  } cases[] = {
      {"AB ", "ab", 3, 0},
      {"ab", "AB ", 3, 0},
      {"AB X", "ab", 4, 0},       // the name ends at the blank
      {"SECNDMAP.DAT", "secndmap", 8, 0},
      {"SECNDMAP", "SECNDMAX", 8, -1},
      {"SECNDMAP", "SECNDMAX", 7, 0},
      {"basemap.vkx", "BASEMAP.", 8, 0},
      {"abc", "abd", 3, -1},
      {"abd", "abc", 3, 1},
      {"ab", "abc", 3, -1},
      {"\xE9", "A", 1, 1},        // unsigned: 0xC9 > 'A'
      {"x", "y", 0, 0},
      {"NA", "N.A", 3, 1},
      {"N.A", "n.a", 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareNoCaseN(c.a, c.b, c.n), c.result) << c.a << " / " << c.b << " n=" << c.n;
  }
}

}  // namespace
}  // namespace ostrel
