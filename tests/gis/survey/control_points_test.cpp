// The control points: "ctrlpnt.dat" read into the table and written back,
// the site-ID sort order, adding sites, and saves that fail (reported to the
// caller, which shows the box).
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "frame/settings/settings_store.h"
#include "gis/survey/control_points.h"
#include "tests/gis/survey/survey_files.h"

namespace ostrel {
namespace {

using Points = std::vector<std::pair<std::string, std::string>>;

// Copies the table in its own order, so comparisons also check the order. The first count after a
// reset reads the file; a test has to write its file before calling this.
Points TablePoints() {
  Points points;
  for (int i = 0; i < CountControlPoints(); ++i) {
    const ControlPointRecord& r = GetControlPoint(i);
    points.emplace_back(r.siteId, r.description);
  }
  return points;
}

// Inside ostrel the plain name testing means ostrel::testing, where SurveyFiles lives.
// GoogleTest's own namespace therefore needs the leading colons throughout.
class ControlPointTest : public ::testing::Test, protected testing::SurveyFiles {};

// The name also becomes the suffix of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct ParseCase {
  const char* name;
  std::string file;
  Points points;
};

// GoogleTest names a failing case by its name; as bytes it would read the
// string's unused buffer.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Adds only the parameter interface, because the fixture already derives from ::testing::Test and
// TestWithParam would bring in a second copy.
class ControlPointParseTest : public ControlPointTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ControlPointParseTest, ReadsTheRecords) {
  WriteInternal("ctrlpnt.dat", GetParam().file);
  EXPECT_EQ(TablePoints(), GetParam().points);
}

// An over-long field loses characters at its end. In "ABCDEF desc" the ID keeps ABCD, E and F are
// dropped, and the blank opens the description. Of 25 description digits 20 are kept, two are
// dropped and the remaining "234" is read as the next ID. The zero-byte case gives its length of
// 10 because the literal would otherwise end at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, ControlPointParseTest,
    ::testing::Values(
        ParseCase{"FiveCharacterIdKeepsFour", "ABCDE desc\r\n", {{"ABCD", "desc"}}},
        ParseCase{"SixCharacterIdWithoutBlank", "ABCDEF desc\r\n", {{"ABCD", " desc"}}},
        ParseCase{"LongDescriptionGoesOnAsTheNextRecord",
                  "AB12 0123456789012345678901234\r\nCD34 next\r\n",
                  {{"AB12", "01234567890123456789"}, {"234", ""}, {"CD34", "next"}}},
        ParseCase{"LineEndingAfterTheId", "AB12\r\nCD34 second\r\n", {{"AB12", ""}, {"CD34", "second"}}},
        ParseCase{"BlankThenLineEnd", "AB12 \r\nCD34\r\n", {{"AB12", ""}, {"CD34", ""}}},
        ParseCase{"LoneCrAndLoneLf", "AB12\rCD34 x\nEF56 y\r\n", {{"AB12", ""}, {"CD34", "x"}, {"EF56", "y"}}},
        ParseCase{"LastLineWithoutLineEnd", "AB12 tail", {{"AB12", "tail"}}},
        ParseCase{"BlankLinesGiveNoRecord", "\r\nAB12\r\n\r\n\r\nCD34\r\n", {{"AB12", ""}, {"CD34", ""}}},
        ParseCase{"ZeroByteEndsAField", std::string("A\0B1 d\0e\r\n", 10), {{"A", "d"}}},
        ParseCase{"EmptyFile", "", {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Records beyond the hundredth are ignored without an error, and the first hundred in the file
// win: P0 to P99.
TEST_F(ControlPointTest, ReadsAtMost100Records) {
  std::string file;
  for (int i = 0; i < 150; ++i) file += "P" + std::to_string(i) + " point\r\n";
  WriteInternal("ctrlpnt.dat", file);
  ASSERT_EQ(CountControlPoints(), 100);
  EXPECT_STREQ(GetControlPoint(99).siteId, "P99");
  EXPECT_STREQ(GetControlPoint(150).siteId, "P99") << "indexes are clamped";
}

// A failed read counts as loaded, so a file that appears later is seen only after
// ResetControlPoints.
TEST_F(ControlPointTest, AMissingFileLeavesTheTableEmptyAndIsNotReadAgain) {
  EXPECT_EQ(CountControlPoints(), 0);
  WriteInternal("ctrlpnt.dat", "AB12 late\r\n");
  EXPECT_EQ(CountControlPoints(), 0);
  ResetControlPoints();
  EXPECT_EQ(CountControlPoints(), 1);
}

// Punctuation sorts before digits and digits before letters, whatever their character codes: "_1"
// comes before "01" although the underscore has the higher code. Case is ignored, and an ID that
// is the beginning of another comes first.
TEST_F(ControlPointTest, CompareSiteIdsOrder) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"1", "A", -1},       {"-1", "01", -1}, {"A-", "AA", -1}, {"Z", "0", 1},     {"a", "A", 0},
      {"ab", "AC", -1},     {"AB", "ABC", -1}, {"ABC", "AB", 1}, {"#", "!", 1},     {"0001", "0001", 0},
      {"9", "A", -1},       {"_1", "01", -1}, {"Z9", "a0", 1},
  };
  for (const Case& c : cases) {
    const int result = CompareSiteIds(c.a, c.b);
    // Reduces the result to its sign, as the size of the number is not part of what is tested.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
  }
}

// The duplicate check works on the cut ID: "AB12XY" was stored as AB12, so adding "AB12" is
// refused. The loop starts at 1 because that record already takes one place.
TEST_F(ControlPointTest, AddControlPointCutsAndRefuses) {
  EXPECT_TRUE(AddControlPoint("AB12XY", "a description longer than twenty"));
  EXPECT_EQ(TablePoints(), (Points{{"AB12", "a description longer"}}));
  EXPECT_FALSE(AddControlPoint("AB12", "again")) << "listed already";
  EXPECT_FALSE(AddControlPoint("", "none"));
  for (int i = 1; i < kControlPoints; ++i) ASSERT_TRUE(AddControlPoint("Q" + std::to_string(i), ""));
  EXPECT_FALSE(AddControlPoint("FULL", "")) << "the table is full";
  EXPECT_EQ(CountControlPoints(), kControlPoints);
}

// The card and the DataStorage setting are there to tempt the save away from the internal memory.
// A record without a description is written without a trailing blank, and the reset before the
// last check forces a true read back from the file.
TEST_F(ControlPointTest, SaveWritesOneLinePerRecordThroughATemporaryFile) {
  root_.AddCard();
  WriteSetting(setting::DataStorage, int32_t{1});
  WriteInternal("ctrlpnt.dat", "B2 second\r\nA1\r\n");
  ASSERT_TRUE(AddControlPoint("C3", "third"));
  ASSERT_EQ(SaveControlPoints(), kStorageOk);
  EXPECT_EQ(ReadInternal("ctrlpnt.dat"), "B2 second\r\nA1\r\nC3 third\r\n");
  EXPECT_FALSE(InternalExists("ctrlpnt.tmp"));
  EXPECT_FALSE(std::filesystem::exists(root_.Card() / "ctrlpnt.dat")) << "the internal memory whatever DataStorage says";
  ResetControlPoints();
  EXPECT_EQ(TablePoints(), (Points{{"B2", "second"}, {"A1", ""}, {"C3", "third"}}));
}

// The order lists old indexes. 1, 0 and 2 give A, b1 and b2; the second 0, the 7 and the -1 are
// skipped; record 3, which is not listed, follows at the end. No record is lost or doubled by a
// bad list.
TEST_F(ControlPointTest, ReorderKeepsRecordsThatShareAnId) {
  WriteInternal("ctrlpnt.dat", "B b1\r\nA a\r\nB b2\r\nC c\r\n");
  const int order[] = {1, 0, 2, 0, 7, -1};
  ReorderControlPoints(order);
  EXPECT_EQ(TablePoints(), (Points{{"A", "a"}, {"B", "b1"}, {"B", "b2"}, {"C", "c"}}));
}

// The storage fake: fails the n-th write of a line with the given error.
int failingWrite = 0;
// The fake is installed as a plain function pointer and cannot capture anything, so its state
// lives in these globals.
StorageError failingError = kStorageOk;
int writesSeen = 0;
// Writes are counted from 1. The failing one never reaches the storage, so the temporary file
// holds just the lines before it.
StorageError FailNthWrite(StorageFile* file, const void* data, size_t n) {
  if (++writesSeen == failingWrite) return failingError;
  return StorageWrite(file, data, n);
}

class SaveFailureTest : public ControlPointTest, public ::testing::WithParamInterface<StorageError> {
 protected:
  // Restarts the count, so n refers to the writes of the save that follows. Call it after the test
  // has prepared its files and table.
  void FailWrite(int n) {
    writesSeen = 0;
    failingWrite = n;
    failingError = GetParam();
    SetSurveyFileWriteForTesting(&FailNthWrite);
  }
};

// Failing the second of three lines leaves a half-written temporary file, which must be removed
// while the old file stays untouched. The new point stays in the table, so a later save can still
// write it.
TEST_P(SaveFailureTest, ControlPointsKeepTheOldFileAndTheTable) {
  const std::string old = "A1 first\r\nB2 second\r\n";
  WriteInternal("ctrlpnt.dat", old);
  ASSERT_TRUE(AddControlPoint("C3", "third"));
  FailWrite(2);
  EXPECT_EQ(SaveControlPoints(), GetParam());
  EXPECT_EQ(writesSeen, 2) << "the first failing write stops the output";
  EXPECT_EQ(ReadInternal("ctrlpnt.dat"), old);
  EXPECT_FALSE(InternalExists("ctrlpnt.tmp"));
  EXPECT_EQ(TablePoints(), (Points{{"A1", "first"}, {"B2", "second"}, {"C3", "third"}}));
}

// The promoted text goes to the front, making three lines, so the third write is the last one.
// Even a failure that late must not replace the old file.
TEST_P(SaveFailureTest, SiteDescriptionsKeepTheOldFileAndTheList) {
  const std::string old = "north corner\r\nbridge\r\n";
  WriteInternal("sitedesc.dat", old);
  PromoteSiteDescription("fence");
  FailWrite(3);
  EXPECT_EQ(SaveSiteDescriptions(), GetParam());
  EXPECT_EQ(ReadInternal("sitedesc.dat"), old);
  EXPECT_FALSE(InternalExists("sitedesc.tmp"));
  ASSERT_EQ(CountSiteDescriptions(), 3);
  EXPECT_STREQ(GetSiteDescription(0), "fence");
}

// The error's number goes into the test name, where GoogleTest accepts no minus sign.
INSTANTIATE_TEST_SUITE_P(Errors, SaveFailureTest, ::testing::Values(kStorageShortWrite, kStorageCreateFailed),
                         [](const ::testing::TestParamInfo<StorageError>& info) {
                           return "Error" + std::to_string(info.param);
                         });

// A folder in the place of the temporary file makes creating it fail before any line is written.
TEST_F(ControlPointTest, AFileThatCannotBeCreatedLeavesTheOldOne) {
  WriteInternal("ctrlpnt.dat", "A1\r\n");
  std::filesystem::create_directory(root_.Internal() / "ctrlpnt.tmp");
  ASSERT_TRUE(AddControlPoint("B2", ""));
  EXPECT_EQ(SaveControlPoints(), kStorageNameUnusable) << "the temporary name is a folder";
  EXPECT_EQ(ReadInternal("ctrlpnt.dat"), "A1\r\n");
}

// Random bytes as both files: every record stays inside its fields and the
// used records come first.
TEST_F(ControlPointTest, RandomBytesStayInsideTheirFields) {
  std::mt19937 random(43);
  for (int round = 0; round < 100; ++round) {
    // Lengths run from 0 to 3999 bytes, so an empty file can come up too.
    std::string bytes(random() % 4000, '\0');
    for (char& c : bytes) {
      // The low three bits choose a line end or a blank in three cases of eight, which breaks the
      // data into many short records. The other bytes come from higher bits and can take any
      // value, zero included.
      const uint32_t r = random();
      c = (r & 7) == 0 ? '\r' : (r & 7) == 1 ? '\n' : (r & 7) == 2 ? ' ' : char(r >> 8);
    }
    WriteInternal("ctrlpnt.dat", bytes);
    WriteInternal("sitedesc.dat", bytes);
    // Both resets are needed in each round; without them the tables of the first round would be
    // checked again.
    ResetControlPoints();
    ResetSiteDescriptions();
    const int points = CountControlPoints();
    ASSERT_LE(points, kControlPoints);
    // Goes through all places, not only the used ones, so a record left over from a longer round
    // would be found.
    for (int i = 0; i < kControlPoints; ++i) {
      const ControlPointRecord& r = GetControlPoint(i);
      ASSERT_LE(strnlen(r.siteId, sizeof r.siteId), kControlPointIdChars);
      ASSERT_LE(strnlen(r.description, sizeof r.description), kControlPointDescriptionChars);
      ASSERT_EQ(r.siteId[0] != '\0', i < points) << "used records first";
    }
    LoadSiteDescriptions();
    const int texts = CountSiteDescriptions();
    ASSERT_LE(texts, kSiteDescriptions);
    for (int i = 0; i < kSiteDescriptions; ++i) {
      // Strictly less than the size means a terminating NUL lies inside the field.
      ASSERT_LT(strnlen(GetSiteDescription(i), kSiteDescriptionSize), kSiteDescriptionSize);
      ASSERT_EQ(GetSiteDescription(i)[0] != '\0', i < texts);
    }
  }
}

}  // namespace
}  // namespace ostrel
