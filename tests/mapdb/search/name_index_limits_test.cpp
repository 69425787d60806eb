// The name index writer's limits: at each edge the index is written and the
// program's search cursor reads the name's range and category back; one
// past, the writer refuses and says why.
#include <gtest/gtest.h>

#include <string>

#include "mapdb/search/record_search.h"
#include "tests/mapdb/search/search_fixture.h"

namespace ostrel::name_index_limits_test {
namespace {

using mapwrite::CheckLimits;
using mapwrite::NameIndexWriter;

// Each test fills a NameIndexWriter up to one limit, tries the step past it inside CheckLimits so
// that the refusal comes back as a value, and then reads the entry LAST through search_. The
// refused call comes before Finish on the same writer, so the read-back also shows that a refusal
// leaves the index usable. The test of database names differs: there the refusal is the result of
// DbWriter::Write.
class NameIndexLimits : public testing::SearchFixture {
 protected:
  // The entry of the one name stored.
  SearchResult ReadBack(NameIndexWriter& names, mapwrite::DbWriter& writer) {
    // The index must be finished before Open writes out and mounts its files. The checks below are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    names.Finish();
    Open(writer, "poi");
    SearchResult result;
    EXPECT_TRUE(search_.Setup(testing::FilesOf(names), testing::TypesOf(names), testing::SetsOf(names)));
    // RecordOf counts records from 1, ReadEntry takes an index from 0.
    EXPECT_TRUE(search_.ReadEntry(names.RecordOf("LAST") - 1, result, nullptr, false));
    return result;
  }
  RecordSearch search_{nullptr, 0};
};

TEST_F(NameIndexLimits, TheLastCategoryOfARangeIsReadBackAndOneMoreIsRefused) {
  mapwrite::DbWriter writer{"poi", 1024};
  NameIndexWriter names(writer);
  const int range = names.AddRange(1);
  // Kinds run from 1 to 255, the most a uint8_t holds: the last pass has c = 254 and adds kind
  // 255, named C254.
  for (size_t c = 0; c < mapwrite::kNameIndexCategoriesMax; ++c) names.AddCategory(range, uint8_t(c + 1), "C" + std::to_string(c));
  names.AddName(range, int(mapwrite::kNameIndexCategoriesMax) - 1, "LAST", 7, 1);
  const auto more = CheckLimits([&] { return names.AddCategory(range, 1, "One more"); });
  EXPECT_FALSE(more.Ok());
  EXPECT_NE(more.Error().find("at most 255 categories"), std::string::npos) << more.Error();
  const SearchResult result = ReadBack(names, writer);
  EXPECT_STREQ(result.name, "LAST");
  // AddName took the category's index from 0, the entry gives its number from 1: 254 comes back as
  // 255.
  EXPECT_EQ(result.CategoryNumber(), mapwrite::kNameIndexCategoriesMax);
}

TEST_F(NameIndexLimits, TheLastRangeIsReadBackAndOneMoreIsRefused) {
  mapwrite::DbWriter writer{"poi", 1024};
  NameIndexWriter names(writer);
  int range = -1;
  for (size_t r = 0; r < mapwrite::kNameIndexRangesMax; ++r) {
    range = names.AddRange(uint8_t(r + 1));
    names.AddCategory(range, 1, "Any");
  }
  // After the loop range holds what the last AddRange returned, so the name lands in the last
  // range.
  names.AddName(range, 0, "LAST", 7, 1);
  const auto more = CheckLimits([&] { return names.AddRange(1); });
  EXPECT_FALSE(more.Ok());
  EXPECT_NE(more.Error().find("at most 255 ranges"), std::string::npos) << more.Error();
  const SearchResult result = ReadBack(names, writer);
  EXPECT_STREQ(result.name, "LAST");
  EXPECT_EQ(result.RangeNumber(), mapwrite::kNameIndexRangesMax);
}

TEST(NameIndexWriterLimits, KeptNamesOfTwentyFourCharactersAreTakenAndLongerRefused) {
  mapwrite::DbWriter writer{"poi", 1024};
  NameIndexWriter names(writer);
  const std::string longest(mapwrite::kNameIndexKeptNameMax, 'N');
  const auto range = CheckLimits([&] { return names.AddRange(1, {}, longest); });
  ASSERT_TRUE(range.Ok()) << range.Error();
  EXPECT_TRUE(CheckLimits([&] { return names.AddCategory(range.Value(), 1, longest); }).Ok());
  // The length 3 keeps the NUL inside the second name; built from the literal alone it would end
  // at "a".
  for (const std::string& name : {longest + "X", std::string("a\0b", 3)}) {
    EXPECT_FALSE(CheckLimits([&] { return names.AddRange(2, {}, name); }).Ok()) << name;
    EXPECT_FALSE(CheckLimits([&] { return names.AddCategory(range.Value(), 2, name); }).Ok()) << name;
  }
}

TEST_F(NameIndexLimits, ADatabaseNameOfSevenCharactersOpensAndLongerOrOddNamesAreRefused) {
  mapwrite::DbWriter writer{"poiname", 1024};
  NameIndexWriter names(writer);
  const int range = names.AddRange(1);
  names.AddCategory(range, 1, "Any");
  names.AddName(range, 0, "LAST", 7, 1);
  names.Finish();
  // ReadBack opens "poi", so the steps are done here by hand for "poiname".
  const auto files = writer.Write();
  ASSERT_TRUE(files.Ok()) << files.Error();
  mapwrite::ContainerWriter container;
  for (const auto& [name, bytes] : files.Value()) container.Add(name, bytes);
  ASSERT_TRUE(AttachBytes(0, container.Write().Value()));
  ASSERT_EQ(DbOpen("poiname", "o"), kDbOk);
  SearchResult result;
  ASSERT_TRUE(search_.Setup(testing::FilesOf(names), testing::TypesOf(names), testing::SetsOf(names)));
  ASSERT_TRUE(search_.ReadEntry(names.RecordOf("LAST") - 1, result, nullptr, false));
  EXPECT_STREQ(result.name, "LAST");

  // Eight characters, none, and a dot. The index itself is finished without complaint, so it is
  // Write that turns the name down.
  for (const char* name : {"poinames", "", "poi.x"}) {
    mapwrite::DbWriter longer{name, 1024};
    NameIndexWriter(longer).Finish();
    const auto refused = longer.Write();
    EXPECT_FALSE(refused.Ok()) << name;
    EXPECT_NE(refused.Error().find("DbWriter: "), std::string::npos) << refused.Error();
  }
  mapwrite::DbWriter oddFile{"poi", 1024};
  oddFile.AddFile("records.data", 4, 64, 260);
  EXPECT_FALSE(oddFile.Write().Ok());
}

}  // namespace
}  // namespace ostrel::name_index_limits_test
