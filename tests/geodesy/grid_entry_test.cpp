// The builder/parser table by grid type, the format-1 sub-settings and the
// edited format's datum that entry works with.
#include "geodesy/entry/grid_entry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/user_datum_store.h"
#include "geodesy/entry/lat_lon_entry.h"
#include "geodesy/grids/utm_mgrs.h"

namespace ostrel {
namespace {

// Settings are shared by the whole process, so they are reset on both sides of a test: a value
// left by one test must not change what the next one reads.
class GridEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsToFactory(); }
  void TearDown() override { ResetSettingsToFactory(); }
};

TEST_F(GridEntryTest, EveryDefinedGridHasABuilderAndAParser) {
  // IsDefinedGridType decides what each number must give: a type it rejects, negative ones
  // included, has to yield null, and an accepted type must have both functions.
  for (int32_t grid = -2; grid <= 20; ++grid) {
    const GridEntryFunctions* entry = FindGridEntry(grid);
    if (!IsDefinedGridType(grid)) {
      EXPECT_EQ(entry, nullptr) << grid;
      continue;
    }
    // A fatal check, because the next lines dereference the entry.
    ASSERT_NE(entry, nullptr) << grid;
    EXPECT_NE(entry->build, nullptr) << grid;
    EXPECT_NE(entry->parse, nullptr) << grid;
  }
  EXPECT_EQ(FindGridEntry(grid_type::kLatLon)->build, &BuildLatLonEntry);
  EXPECT_EQ(FindGridEntry(grid_type::kUtm)->parse, &ParseUtmEntry);
  EXPECT_EQ(FindGridEntry(grid_type::kMgrs)->build, &BuildMgrsEntry);
  // USNG has no functions of its own: both its builder and its parser are those of MGRS.
  EXPECT_EQ(FindGridEntry(grid_type::kUsng)->build, &BuildMgrsEntry);
  EXPECT_EQ(FindGridEntry(grid_type::kUsng)->parse, &ParseMgrsEntry);
}

// Every sub-setting comes from format 1, whatever format 2 holds.
TEST_F(GridEntryTest, SettingsAreFormatOnesEvenWhenFormatTwoDiffers) {
  // Wherever both formats are written their values differ (notation 5 against 0, German zone 4
  // against 1), so a read from the wrong format cannot pass by chance.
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

// The datum follows the edited format, each format with its own user datum.
TEST_F(GridEntryTest, DatumIsTheEditedFormats) {
  UserDatumStore::Validate(2);
  DatumRecord user2 = UserDatumStore::Get(2);
  // The altered axis marks this record, so the check at the end can tell that datum 71, read for
  // format 2, really is user datum 2.
  user2.semiMajorAxis = 6377397.155;
  user2.dx = -598.1;
  ASSERT_EQ(UserDatumStore::Put(user2, 2), 1);
  // Each pair also appears swapped. With 12 and 30, a read that ignored its flag would return the
  // datum of the other format and fail.
  const struct {
    int16_t primary, secondary;
  } cases[] = {{12, 30}, {30, 12}, {0, 71}, {71, 0}};
  for (const auto& c : cases) {
    WriteSetting(setting::PrimaryDatum, c.primary);
    WriteSetting(setting::SecondaryDatum, c.secondary);
    DatumRecord expected{};
    // The second argument names the format whose user datum may be needed: 1 for format 1 here, 0
    // for format 2 below. It matters for index 71.
    GetDatum(expected, 1, c.primary);
    DatumRecord datum = ReadEntryDatum(false);
    EXPECT_EQ(std::memcmp(&datum, &expected, sizeof datum), 0) << c.primary;
    GetDatum(expected, 0, c.secondary);
    datum = ReadEntryDatum(true);
    EXPECT_EQ(std::memcmp(&datum, &expected, sizeof datum), 0) << c.secondary;
  }
  GetDatum(user2, 0, 71);
  EXPECT_EQ(user2.semiMajorAxis, 6377397.155) << "format 2's user datum is user datum 2";
  UserDatumStore::Validate(2);
}

}  // namespace
}  // namespace ostrel
