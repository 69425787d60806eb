// The user-datum and user-grid stores: validation, reset, Put/Get and the
// check word, also across a byte image of the blocks as MEMORY.DAT keeps them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/settings/word_xor_checksum.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/user_datum_store.h"
#include "geodesy/grids/user_grid_store.h"

namespace ostrel {
namespace {

// The leading blank is part of the name, which the tests compare character for character.
constexpr const char* kResetName = " ENTER USER GRID";

// Takes the raw bytes of a block, check word included, so two equal images mean that nothing in
// the block changed.
template <typename Block>
std::vector<uint8_t> Image(const Block& block) {
  std::vector<uint8_t> bytes(sizeof block);
  std::memcpy(bytes.data(), &block, sizeof block);
  return bytes;
}

// Overwrites the live block without going through the store, so its check word is whatever the
// image holds until Validate judges it. The image must hold at least sizeof block bytes.
template <typename Block>
void Load(Block& block, const std::vector<uint8_t>& bytes) {
  std::memcpy(&block, bytes.data(), sizeof block);
}

// Recomputes the xor from the start of the block, over a length counted in halfwords, and compares
// it with the stored word.
bool DatumCheckWordHolds() {
  const UserDatumBlock& b = UserDatumStore::Block();
  return WordXorChecksum(&b, kUserDatumCheckedHalfwords) == b.checkWord;
}

bool GridCheckWordHolds() {
  const UserGridBlock& b = UserGridStore::Block();
  return WordXorChecksum(&b, kUserGridCheckedHalfwords) == b.checkWord;
}

TEST(UserDatumStoreTest, ResetFromGarbageGivesWgs84NamedUserDatums) {
  // With no zero byte left in the block, each zero found afterwards, as in the spare field or
  // behind the five letters of a name, is the work of the reset.
  std::memset(&UserDatumStore::Block(), 0xA7, sizeof(UserDatumBlock));
  // True means that the block was reset. Mode 0 does this only when the block fails its check.
  EXPECT_TRUE(UserDatumStore::Validate(0));
  EXPECT_TRUE(DatumCheckWordHolds());
  EXPECT_EQ(UserDatumStore::Block().spare, 0);
  for (int16_t n : {int16_t{1}, int16_t{2}}) {
    DatumRecord d = UserDatumStore::Get(n);
    DatumRecord expected = DatumTableEntry(0);
    // Bytes behind the five letters take part in the memcmp below, so the whole name field is
    // cleared before the new name goes in.
    std::memset(expected.name, 0, sizeof expected.name);
    std::memcpy(expected.name, n == 1 ? "USER1" : "USER2", 5);
    // Rotations, scale and lettering mask are reset too, not left as garbage.
    EXPECT_EQ(std::memcmp(&d, &expected, sizeof d), 0) << n;
  }
}

TEST(UserDatumStoreTest, ValidStoreSurvivesAnImageRoundTripAndDamageResetsIt) {
  UserDatumStore::Validate(2);
  DatumRecord custom = DatumTableEntry(44);
  std::memcpy(custom.name, "MYKKJ", 5);
  ASSERT_EQ(UserDatumStore::Put(custom, 2), 1);
  // Taken after Put, so the image carries a check word that matches the custom datum.
  std::vector<uint8_t> image = Image(UserDatumStore::Block());

  // Clearing the block first proves that the datum found below came out of the image.
  std::memset(&UserDatumStore::Block(), 0, sizeof(UserDatumBlock));
  Load(UserDatumStore::Block(), image);
  EXPECT_FALSE(UserDatumStore::Validate(0));
  EXPECT_EQ(std::memcmp(UserDatumStore::Get(2).name, "MYKKJ", 5), 0);

  // One flipped bit changes the xor of the halfwords, so the stored check word no longer fits and
  // MYKKJ gives way to the default USER2.
  image[100] ^= 0x10;  // inside user datum 2
  Load(UserDatumStore::Block(), image);
  EXPECT_TRUE(UserDatumStore::Validate(0));
  EXPECT_EQ(std::memcmp(UserDatumStore::Get(2).name, "USER2", 5), 0);
}

TEST(UserDatumStoreTest, ModeTwoResetsEvenAValidStore) {
  UserDatumStore::Validate(2);
  UserDatumStore::Put(DatumTableEntry(5), 1);
  // The block is in order at this point, so mode 0 would have kept it; the reset below is due to
  // the mode alone.
  ASSERT_TRUE(DatumCheckWordHolds());
  EXPECT_TRUE(UserDatumStore::Validate(2));
  EXPECT_EQ(std::memcmp(UserDatumStore::Get(1).name, "USER1", 5), 0);
}

TEST(UserDatumStoreTest, PutKeepsCheckWordAndRefusesOtherSlots) {
  UserDatumStore::Validate(2);
  for (int16_t from = 1; from < 20; ++from) {
    // Odd rows go to slot 1 and even rows to slot 2 (row 7 to 1, row 8 to 2), so the check word is
    // tested after replacements in both slots.
    ASSERT_EQ(UserDatumStore::Put(DatumTableEntry(from), from % 2 ? 1 : 2), 1);
    EXPECT_TRUE(DatumCheckWordHolds()) << from;
  }
  std::vector<uint8_t> before = Image(UserDatumStore::Block());
  // User datums are numbered from 1, so 0 is refused as well as 3 and -1. Comparing whole images
  // shows that a refused Put leaves the check word alone too.
  for (int16_t n : {int16_t{0}, int16_t{3}, int16_t{-1}}) {
    EXPECT_EQ(UserDatumStore::Put(DatumTableEntry(9), n), 0);
    EXPECT_EQ(Image(UserDatumStore::Block()), before);
  }
}

TEST(UserGridStoreTest, ResetWritesNameAndUnitParametersOnly) {
  std::memset(&UserGridStore::Block(), 0xC3, sizeof(UserGridBlock));
  EXPECT_TRUE(UserGridStore::Validate(0, kResetName));
  EXPECT_TRUE(GridCheckWordHolds());
  // Unlike the user datums, user grids are numbered from 0.
  for (int16_t i : {int16_t{0}, int16_t{1}}) {
    UserGridRecord g;
    ASSERT_EQ(UserGridStore::Get(g, i), 1);
    EXPECT_STREQ(g.name, kResetName);
    // The last byte of the name held 0xC3 before, so a zero here shows that the reset clears the
    // field beyond the end of the text.
    EXPECT_EQ(g.name[31], '\0');
    EXPECT_EQ(g.projection, 0);
    EXPECT_EQ(g.variant, 0);
    EXPECT_EQ(g.unused36[0], 0xC3);  // not written by a reset
    EXPECT_EQ(g.scaleFactor, 1.0);
    EXPECT_EQ(g.unitToMetres, 1.0);
    EXPECT_EQ(g.latitudeOfOrigin, 0.0);
    EXPECT_EQ(g.azimuth, 0.0);
    EXPECT_EQ(g.falseNorthing, 0.0);
  }
}

TEST(UserGridStoreTest, ResetNameIsCutAtThirtyOneBytes) {
  // Of the 60 characters 31 are kept, which leaves the last byte for the terminator that reading
  // g.name as a C string relies on.
  std::string longName(60, 'x');
  UserGridStore::Validate(2, longName);
  UserGridRecord g;
  UserGridStore::Get(g, 1);
  EXPECT_EQ(std::string(g.name), std::string(31, 'x'));
}

TEST(UserGridStoreTest, PutGetKeepCheckWordAndRefuseOtherIndexes) {
  UserGridStore::Validate(2, kResetName);
  UserGridRecord g{};
  std::strcpy(g.name, "MINE");
  g.projection = 1;
  g.scaleFactor = 0.9996;
  g.falseEasting = 500000.0;
  ASSERT_EQ(UserGridStore::Put(g, 1), 1);
  EXPECT_TRUE(GridCheckWordHolds());
  UserGridRecord out{};
  ASSERT_EQ(UserGridStore::Get(out, 1), 1);
  EXPECT_EQ(std::memcmp(&out, &g, sizeof g), 0);

  std::vector<uint8_t> before = Image(UserGridStore::Block());
  UserGridRecord untouched{};
  // The marker shows that a refused Get leaves the caller's record as it was.
  untouched.projection = 77;
  EXPECT_EQ(UserGridStore::Put(g, 2), 0);
  EXPECT_EQ(UserGridStore::Put(g, -1), 0);
  EXPECT_EQ(UserGridStore::Get(untouched, 2), 0);
  EXPECT_EQ(untouched.projection, 77);
  EXPECT_EQ(Image(UserGridStore::Block()), before);
  // After a good Put and the refused calls the block still passes its check, so mode 0 keeps it
  // and returns false.
  EXPECT_FALSE(UserGridStore::Validate(0, kResetName));
}

TEST(UserGridStoreTest, DamagedImageIsResetOnValidation) {
  UserGridStore::Validate(2, kResetName);
  UserGridRecord g{};
  std::strcpy(g.name, "KEEP");
  UserGridStore::Put(g, 0);
  std::vector<uint8_t> image = Image(UserGridStore::Block());
  // The damage is again a single bit, and it costs the user the stored grid: slot 0 ends up with
  // the reset name instead of KEEP.
  image[200] ^= 0x01;
  Load(UserGridStore::Block(), image);
  EXPECT_TRUE(UserGridStore::Validate(0, kResetName));
  UserGridStore::Get(g, 0);
  EXPECT_STREQ(g.name, kResetName);
}

}  // namespace
}  // namespace ostrel
