// The navigation stores through the frame's MEMORY.DAT save and load: what
// was stored comes back, and a damaged block is reset by its start-up check.
#include <gtest/gtest.h>

#include <cstring>

#include "frame/device/memory_dat.h"
#include "frame/settings/warm_start.h"
#include "navigation/almanac/almanac_store.h"
#include "navigation/track/fix_pipeline.h"
#include "frame/time/gps_clock.h"
#include "platform/storage/device_root.h"
#include "tests/navigation/nav_test_support.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

// Gives each test its own device root and sets the warm-start marker before anything is saved or
// loaded. Mode 2 puts a store back to its defaults; mode 0 checks what is there and returns 1 if
// it had to reset it.
class NavigationMemoryDatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage::SetDeviceRoot(root_.Path());
    SetWarmStartMarker(1);
    nav_test::ResetNavigationWorld();
    InitNavigationState(2);
    AlmanacStore::Validate(2);
  }
  void TearDown() override {
    SetWarmStartMarker(0);
    InitNavigationState(2);
    AlmanacStore::Validate(2);
  }
  testing::TestRoot root_;
};

TEST_F(NavigationMemoryDatTest, FixAlmanacAndUtcParametersRoundTrip) {
  PositionFix fix{};
  fix.week = 2100;
  fix.latitude = 0.5;
  fix.fixMode = 3;
  VelocityRecord v{};
  // Both fixes share one position and v.speed stays 0, so the odometer value of 2.0 expected at
  // the end can only come from 2 m/s north over the one second between them.
  v.north = 2.0;
  fix.secondsOfWeek = 10.0;
  ProcessNewFix(fix, FixHeader{}, v);
  fix.secondsOfWeek = 11.0;
  ProcessNewFix(fix, FixHeader{}, v);
  AlmanacRecord almanac{};
  // Starting from the stored record means only the health field differs from the default.
  AlmanacStore::Get(almanac, 12);
  almanac.health = 5;
  AlmanacStore::Put(almanac, 12);
  // Copies, not references: the reset below overwrites the live blocks.
  const CurrentFixBlock savedFix = GetCurrentFixBlock();
  const AlmanacRecords savedAlmanac = GetAlmanacRecords();
  ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);

  // Wipes the stores in memory, so the comparisons can pass only with data read from the file.
  InitNavigationState(2);
  AlmanacStore::Validate(2);
  ASSERT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  EXPECT_EQ(InitNavigationState(0), 0);
  EXPECT_EQ(AlmanacStore::Validate(0), 0);
  EXPECT_EQ(std::memcmp(&GetCurrentFixBlock(), &savedFix, sizeof savedFix), 0);
  EXPECT_EQ(std::memcmp(&GetAlmanacRecords(), &savedAlmanac, sizeof savedAlmanac), 0);
  EXPECT_DOUBLE_EQ(GetCurrentFixBlock().totalOdometer, 2.0);
}

TEST_F(NavigationMemoryDatTest, DamagedBlocksAreResetAfterLoading) {
  ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
  std::string file = root_.ReadFile("DaVadero/MEMORY.DAT");
  ASSERT_EQ(file.size(), testing::kMemoryDatSize);
  const auto at = [](uint32_t block) { return testing::DirectoryEntry(block).offset; };
  // XOR changes the byte whatever it held, which a plain assignment would not guarantee.
  file[at(testing::kAlmanacBlockId) + 20] ^= 0x40;     // almanac record of PRN 1
  file[at(testing::kUtcParametersBlockId) + 28] = 1;    // UTC parameters: valid without a matching checksum
  file[at(testing::kCurrentFixBlockId) + 104] ^= 0x7f;  // current fix: total odometer
  root_.WriteFile("DaVadero/MEMORY.DAT", file);
  ASSERT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  EXPECT_EQ(InitNavigationState(0), 1);
  EXPECT_EQ(GetCurrentFixBlock().totalOdometer, 0.0);
  EXPECT_EQ(AlmanacStore::Validate(0), 1);
  EXPECT_EQ(GetUtcParameters().valid, 0);
  AlmanacRecord r{};
  // A reset almanac is not blank: PRN 1 reads back as present, with this default eccentricity.
  EXPECT_EQ(AlmanacStore::Get(r, 1), 1);
  EXPECT_NEAR(r.eccentricity, 0.0052538, 1e-7);
}

}  // namespace
}  // namespace ostrel
