// The builder/parser table by grid type, and the sub-settings and datum that
// entry works with for each edited format.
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

class GridEntryTest : public ::testing::Test {
 protected:
  // The settings outlive a test, so they are reset before it for known values and again after it,
  // lest the odd numbers written here reach other tests.
  void SetUp() override { ResetSettingsToFactory(); }
  void TearDown() override { ResetSettingsToFactory(); }
};

TEST_F(GridEntryTest, EveryDefinedGridHasABuilderAndAParser) {
  for (int32_t grid = -2; grid <= 20; ++grid) {
    const GridEntryFunctions* entry = FindGridEntry(grid);
    if (!IsDefinedGridType(grid)) {
      // An undefined type must give null, so callers have to test the result before using its
      // functions.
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
  // USNG has no functions of its own and shares those of MGRS.
  EXPECT_EQ(FindGridEntry(grid_type::kUsng)->build, &BuildMgrsEntry);
  EXPECT_EQ(FindGridEntry(grid_type::kUsng)->parse, &ParseMgrsEntry);
}

// Whichever format is edited, entry writes like format 1 (notation and
// precisions); the zones, the MGRS lettering style and the user grid, which
// change the coordinates themselves, are the edited format's.
TEST_F(GridEntryTest, WritesLikeFormatOneInTheEditedFormatsZonesAndUserGrid) {
  // One row ties a pair of settings to the GridSettings member they end up in. The member pointer
  // lets a single loop check all rows, and the flag is set for the French zone, the German zone
  // and the MGRS style only.
  struct Field {
    Setting<int32_t> primary, secondary;
    int32_t GridSettings::*member;
    bool followsEditedFormat;
  } fields[] = {
      {setting::PrimaryLatLonFormat, setting::SecondaryLatLonFormat, &GridSettings::notation, false},
      {setting::PrimaryFrenchZone, setting::SecondaryFrenchZone, &GridSettings::frenchZone, true},
      {setting::PrimaryFrenchPrecision, setting::SecondaryFrenchPrecision, &GridSettings::frenchPrecision, false},
      {setting::PrimaryOsgbPrecision, setting::SecondaryOsgbPrecision, &GridSettings::osgbPrecision, false},
      {setting::PrimaryIrishPrecision, setting::SecondaryIrishPrecision, &GridSettings::irishPrecision, false},
      {setting::PrimarySwissPrecision, setting::SecondarySwissPrecision, &GridSettings::swissPrecision, false},
      {setting::PrimarySwedishPrecision, setting::SecondarySwedishPrecision, &GridSettings::swedishPrecision,
       false},
      {setting::PrimaryFinnishPrecision, setting::SecondaryFinnishPrecision, &GridSettings::finnishPrecision,
       false},
      {setting::PrimaryGermanZone, setting::SecondaryGermanZone, &GridSettings::germanZone, true},
      {setting::PrimaryGermanPrecision, setting::SecondaryGermanPrecision, &GridSettings::germanPrecision, false},
      {setting::PrimaryMgrsPrecision, setting::SecondaryMgrsPrecision, &GridSettings::mgrsPrecision, false},
      {setting::PrimaryMgrsStyle, setting::SecondaryMgrsStyle, &GridSettings::mgrsStyle, true},
  };
  // Each setting gets a number of its own, 100 to 111 for format 1 and 150 to 161 for format 2, so
  // a member filled from the wrong setting or the wrong format shows up at once.
  int32_t value = 100;
  for (const Field& f : fields) {
    WriteSetting(f.primary, value);
    WriteSetting(f.secondary, value + 50);
    ++value;
  }
  // The hemisphere has a single setting for both formats, so the same 1 is expected in both
  // rounds.
  WriteSetting(setting::UtmHemisphere, 1);
  for (const bool secondary : {false, true}) {
    const GridSettings s = ReadEntryGridSettings(secondary);
    // Counting starts again so that value keeps step with the rows as they were written.
    value = 100;
    for (const Field& f : fields) {
      // For format 2 the German zone, row 8, expects 108 + 50 = 158, while the German precision
      // after it stays at format 1's 109.
      const int32_t expected = secondary && f.followsEditedFormat ? value + 50 : value;
      EXPECT_EQ(s.*f.member, expected) << "field " << value - 100 << (secondary ? ", format 2" : ", format 1");
      ++value;
    }
    // These are the two indexes that UserGridStore accepts.
    EXPECT_EQ(s.userGridIndex, secondary ? 1 : 0);
    EXPECT_EQ(s.utmHemisphere, 1);
  }
}

// The datum follows the edited format, each format with its own user datum.
TEST_F(GridEntryTest, DatumIsTheEditedFormats) {
  UserDatumStore::Validate(2);
  // Starts from the default record, so that only the axis and one shift set user datum 2 apart
  // from user datum 1.
  DatumRecord user2 = UserDatumStore::Get(2);
  user2.semiMajorAxis = 6377397.155;
  user2.dx = -598.1;
  ASSERT_EQ(UserDatumStore::Put(user2, 2), 1);
  // Two ordinary datums in both orders show that the formats are not swapped; index 71, the user
  // datum, then takes each place in turn.
  const struct {
    int16_t primary, secondary;
  } cases[] = {{12, 30}, {30, 12}, {0, 71}, {71, 0}};
  for (const auto& c : cases) {
    WriteSetting(setting::PrimaryDatum, c.primary);
    WriteSetting(setting::SecondaryDatum, c.secondary);
    DatumRecord expected{};
    // Selector 1 stands for format 1, so index 71 means user datum 1 here.
    GetDatum(expected, 1, c.primary);
    DatumRecord datum = ReadEntryDatum(false);
    EXPECT_EQ(std::memcmp(&datum, &expected, sizeof datum), 0) << c.primary;
    // Selector 0 leads to user datum 2, the one changed above.
    GetDatum(expected, 0, c.secondary);
    datum = ReadEntryDatum(true);
    EXPECT_EQ(std::memcmp(&datum, &expected, sizeof datum), 0) << c.secondary;
  }
  // The loop compares ReadEntryDatum with GetDatum, and both could agree on the wrong user datum.
  // The changed axis proves that selector 0 really reaches the second one.
  GetDatum(user2, 0, 71);
  EXPECT_EQ(user2.semiMajorAxis, 6377397.155) << "format 2's user datum is user datum 2";
  // Puts the default user datums back, since the store keeps its contents after the test ends.
  UserDatumStore::Validate(2);
}

}  // namespace
}  // namespace ostrel
