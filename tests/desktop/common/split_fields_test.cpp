// A text cut at its separators: every separator parts two fields, empty
// ones included, and only the separator asked for cuts.
#include "desktop/common/split_fields.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace ostrel::desktop {
namespace split_fields_test {

TEST(SplitFieldsTest, EverySeparatorPartsTwoFields) {
  struct Case {
    std::string_view text;
    char separator;
    std::vector<std::string_view> fields;
  };
  const Case cases[] = {
      {"", ',', {""}},
      {"roads", ',', {"roads"}},
      {"roads,rivers,wells", ',', {"roads", "rivers", "wells"}},
      {",a,,b,", ',', {"", "a", "", "b", ""}},
      {"a\tb,c\t", '\t', {"a", "b,c", ""}},
      {std::string_view("a\0b,c", 5), ',', {std::string_view("a\0b", 3), "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitFields(c.text, c.separator), c.fields);
  }
}

}  // namespace split_fields_test
}  // namespace ostrel::desktop
