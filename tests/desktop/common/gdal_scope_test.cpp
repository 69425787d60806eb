// GDAL quiet while a tool works: its first failure kept for the tool's
// message (the statements after a full disk's fail for want of what it
// should have made), its last message still GDAL's, and a scope inside
// another giving the outer one its first failure back.
#include "desktop/common/gdal_scope.h"

#include <gtest/gtest.h>

#include <cpl_error.h>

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

}  // namespace gdal_scope_test
}  // namespace ostrel::desktop
