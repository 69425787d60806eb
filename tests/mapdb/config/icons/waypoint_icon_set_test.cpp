// The waypoint icon set's lookups for an icon index from outside the table:
// the default icon's code, name and built-in picture, and no image of the
// set.
#include "mapdb/config/icons/waypoint_icon_set.h"

#include <gtest/gtest.h>

#include "navigation/stores/waypoint_icon_table.h"

namespace ostrel {
namespace {

TEST(WaypointIconTable, AnIndexOutsideTheTableIsTheDefaultIcon) {
  for (int icon : {kWaypointIconIndexZz, -1, kWaypointIconRows, 127, 255, -32768}) {
    EXPECT_STREQ(GetWaypointIconByIndex(icon), "a") << icon;
    EXPECT_STREQ(GetWaypointIconName(icon), "Default") << icon;
    EXPECT_EQ(GetWaypointIconBuiltIn(icon), GetWaypointIconBuiltIn(0)) << icon;
    EXPECT_EQ(GetWaypointIconBitmap(icon), GetWaypointIconBuiltIn(0)) << icon;
    EXPECT_EQ(GetWaypointIconSetImage(icon), nullptr) << icon;
  }
  EXPECT_STREQ(GetWaypointIconName(2), "House");
  EXPECT_STREQ(GetWaypointIconName(41), "Zoo");
}

}  // namespace
}  // namespace ostrel
