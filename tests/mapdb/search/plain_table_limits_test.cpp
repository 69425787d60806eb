// The plain table writer's limits: a name at its edge is read back whole
// by the program's table (and its search index), a value that fills its
// field is read back whole; one past, the writer refuses and says which
// limit, instead of the reader cutting the name or the writer the value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapdb/search/letter_index.h"
#include "tests/mapdb/search/attribute_db_fixture.h"

namespace ostrel::plain_table_limits_test {
namespace {

using mapwrite::CheckLimits;
using mapwrite::AttributeDbWriter;
using mapwrite::PlainField;
using mapwrite::PlainTableWriter;

class PlainTableLimits : public testing::AttributeDbFixture {
 protected:
  AttributeDbWriter w_{"attr"};
};

TEST_F(PlainTableLimits, NamesAndValuesAtTheirEdgesAreReadWholeAndOnePastRefused) {
  PlainTableWriter& table = w_.AddPlainTable({{'c', 6}, {'l', 4, PlainTableWriter::kUnsigned}});
  const std::string name(mapwrite::kPlainNameMax, 'W');
  const std::string tailed = std::string(mapwrite::kPlainNameMax - 5, 'T') + "\x01tail";
  struct Edge {
    const char* limit;
    std::string stored;
    std::vector<std::string> values;
    const char* refusal;  // null: written
  } edges[] = {
      {"name", name, {"ABCDEF"}, nullptr},
      {"name", name + "X", {}, "longer than 41 characters (42)"},
      {"name with a hidden tail", tailed, {}, nullptr},
      {"name with a hidden tail", tailed + "X", {}, "longer than 41 characters (42)"},
      {"name", std::string("NUL\0IN", 6), {}, "holds a NUL byte"},
      {"text field", "TEXT", {"ABCDEFG"}, "value 0 of record \"TEXT\" has 7 bytes for a field of 6"},
      {"integer field", "WORD", {"", "12345"}, "value 1 of record \"WORD\" has 5 bytes for a field of 4"},
      {"values", "MORE", {"A", "B", "C"}, "has 3 values for 2 fields"},
  };
  for (Edge& e : edges) {
    SCOPED_TRACE(std::string(e.limit) + (e.refusal ? " one past" : " at the edge"));
    const mapwrite::Checked<int> added = table.AddCheckedRecord(e.stored, 7, 1, 0, e.values);
    EXPECT_EQ(added.Ok(), e.refusal == nullptr) << added.Error();
    if (e.refusal) {
      EXPECT_NE(added.Error().find(e.refusal), std::string::npos) << added.Error();
    }
  }
  // A reference to link records is one AddLinks gave, with their count.
  const int32_t links = table.AddLinks({{10, 1}, {11, 2}});
  const auto linked = table.AddCheckedRecord("LINKED", links, 2, 0);
  EXPECT_TRUE(linked.Ok()) << linked.Error();
  const auto miscounted = table.AddCheckedRecord("MISCOUNTED", links, 3, 0);
  EXPECT_NE(
      miscounted.Error().find("record \"MISCOUNTED\" refers to 3 link records from 1, which AddLinks did not make"),
      std::string::npos)
      << miscounted.Error();
  EXPECT_FALSE(table.AddCheckedRecord("LOOSE", int32_t(0x80000005u), 1, 0).Ok());
  // The plain form refuses a value past its field too, rather than cut it.
  EXPECT_FALSE(CheckLimits([&] { return table.AddRecord("CUT", 1, 1, 0, {"1234567"}); }).Ok());

  AddDatabase(w_);
  AddLayer(50, 0, 0);
  AddNameTable(0, 0, {0});
  ASSERT_TRUE(Build());
  AttributeTable& read = Table(0);
  ASSERT_EQ(read.RecordCount, 3u);
  char indexed[kIndexedNameBytes];
  std::vector<std::string> names;
  for (uint32_t n = 1; n <= read.RecordCount; ++n) {
    ASSERT_TRUE(read.ReadIndexedName(n, indexed));
    names.emplace_back(indexed);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"LINKED", tailed, name}));
  EXPECT_TRUE(read.NameStartsWith(3, name));
  SearchResult result;
  std::vector<RecordObjectRef> refs;
  ASSERT_TRUE(read.ReadEntry(0, result, &refs, false));
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[1], (RecordObjectRef{50, 11, 2}));
  ASSERT_TRUE(read.ReadEntry(2, result, nullptr, true));
  EXPECT_EQ(std::string(result.name), name);
  EXPECT_STREQ(read.GetFieldValueText(0), "ABCDEF");
}

TEST(PlainTableWriterLimits, AMainRecordFillsAtMostOnePage) {
  mapwrite::DbWriter db{"attr", 1024};
  // The slot's header and fixed fields take 20 bytes; text fields fill the
  // rest of the page's 1020 bytes of slot room.
  const auto edge = CheckLimits([&] {
    PlainTableWriter table(db, {{'c', 1000}});
    return table.MainType();
  });
  EXPECT_TRUE(edge.Ok()) << edge.Error();
  mapwrite::DbWriter other{"attr", 1024};
  const auto past = CheckLimits([&] {
    PlainTableWriter table(other, {{'c', 600}, {'c', 401}});
    return table.MainType();
  });
  EXPECT_FALSE(past.Ok());
  EXPECT_NE(past.Error().find("at most 1020 bytes of a page, not 1021"), std::string::npos) << past.Error();
}

}  // namespace
}  // namespace ostrel::plain_table_limits_test
