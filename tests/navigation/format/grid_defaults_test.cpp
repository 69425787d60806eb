// Default positions and names of the grids.
#include "navigation/format/grid_defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/grid_format.h"
#include "geodesy/grids/grid_types.h"
#include "geodesy/grids/user_grid_store.h"

namespace ostrel {
namespace {

// In radians, 1e-8 is about 6 cm on the ground, so these two expected values lie just north of the
// equator and just west of Greenwich without being exactly zero. The sign matters: a default of
// plain 0.0 would fail the comparisons below.
constexpr double kNearZeroLat = 1e-8;
constexpr double kNearZeroLon = -1e-8;
// A nonzero pattern, so a byte the call cleared can be told from one it never touched.
constexpr uint8_t kFill = 0x5A;

// The zones and the datum live in the shared settings store, so the factory values are restored
// both before and after a test. The cases rely on this: the expected primary zones are the factory
// ones, and a zone written by one test must not reach the next.
class GridDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsToFactory(); }
  void TearDown() override { ResetSettingsToFactory(); }

  // The fill covers the whole record including padding, which lets a test inspect it byte by byte
  // after the call.
  static GridDefaultRecord Filled() {
    GridDefaultRecord record;
    std::memset(&record, kFill, sizeof record);
    return record;
  }
};

// The table pairs each grid number with the exact position and text expected. Numbers without a
// default of their own, here 3, 11, -4 and 99, must still give the near-zero position and an empty
// name, so a caller never sees leftovers from the record it passed in.
TEST_F(GridDefaultsTest, PositionAndNameOfEveryGrid) {
  struct Case {
    int32_t grid;
    // Expected values are written as degrees times kDegToRad because the record holds radians. For
    // UTM and MGRS the longitude of -177 degrees is the central meridian of zone 1, which spans
    // -180 to -174.
    double lat, lon;  // radians
    const char* name;
  } cases[] = {
      {grid_type::kLatLon, kNearZeroLat, kNearZeroLon, "Lat/Lon"},
      {grid_type::kUtm, kNearZeroLat, -177.0 * kDegToRad, "UTM"},
      {grid_type::kFrench, 49.5 * kDegToRad, 2.337229167 * kDegToRad, "French"},
      {grid_type::kOsgb, 51.5 * kDegToRad, kNearZeroLon, "OSGB"},
      {grid_type::kIrish, 53.5 * kDegToRad, -7.0 * kDegToRad, "Irish"},
      {grid_type::kSwiss, 46.95 * kDegToRad, 7.4395 * kDegToRad, "Swiss"},
      {grid_type::kUser, kNearZeroLat, kNearZeroLon, "User Grid"},
      {grid_type::kSwedish, 65.0 * kDegToRad, 18.0 * kDegToRad, "Swedish"},
      {grid_type::kFinnish, 61.0 * kDegToRad, 25.0 * kDegToRad, "Finnish"},
      {grid_type::kGerman, 52.5 * kDegToRad, 6.0 * kDegToRad, "German"},
      {grid_type::kMgrs, kNearZeroLat, -177.0 * kDegToRad, "MGRS"},
      {grid_type::kUsng, kNearZeroLat, kNearZeroLon, "USNG"},
      {3, kNearZeroLat, kNearZeroLon, ""},
      {11, kNearZeroLat, kNearZeroLon, ""},
      {-4, kNearZeroLat, kNearZeroLon, ""},
      {99, kNearZeroLat, kNearZeroLon, ""},
  };
  for (const Case& c : cases) {
    GridDefaultRecord record = Filled();
    GetGridDefaultPosition(c.grid, kPrimaryFormatSelector, record);
    EXPECT_DOUBLE_EQ(record.position.latitude, c.lat) << c.grid;
    EXPECT_DOUBLE_EQ(record.position.longitude, c.lon) << c.grid;
    // The fill pattern read as a float is about 1.5e16, so a height of zero proves that the call
    // wrote it.
    EXPECT_EQ(record.position.height, 0.0f) << c.grid;
    EXPECT_STREQ(record.name, c.name) << c.grid;
    // The name field is cleared behind the text.
    for (size_t i = std::strlen(c.name); i < kGridNameBytes; ++i)
      ASSERT_EQ(record.name[i], '\0') << c.grid << " byte " << i;
  }
}

// A caller may keep other data in the position record, so the call must leave the remaining fields
// as they were.
TEST_F(GridDefaultsTest, OnlyPositionHeightAndNameAreWritten) {
  GridDefaultRecord record = Filled();
  GetGridDefaultPosition(grid_type::kSwiss, kPrimaryFormatSelector, record);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record.position);
  for (size_t i = 0; i < sizeof(PositionFix); ++i) {
    // The first 16 bytes are the two doubles, latitude and longitude. This ties the test to their
    // place at the start of PositionFix, while the height is located with offsetof. Moving the
    // coordinates means changing the 16 as well.
    const bool written = i < 16 || (i >= offsetof(PositionFix, height) &&
                                    i < offsetof(PositionFix, height) + sizeof(float));
    if (!written) {
      EXPECT_EQ(bytes[i], kFill) << "byte " << i;
    }
  }
}

// The French latitude and the German longitude depend on a zone setting, and the slot decides
// whether the primary or the secondary zone is read. The German value is 6 + 3 * zone degrees for
// 0 to 4, so zone 2 gives 12. Zones outside that range, here 7 and -1, take the values of zone 4.
TEST_F(GridDefaultsTest, ZonesComeFromTheFormatOfTheSlot) {
  struct Case {
    int32_t zone;
    double frenchLatDeg;
    double germanLonDeg;
  } cases[] = {{0, 49.5, 6.0},     {1, 46.8, 9.0},      {2, 44.1, 12.0}, {3, 42.165, 15.0},
               {4, 42.165, 18.0},  {7, 42.165, 18.0},   {-1, 42.165, 18.0}};
  for (const Case& c : cases) {
    // The primary zones stay 0; the secondary ones are the case's.
    WriteSetting(setting::SecondaryFrenchZone, c.zone);
    WriteSetting(setting::SecondaryGermanZone, c.zone);
    // Slots 4 and 6 must follow the secondary zone just written. Both are tried because each has
    // to be mapped to the secondary format on its own.
    for (int32_t slot : {4, 6}) {
      GridDefaultRecord record = Filled();
      GetGridDefaultPosition(grid_type::kFrench, slot, record);
      EXPECT_DOUBLE_EQ(record.position.latitude, c.frenchLatDeg * kDegToRad) << c.zone;
      GetGridDefaultPosition(grid_type::kGerman, slot, record);
      EXPECT_DOUBLE_EQ(record.position.longitude, c.germanLonDeg * kDegToRad) << c.zone;
    }
    // These slots must keep using the primary zones, still 0 from the factory reset, whatever the
    // secondary zone is. They therefore expect the zone 0 values, 49.5 and 6 degrees, in every
    // round.
    for (int32_t slot : {3, 0, 5}) {
      GridDefaultRecord record = Filled();
      GetGridDefaultPosition(grid_type::kFrench, slot, record);
      EXPECT_DOUBLE_EQ(record.position.latitude, 49.5 * kDegToRad) << slot;
      GetGridDefaultPosition(grid_type::kGerman, slot, record);
      EXPECT_DOUBLE_EQ(record.position.longitude, 6.0 * kDegToRad) << slot;
    }
  }
}

// The default position exists so that an empty field still shows valid grid
// text: every grid writes its own default position (format 1 on WGS 84).
TEST_F(GridDefaultsTest, EveryGridShowsItsDefaultPosition) {
  WriteSetting(setting::PrimaryDatum, int16_t{0});
  UserGridStore::Validate(2, "");
  for (int32_t grid = 0; grid <= grid_type::kLast; ++grid) {
    // The range 0 to kLast has gaps, and a number without a grid behind it has no text to check.
    if (!IsDefinedGridType(grid)) continue;
    GridDefaultRecord record = Filled();
    GetGridDefaultPosition(grid, kPrimaryFormatSelector, record);
    char line1[kGridLineBytes];
    char line2[kGridLineBytes];
    // Starting from 0 means the expected count of 2 can only come from the formatting call.
    uint16_t count = 0;
    FormatPositionInGrid(record.position.latitude, record.position.longitude, grid,
                         kPrimaryFormatSelector, line1, line2, count);
    // A position the grid cannot express shows up as "Invalid" in the first line, so the second
    // line is printed along with the grid number to help find the cause.
    EXPECT_STRNE(line1, "Invalid") << grid << " " << line2;
    EXPECT_EQ(count, 2);
  }
}

}  // namespace
}  // namespace ostrel
