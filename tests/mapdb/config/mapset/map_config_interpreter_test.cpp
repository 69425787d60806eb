/*
 * Checks how a FieldInterpreterSet rewrites field text in place once a kind is set on a table and
 * field, and how it refuses slots outside its tables. The tests start from three tables with 3, 0
 * and 2 fields and a list of 74 state codes. SetKind attaches an interpreter, Run passes a text
 * through Interpret, and the codes are looked up in the published state list. That list is shared
 * global state, so the fixture withdraws it after each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mapdb/config/mapset/field_interpreter_set.h"
#include "mapdb/config/mapset/state_list.h"

namespace ostrel {
namespace {

// Code n lies at index n - 1, so "S05" for code 5 is at index 4.
StateList States() {
  StateList states;
  states.First = 1;
  states.Last = 74;
  for (int code = 1; code <= 74; ++code) {
    char text[8];
    std::snprintf(text, sizeof text, "S%02d", code);
    states.Abbreviations.push_back(text);
  }
  return states;
}

class FieldInterpreterSetTest : public ::testing::Test {
 protected:
  FieldInterpreterSetTest() : states_(States()), set_(counts_, &states_) {}
  // The published pointer is the address of states_, which dies with the fixture and would dangle
  // into the next test.
  ~FieldInterpreterSetTest() override { PublishStateList(nullptr); }

  std::string Run(uint16_t table, uint16_t field, const std::string& value, size_t size = 16) {
    std::vector<char> buffer(size);
    std::snprintf(buffer.data(), size, "%s", value.c_str());
    set_.Interpret(table, field, buffer.data(), size);
    return buffer.data();
  }

  // Members are built in declaration order and set_ takes the other two, so it must stay last.
  const std::vector<uint16_t> counts_{3, 0, 2};
  StateList states_;
  FieldInterpreterSet set_;
};

TEST_F(FieldInterpreterSetTest, StateCodesBecomeAbbreviations) {
  ASSERT_TRUE(set_.SetKind(0, 1, FieldInterpreterKindFromName("STATE_IND_FLD")));
  EXPECT_NE(set_.GetInterpreter(0, 1), nullptr);
  struct Case {
    const char* value;
    const char* shown;
  } cases[] = {{"5", "S05"}, {"1", "S01"}, {"74", "S74"}, {"0", ""}, {"75", ""},
               {"-1", ""},   {"x", ""},    {" 12 ", "S12"}};
  for (const Case& c : cases) EXPECT_EQ(Run(0, 1, c.value), c.shown) << c.value;
  EXPECT_EQ(Run(0, 1, "5", 3), "S0");  // cut to the buffer
  EXPECT_EQ(Run(0, 0, "5"), "5");      // a field without interpreter is unchanged
  // The interpreter stays attached, so the empty result shows that the list is fetched at the call
  // and not kept from SetKind.
  PublishStateList(nullptr);
  EXPECT_EQ(Run(0, 1, "5"), "");
}

TEST_F(FieldInterpreterSetTest, SlotsAreRangeChecked) {
  EXPECT_EQ(set_.TableCount(), 3);
  EXPECT_EQ(set_.KindCount(), 1);
  EXPECT_FALSE(set_.SetKind(0, 1, 1));                       // kind beyond the kinds
  EXPECT_FALSE(set_.SetKind(0, 1, FieldInterpreterKindFromName("state_ind_fld")));
  EXPECT_FALSE(set_.SetKind(3, 0, 0));                       // table beyond the tables
  EXPECT_FALSE(set_.SetKind(0, 3, 0));                       // field beyond the fields
  EXPECT_FALSE(set_.SetKind(1, 0, 0));                       // a table without fields
  EXPECT_FALSE(set_.SetVisible(2, 2, 0));
  ASSERT_TRUE(set_.SetVisible(2, 1, 0));
  EXPECT_EQ(set_.Slot(2, 1)->Visible, 0);
  EXPECT_EQ(set_.Slot(2, 0)->Visible, 1);
  EXPECT_EQ(set_.Slot(2, 0)->Kind, kNoInterpreter);
  EXPECT_EQ(set_.GetInterpreter(2, 0), nullptr);
  EXPECT_EQ(set_.GetInterpreter(9, 0), nullptr);
  // Table 3 is past the last table, while table 1 grows from no fields to four, which makes field
  // 3 valid.
  EXPECT_FALSE(set_.InitTable(3, 4));
  ASSERT_TRUE(set_.InitTable(1, 4));
  EXPECT_TRUE(set_.SetKind(1, 3, 0));
}

TEST_F(FieldInterpreterSetTest, DestroyDropsInterpretersAndTheStateList) {
  ASSERT_TRUE(set_.SetKind(0, 1, 0));
  EXPECT_EQ(PublishedStateList(), &states_);
  set_.Destroy();
  EXPECT_EQ(PublishedStateList(), nullptr);
  EXPECT_EQ(set_.GetInterpreter(0, 1), nullptr);
  EXPECT_EQ(set_.TableCount(), 0);
  EXPECT_EQ(Run(0, 1, "5"), "5");
}

}  // namespace
}  // namespace ostrel
