// The builder/parser table by grid type and the format-1 settings that entry
// works with.
#include "geodesy/entry/grid_entry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/entry/lat_lon_entry.h"
#include "geodesy/grids/utm_mgrs.h"

namespace ostrel {
namespace {

class GridEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsToFactory(); }
  void TearDown() override { ResetSettingsToFactory(); }
};

TEST_F(GridEntryTest, EveryDefinedGridHasABuilderAndAParser) {
  for (int32_t grid = -2; grid <= 20; ++grid) {
    const GridEntryFunctions* entry = FindGridEntry(grid);
    if (!IsDefinedGridType(grid)) {
      EXPECT_EQ(entry, nullptr) << grid;
      continue;
    }
    ASSERT_NE(entry, nullptr) << grid;
    EXPECT_NE(entry->build, nullptr) << grid;
    EXPECT_NE(entry->parse, nullptr) << grid;
  }
  EXPECT_EQ(FindGridEntry(grid_type::kLatLon)->build, &BuildLatLonEntry);
  EXPECT_EQ(FindGridEntry(grid_type::kUtm)->parse, &ParseUtmEntry);
  EXPECT_EQ(FindGridEntry(grid_type::kMgrs)->build, &BuildMgrsEntry);
  EXPECT_EQ(FindGridEntry(grid_type::kUsng)->build, &BuildMgrsEntry);
  EXPECT_EQ(FindGridEntry(grid_type::kUsng)->parse, &ParseMgrsEntry);
}

// Every sub-setting comes from format 1, whatever format 2 holds.
TEST_F(GridEntryTest, SettingsAreFormatOnesEvenWhenFormatTwoDiffers) {
  WriteSetting(setting::PrimaryLatLonFormat, 5);
  WriteSetting(setting::SecondaryLatLonFormat, 0);
  WriteSetting(setting::PrimaryMgrsPrecision, 3);
  WriteSetting(setting::SecondaryMgrsPrecision, 1);
  WriteSetting(setting::PrimaryMgrsStyle, 2);
  WriteSetting(setting::SecondaryMgrsStyle, 0);
  WriteSetting(setting::PrimaryOsgbPrecision, 2);
  WriteSetting(setting::PrimaryFrenchZone, 3);
  WriteSetting(setting::PrimaryFrenchPrecision, 1);
  WriteSetting(setting::PrimaryGermanZone, 4);
  WriteSetting(setting::SecondaryGermanZone, 1);
  WriteSetting(setting::PrimarySwedishPrecision, 2);
  WriteSetting(setting::UtmHemisphere, 1);
  const GridSettings s = ReadEntryGridSettings();
  EXPECT_EQ(s.notation, 5);
  EXPECT_EQ(s.mgrsPrecision, 3);
  EXPECT_EQ(s.mgrsStyle, 2);
  EXPECT_EQ(s.osgbPrecision, 2);
  EXPECT_EQ(s.frenchZone, 3);
  EXPECT_EQ(s.frenchPrecision, 1);
  EXPECT_EQ(s.germanZone, 4);
  EXPECT_EQ(s.swedishPrecision, 2);
  EXPECT_EQ(s.userGridIndex, 0);
  EXPECT_EQ(s.utmHemisphere, 1);
}

TEST_F(GridEntryTest, DatumIsFormatOnes) {
  WriteSetting(setting::PrimaryDatum, int16_t{12});
  WriteSetting(setting::SecondaryDatum, int16_t{30});
  DatumRecord expected{};
  GetDatum(expected, 1, 12);
  const DatumRecord datum = ReadEntryDatum();
  EXPECT_EQ(std::memcmp(&datum, &expected, sizeof datum), 0);
}

}  // namespace
}  // namespace ostrel
