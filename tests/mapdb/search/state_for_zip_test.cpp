// The zip-code states: the state of a zip code from the built-in table of
// zip ranges, which starts in order and names known states only.
#include "mapdb/search/state_for_zip.h"

#include <gtest/gtest.h>

#include "mapdb/config/mapset/state_list.h"

namespace ostrel {
namespace {

TEST(StateForZipTest, StatesOfZipCodes) {
  struct Case {
    const char* zip;
    const char* state;
  } cases[] = {
      {"10001", "NY"}, {"99501", "AK"}, {"99999", "AK"}, {"99500", "WA"}, {"100000", ""}, {"0", ""},
      {"", ""},        {"00001", "AK"}, {"00012", "CA"}, {"35004", "AL"}, {"35003", "FL"}, {"82001", "WY"},
      {"20040", "VA"}, {"20041", "VA"}, {"20042", "DC"},
  };
  for (const Case& c : cases) EXPECT_EQ(StateForZip(c.zip), c.state) << c.zip;
  const auto table = ZipRangeTable();
  ASSERT_EQ(table.size(), 114u);
  for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].start, table[i].start) << i;
  for (const ZipRangeStart& row : table) EXPECT_FALSE(BuiltInStateAbbreviation(row.state).empty()) << row.start;
}

}  // namespace
}  // namespace ostrel
