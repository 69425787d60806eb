// The letter index over an in-memory run of names, and the code page 1252
// folding and initial classes against the table generated from Python's
// cp1252 codec (with the device's one departure: z-caron stays).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/mapwrite/name_sort_key.h"
#include "mapdb/search/letter_index.h"
#include "platform/storage/code_page.h"

namespace ostrel {
namespace {

// Records 1..n named by a vector (record n is names[n - 1]).
class Names : public IndexedNames {
 public:
  explicit Names(std::vector<std::string> names) : names_(std::move(names)) {}
  // Record numbers start at 1, so 0 and anything past the vector fail. The counter goes up before
  // that check, so refused reads count too.
  bool ReadIndexedName(uint32_t record, char (&out)[kIndexedNameBytes]) override {
    ++reads;
    if (record == 0 || record > names_.size()) return false;
    // strncpy writes no terminator when the name fills the space it is given, so the last byte is
    // set by hand.
    std::strncpy(out, names_[record - 1].c_str(), kIndexedNameBytes - 1);
    out[kIndexedNameBytes - 1] = 0;
    return true;
  }
  int reads = 0;

 private:
  std::vector<std::string> names_;
};

using Starts = std::array<uint32_t, kInitialClassCount>;

// Classes that are not listed keep start 0, which stands for a class without names; records count
// from 1, so 0 cannot be mistaken for a start.
Starts StartsOf(std::initializer_list<std::pair<int, uint32_t>> classes) {
  Starts s{};
  for (auto [c, start] : classes) s[size_t(c)] = start;
  return s;
}

// The plain array ends with this call while the tests go on using the index, so Build must take
// what it needs before it returns.
bool Build(LetterIndex& index, const Starts& s, uint32_t first, uint32_t last) {
  uint32_t starts[kInitialClassCount];
  std::copy(s.begin(), s.end(), starts);
  return index.Build(starts, first, last);
}

TEST(Cp1252Folding, MatchesTheCodecTableForEveryByte) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    const mapwrite::Cp1252Entry& expected = mapwrite::Cp1252(uint8_t(b));
    EXPECT_EQ(storage::FoldUpperCp1252(uint8_t(b)), expected.upper) << "byte " << b;
    EXPECT_EQ(InitialClass(uint8_t(b)), expected.initialClass) << "byte " << b;
  }
}

TEST(LetterIndexBuild, RunsEndBeforeTheNextStartAndTheLastRunsToLast) {
  Names names({});
  LetterIndex index(&names);
  // The runs follow from the starts alone, as the source holds no names. Class 1 gets 5..7 because
  // class 3 starts at 8, and class 3 gets 8..9 because nothing starts after it.
  ASSERT_TRUE(Build(index, StartsOf({{1, 5}, {3, 8}}), 1, 9));
  EXPECT_EQ(index.Run(1).first, 5u);
  EXPECT_EQ(index.Run(1).last, 7u);
  EXPECT_EQ(index.Run(3).first, 8u);
  EXPECT_EQ(index.Run(3).last, 9u);
  EXPECT_EQ(index.Run(0).first, 0u);
  EXPECT_EQ(index.Run(2).first, 0u);
}

TEST(LetterIndexBuild, RefusesStartsOutsideTheRunOrOutOfOrder) {
  Names names({});
  struct Case {
    Starts starts;
    bool ok;
  } cases[] = {
      {StartsOf({{1, 5}, {3, 8}}), true},
      {StartsOf({{1, 5}, {3, 12}}), false},           // beyond last
      {StartsOf({{0, 12}}), false},                   // start 0 beyond last
      {StartsOf({{38, 12}}), false},
      {StartsOf({{1, 5}, {3, 3}}), false},            // reaches back behind an earlier start
      {StartsOf({{1, 5}, {2, 5}}), false},            // two classes cannot start together
      {StartsOf({}), true},                           // no names at all
  };
  for (const Case& c : cases) {
    LetterIndex index(&names);
    EXPECT_EQ(Build(index, c.starts, 1, 9), c.ok);
    EXPECT_EQ(index.IsUsable(), c.ok);
  }
  LetterIndex lower(&names);
  EXPECT_FALSE(Build(lower, StartsOf({{1, 1}}), 2, 9)) << "a start before first";
}

class LetterIndexSeek : public ::testing::Test {
 protected:
  // 1 "12 OAKS", 2 "MAIN", 3 "MAPLE", 4 "ZETA", 5 "Ärm" (class 38).
  LetterIndexSeek() : names_({"12 OAKS", "MAIN", "MAPLE", "ZETA", "\xC4rm"}), index_(&names_) {
    // A capital letter's class is 12 plus its distance from A, so M is 24 and Z is 37. With last =
    // 5 the runs are 1..1, 2..3, 4..4 and 5..5. EXPECT is used because the ASSERT macros return
    // from the function, which a constructor does not allow.
    EXPECT_TRUE(Build(index_, StartsOf({{2, 1}, {12 + 'M' - 'A', 2}, {12 + 'Z' - 'A', 4}, {38, 5}}), 1, 5));
  }
  Names names_;
  LetterIndex index_;
};

TEST_F(LetterIndexSeek, StatusesOfASeek) {
  struct Case {
    std::string text;
    bool found;
    int status;
    uint32_t current;
  } cases[] = {
      {"main", true, kSeekExact, 2},       // the name itself, in any case
      {"MAIN ST", true, kSeekNext, 3},     // the next name after it
      {"MA", true, kSeekNext, 2},          // sorts before the run's first name
      {"MAZE", true, kSeekNext, 4},        // beyond its run: the next class's first
      {"\xE4rz", true, kSeekLast, 5},      // after every name: the last record
      {"5 ELMS", true, kSeekNext, 2},      // a digit without a run: the next class's first
      {"12 oaks", true, kSeekExact, 1},
      {"", true, kSeekNext, 1},            // an empty text sorts first
  };
  for (const Case& c : cases) {
    // No expected status is -1, so a seek that left the status unwritten would show up.
    int status = -1;
    EXPECT_EQ(index_.SeekName(c.text, status), c.found) << c.text;
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(index_.Current(), c.current) << c.text;
  }
}

TEST_F(LetterIndexSeek, SeekTextIsCutAt63Characters) {
  int status = 0;
  // The text has 75 characters. Its first 63 still read MAPLE followed by X, so it sorts after
  // record 3, the end of the M run, and the seek goes on to the Z run at 4.
  std::string longer = "MAPLE" + std::string(70, 'X');
  ASSERT_TRUE(index_.SeekName(longer, status));
  EXPECT_EQ(status, kSeekNext);
  EXPECT_EQ(index_.Current(), 4u);
}

TEST_F(LetterIndexSeek, NextAndPrevStayWithinTheRun) {
  EXPECT_FALSE(index_.Next()) << "no current record";
  ASSERT_TRUE(index_.SetCurrent(4));
  // The bounds are the 1..5 given to Build, not the run of one class: this step goes from the Z
  // run into the run of class 38.
  EXPECT_TRUE(index_.Next());
  EXPECT_EQ(index_.Current(), 5u);
  EXPECT_FALSE(index_.Next());
  ASSERT_TRUE(index_.SetCurrent(1));
  EXPECT_FALSE(index_.Prev());
  EXPECT_FALSE(index_.SetCurrent(6));
  EXPECT_FALSE(index_.SetCurrent(0));
}

TEST_F(LetterIndexSeek, FindNameFromNeedsAnExactHitAtOrAfterFrom) {
  EXPECT_TRUE(index_.FindNameFrom("maple", 1));
  EXPECT_EQ(index_.Current(), 3u);
  EXPECT_TRUE(index_.FindNameFrom("MAPLE", 3));
  // A miss may still leave a current record, 3 here but 0 after the search from 4, so callers must
  // go by the return value and not by Current.
  EXPECT_FALSE(index_.FindNameFrom("MAIN", 3)) << "MAIN lies before record 3";
  EXPECT_EQ(index_.Current(), 3u);
  EXPECT_FALSE(index_.FindNameFrom("MAPLE", 4)) << "the run ends before 4";
  EXPECT_EQ(index_.Current(), 0u);
  EXPECT_FALSE(index_.FindNameFrom("QUAY", 1)) << "no run";
  EXPECT_FALSE(index_.FindNameFrom("MAPLE", 6));
}

TEST_F(LetterIndexSeek, ClassRangesAndNextClassStart) {
  uint32_t first = 0, last = 0, next = 0;
  ASSERT_TRUE(index_.GetClassRange('m', first, last));
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(last, 3u);
  EXPECT_FALSE(index_.GetClassRange('Q', first, last));
  ASSERT_TRUE(index_.NextClassStart('Q', next));
  EXPECT_EQ(next, 4u);
  ASSERT_TRUE(index_.NextClassStart(0xE4, next));
  EXPECT_EQ(next, 6u) << "none after the last class: last + 1";
}

TEST(LetterIndexEmpty, SeekFailsWithStatusZero) {
  Names names({"A"});
  LetterIndex index(&names);
  // Record 1 is named "A", yet the seek below misses it: names are reached through class starts,
  // and here there are none.
  ASSERT_TRUE(Build(index, StartsOf({}), 1, 1));
  int status = 7;
  EXPECT_FALSE(index.SeekName("A", status));
  EXPECT_EQ(status, kSeekNone);
  LetterIndex unowned(nullptr);
  EXPECT_FALSE(unowned.SeekName("A", status));
}

TEST(LetterIndexSearch, ReadsFewNamesInALargeRun) {
  std::vector<std::string> list;
  // All the numbers have six digits, so text order equals number order, as a sorted run needs.
  // Record n is "S" plus 99999 + n, which puts S103000 at 3001.
  for (int i = 0; i < 5000; ++i) list.push_back("S" + std::to_string(100000 + i));
  Names names(list);
  LetterIndex index(&names);
  ASSERT_TRUE(Build(index, StartsOf({{12 + 'S' - 'A', 1}}), 1, 5000));
  int status = 0;
  ASSERT_TRUE(index.SeekName("S103000", status));
  EXPECT_EQ(status, kSeekExact);
  EXPECT_EQ(index.Current(), 3001u);
  // Halving 5000 records takes at most 13 steps, since 2^13 is 8192. The limit leaves a little
  // room, while a scan from the start would need 3001 reads.
  EXPECT_LE(names.reads, 16);
}

}  // namespace
}  // namespace ostrel
