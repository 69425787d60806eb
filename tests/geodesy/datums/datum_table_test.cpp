/*
 * Checks the datum table and the two lookups built on it, GetDatumName and GetDatum, against
 * literal constants and against the table's own entries. The user index is the special case:
 * GetDatum takes its data from UserDatumStore, so the fixture resets that store before each test.
 * Refused indexes are tested with marked buffers, which show whether the lookup wrote anything.
 */
#include "geodesy/datums/datum_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "geodesy/datums/user_datum_store.h"

namespace ostrel {
namespace {

class DatumTableTest : public ::testing::Test {
 protected:
  // Mode 2 resets even a valid store, so user datums put there by an earlier test cannot leak into
  // this one.
  void SetUp() override { UserDatumStore::Validate(2); }
};

TEST_F(DatumTableTest, EveryNameIsFiveCharactersThenNulBytes) {
  for (int16_t i = 0; i < kDatumCount; ++i) {
    const DatumRecord& d = DatumTableEntry(i);
    for (int c = 0; c < kDatumNameLength; ++c) EXPECT_NE(d.name[c], '\0') << i;
    for (int c = kDatumNameLength; c < 8; ++c) EXPECT_EQ(d.name[c], '\0') << i;
    EXPECT_EQ(d.zero, 0u);
  }
  EXPECT_EQ(std::string(DatumTableEntry(kUserDatumIndex).name), "USER ");
}

TEST_F(DatumTableTest, FlatteningIsStoredAsOneOverTheTableValue) {
  // Exact equality needs the table to hold the same double quotient; a flattening typed as a
  // rounded decimal could differ in its last bits.
  EXPECT_EQ(DatumTableEntry(0).flattening, 1.0 / 298.257223563);
  EXPECT_EQ(DatumTableEntry(26).flattening, 1.0 / 293.466021294);
  EXPECT_EQ(DatumTableEntry(39).semiMajorAxis, 6377276.34518);
}

TEST_F(DatumTableTest, GetDatumNameCopiesFiveCharactersWithoutTerminator) {
  char text[8];
  std::memset(text, '#', sizeof text);
  EXPECT_EQ(GetDatumName(text, 44), 1);
  // The sixth byte must still be the '#' of the fill: the copy ends after "KKJ" and its two
  // blanks, and a caller who wants a C string has to add the terminator.
  EXPECT_EQ(std::string(text, 6), "KKJ  #");
  EXPECT_EQ(GetDatumName(text, 71), 1);
  EXPECT_EQ(std::string(text, 5), "USER ");
}

TEST_F(DatumTableTest, GetDatumNameRefusesIndexOutsideTable) {
  char text[6] = "-----";
  EXPECT_EQ(GetDatumName(text, -1), 0);
  EXPECT_EQ(GetDatumName(text, 76), 0);
  EXPECT_STREQ(text, "-----");
}

TEST_F(DatumTableTest, GetDatumOutsideTableGivesWgs84AndReportsIt) {
  DatumRecord d;
  // The fill makes sure that a match with entry 0 comes from GetDatum writing the whole record,
  // even though it returns 0.
  std::memset(&d, 0x5A, sizeof d);
  EXPECT_EQ(GetDatum(d, 1, 76), 0);
  EXPECT_EQ(std::memcmp(&d, &DatumTableEntry(0), sizeof d), 0);
  std::memset(&d, 0x5A, sizeof d);
  EXPECT_EQ(GetDatum(d, 1, -3), 0);
  EXPECT_EQ(std::memcmp(&d, &DatumTableEntry(0), sizeof d), 0);
}

TEST_F(DatumTableTest, GetDatumOfUserIndexFollowsSelector) {
  DatumRecord one = DatumTableEntry(31), two = DatumTableEntry(41);
  UserDatumStore::Put(one, 1);
  UserDatumStore::Put(two, 2);
  DatumRecord d;
  EXPECT_EQ(GetDatum(d, 1, kUserDatumIndex), 1);
  EXPECT_EQ(std::memcmp(&d, &one, sizeof d), 0);
  // Of the selectors tried here only 1 picks user datum 1; 0, 2 and 255 give user datum 2.
  for (uint8_t selector : {uint8_t{0}, uint8_t{2}, uint8_t{255}}) {
    EXPECT_EQ(GetDatum(d, selector, kUserDatumIndex), 1);
    EXPECT_EQ(std::memcmp(&d, &two, sizeof d), 0);
  }
  // For an ordinary index the selector plays no part and the table row itself comes back.
  EXPECT_EQ(GetDatum(d, 1, 31), 1);
  EXPECT_EQ(std::memcmp(&d, &DatumTableEntry(31), sizeof d), 0);
}

// Rows whose shifts were mended to the published transformations; every
// other row keeps the values the table has always had (spot checks).
TEST_F(DatumTableTest, MendedRowsCarryThePublishedShifts) {
  struct Row {
    int16_t index;
    double dx, dy, dz, rz, scale;
  } rows[] = {{30, 130, -29, -364, 0, 0},
              {65, 88, -4, -101, 0, 0},
              {72, 73, 247, -227, 0, 0},
              {73, 0, 0, -4.5, 0.554, -0.2263},
              {34, 0, 0, 0, 0, 0},
              {51, 0, 0, 0, 0, 0},
              {60, -419.3836, -99.3335, -591.3451, -7.862238, 0.99496}};
  for (const Row& r : rows) {
    const DatumRecord& d = DatumTableEntry(r.index);
    EXPECT_EQ(d.dx, r.dx) << r.index;
    EXPECT_EQ(d.dy, r.dy) << r.index;
    EXPECT_EQ(d.dz, r.dz) << r.index;
    EXPECT_EQ(d.rz, r.rz) << r.index;
    EXPECT_EQ(d.scalePpm, r.scale) << r.index;
  }
}

}  // namespace
}  // namespace ostrel
