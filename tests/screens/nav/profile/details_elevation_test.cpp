// Whether the object details offer a road's elevation profile: only where
// the map set's elevation layer has data at the object's position.
#include <gtest/gtest.h>

#include "screens/waypoints/details/object_details_screen.h"
#include "tests/screens/nav/profile/profile_fixture.h"

namespace ostrel {
namespace {

TEST_F(ProfileTest, TheDetailsSeeElevationDataOnlyWhereTheLayerHasIt) {
  EXPECT_FALSE(ObjectDetailsScreen::HasElevationAt(SampleLongitude(150), SampleLatitude(150))) << "no map set";
  MountLayer(true);
  EXPECT_TRUE(ObjectDetailsScreen::HasElevationAt(SampleLongitude(150), SampleLatitude(150)));
  EXPECT_TRUE(ObjectDetailsScreen::HasElevationAt(SampleLongitude(200), SampleLatitude(140)));
  EXPECT_FALSE(ObjectDetailsScreen::HasElevationAt(SampleLongitude(300), SampleLatitude(300))) << "the hole";
  EXPECT_FALSE(ObjectDetailsScreen::HasElevationAt(SampleLongitude(10), SampleLatitude(10))) << "off the layer";
}

}  // namespace
}  // namespace ostrel
