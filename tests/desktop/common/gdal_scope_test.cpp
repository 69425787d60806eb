// GDAL quiet while a tool works: its first failure kept for the tool's
// message (the statements after a full disk's fail for want of what it
// should have made), its last message still GDAL's, and a scope inside
// another giving the outer one its first failure back; a tool that
// registers only its own drivers keeps to them.
#include "desktop/common/gdal_scope.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cpl_error.h>
#include <gdal.h>
#include <ogrsf_frmts.h>

namespace ostrel::desktop {
namespace gdal_scope_test {

TEST(QuietGdalTest, KeepsTheFirstFailureAndGivesTheOuterScopeItsOwnBack) {
  QuietGdal outer;
  EXPECT_EQ(QuietGdal::FirstFailure(), "");
  CPLError(CE_Warning, CPLE_AppDefined, "only a warning");
  CPLError(CE_Failure, CPLE_AppDefined, "the disk is full");
  CPLError(CE_Failure, CPLE_AppDefined, "no such table");
  EXPECT_EQ(QuietGdal::FirstFailure(), "the disk is full");
  EXPECT_EQ(QuietGdal::LastMessageTail(), ": no such table");
  {
    QuietGdal inner;
    EXPECT_EQ(QuietGdal::FirstFailure(), "");
    EXPECT_EQ(QuietGdal::LastMessageTail(), "");
    CPLError(CE_Failure, CPLE_AppDefined, "inside");
    EXPECT_EQ(QuietGdal::FirstFailure(), "inside");
  }
  EXPECT_EQ(QuietGdal::FirstFailure(), "the disk is full");
}

// In a process of its own (this suite's other tests register every
// driver): the drivers named and no other, before and after a scope, and a
// second registration refused.
int DriversOfOneFormatOnly() {
  if (!RegisterOnlyGdalDrivers({RegisterOGRGeoPackage, RegisterOGRCSV})) return 10;
  if (GDALGetDriverCount() != 2) return 11;
  {
    QuietGdal quiet;
    if (GDALGetDriverCount() != 2 || GDALGetDriverByName("GPKG") == nullptr || GDALGetDriverByName("CSV") == nullptr)
      return 12;
  }
  RegisterGdalDrivers();
  if (GDALGetDriverCount() != 2 || GDALGetDriverByName("GeoJSON") != nullptr) return 13;
  if (RegisterOnlyGdalDrivers({RegisterOGRShape})) return 14;
  return GDALGetDriverByName("ESRI Shapefile") == nullptr ? 0 : 15;
}

TEST(QuietGdalTest, AToolsOwnDriversAreTheOnlyOnes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(DriversOfOneFormatOnly()), ::testing::ExitedWithCode(0), "");
}

TEST(QuietGdalTest, AfterEveryDriverNoneIsTakenAway) {
  RegisterGdalDrivers();
  const int all = GDALGetDriverCount();
  EXPECT_GT(all, 100);
  EXPECT_FALSE(RegisterOnlyGdalDrivers({RegisterOGRGeoPackage}));
  EXPECT_EQ(GDALGetDriverCount(), all);
}

}  // namespace gdal_scope_test
}  // namespace ostrel::desktop
