// The user-datum and user-grid stores saved to and loaded from MEMORY.DAT
// (blocks 16 and 18), and their validation after a load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/device/memory_dat.h"
#include "frame/settings/warm_start.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/user_datum_store.h"
#include "geodesy/grids/user_grid_store.h"
#include "platform/storage/device_root.h"
#include "tests/support/maths_constants.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

// Validate gets this name from its caller and gives it to the grids it resets. The leading blank
// is part of it.
constexpr const char* kResetName = " ENTER USER GRID";
constexpr size_t kUserDatumBlockOffset = testing::DirectoryEntry(testing::kUserDatumBlockId).offset;
constexpr size_t kUserGridBlockOffset = testing::DirectoryEntry(testing::kUserGridBlockId).offset;

// SetUp saves one changed datum and one grid, then resets both stores, so each test starts with
// defaults in memory and the changed records only in MEMORY.DAT.
class UserStoresMemoryDatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage::SetDeviceRoot(root_.Path());
    SetWarmStartMarker(1);
    UserDatumStore::Validate(2);
    UserGridStore::Validate(2, kResetName);
    DatumRecord datum = DatumTableEntry(66);
    // Overwrites five characters and adds no terminator, so the rest of the name stays as in the
    // table entry; the tests compare five bytes for the same reason.
    std::memcpy(datum.name, "CH-MY", 5);
    UserDatumStore::Put(datum, 2);
    UserGridRecord grid{};
    std::strcpy(grid.name, "SITE GRID");
    grid.projection = 3;
    grid.scaleFactor = 0.99995;
    grid.unitToMetres = testing::kFoot;
    UserGridStore::Put(grid, 1);
    ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
    UserDatumStore::Validate(2);
    UserGridStore::Validate(2, kResetName);
  }
  void TearDown() override { SetWarmStartMarker(0); }

  // Flips one bit, so the byte differs whatever it held. A second call with the same offset would
  // restore it.
  void Damage(size_t offset) {
    std::string file = root_.ReadFile("DaVadero/MEMORY.DAT");
    file[offset] ^= 0x20;
    root_.WriteFile("DaVadero/MEMORY.DAT", file);
  }

  testing::TestRoot root_;
};

TEST_F(UserStoresMemoryDatTest, SavedStoresComeBackAndValidate) {
  ASSERT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  // Validate returns true when it had to reset the store, so false means the loaded contents
  // passed the check.
  EXPECT_FALSE(UserDatumStore::Validate(0));
  EXPECT_FALSE(UserGridStore::Validate(0, kResetName));
  DatumRecord datum = UserDatumStore::Get(2);
  EXPECT_EQ(std::memcmp(datum.name, "CH-MY", 5), 0);
  EXPECT_EQ(datum.dx, DatumTableEntry(66).dx);
  UserGridRecord grid;
  UserGridStore::Get(grid, 1);
  EXPECT_STREQ(grid.name, "SITE GRID");
  EXPECT_EQ(grid.unitToMetres, testing::kFoot);
}

TEST_F(UserStoresMemoryDatTest, DamagedBlockIsResetAndTheOtherKept) {
  // User datums are numbered from 1 and take 88 bytes each, so 88 + 30 is byte 30 of the second
  // record.
  Damage(kUserDatumBlockOffset + 88 + 30);  // inside user datum 2
  ASSERT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  EXPECT_TRUE(UserDatumStore::Validate(0));
  EXPECT_EQ(std::memcmp(UserDatumStore::Get(2).name, "USER2", 5), 0);
  EXPECT_FALSE(UserGridStore::Validate(0, kResetName));
  UserGridRecord grid;
  UserGridStore::Get(grid, 1);
  EXPECT_STREQ(grid.name, "SITE GRID");

  // The file still carries the damaged datum block from above; only the grid store is looked at
  // from here on.
  Damage(kUserGridBlockOffset + 5);
  ASSERT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  EXPECT_TRUE(UserGridStore::Validate(0, kResetName));
  UserGridStore::Get(grid, 1);
  EXPECT_STREQ(grid.name, kResetName);
}

}  // namespace
}  // namespace ostrel
