// The coordinate functions through which the program converts positions on
// the current map set's transform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "mapview/view/map_view_record.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::Radians;
using testing::kDeg;

class MapCoordinatesTest : public ::testing::Test {
 protected:
  MapCoordinatesTest() {
    set_.Transform = new MapTransform();
    SetCurrentMapSet(&set_);
    MapViewCentre() = MapViewCentreRecord();
    ResetMapViewRecords();
  }
  ~MapCoordinatesTest() override {
    SetCurrentMapSet(nullptr);
    MapViewCentre() = MapViewCentreRecord();
    ResetMapViewRecords();
  }
  MapTransform& T() { return *set_.Transform; }
  // Image x = scale x map x, image y = scale x map y.
  void Scale(double scale) { T().SetScaleAndCentre(0, 0, 0.0, 0.0, scale, 0); }

  MapSet set_;
};

TEST_F(MapCoordinatesTest, ScreenToGeoWrapsOnceAtTheDateLine) {
  struct Case {
    double scale;
    int32_t x, y;
    double longitude, latitude;
  } cases[] = {
      {1, 180, 10, -180, -10}, {1, -180, -20, 180, 20}, {10, 1799, 0, 179.9, -0.0},
      {1, 541, 0, 181, -0.0},  {1, -541, 0, -181, -0.0}, {1, 179, 45, 179, -45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Scale(c.scale);
    GeoPoint g = ScreenToGeo(c.x, c.y);
    EXPECT_DOUBLE_EQ(g.Longitude, c.longitude);
    EXPECT_DOUBLE_EQ(g.Latitude, c.latitude);
  }
  // Not valid: zeros, the latitude -0.
  const int32_t s[6] = {0, 0, 10, 0, 20, 0};
  const double m[6] = {0, 0, 1, 1, 2, 2};
  T().SetFromThreePoints(s, m);
  GeoPoint g = ScreenToGeo(100, 100);
  EXPECT_EQ(g.Longitude, 0.0);
  EXPECT_EQ(g.Latitude, 0.0);
  EXPECT_TRUE(std::signbit(g.Latitude));
}

TEST_F(MapCoordinatesTest, GeoToScreenMovesLongitudesTowardTheCentre) {
  Scale(1);
  struct Case {
    double centre, longitude;
    int32_t x;
  } cases[] = {{170, -175, 185}, {80, -175, -175}, {-170, 175, -185}, {-80, 175, 175},
               {170, 100, 100},  {91, -91, 269},   {90, -91, -91},    {0, -179, -179}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.centre) + " " + std::to_string(c.longitude));
    MapViewCentre().Longitude = c.centre;
    EXPECT_EQ(GeoToScreen(c.longitude, 12.0), (MapImagePoint{c.x, -12}));
    const float f[2] = {float(c.longitude), 12.0f};
    EXPECT_EQ(GeoToScreenF(f), (MapImagePoint{c.x, -12}));
  }
}

TEST_F(MapCoordinatesTest, RotateMapViewTakesOffOneTurn) {
  struct Case {
    float heading;
    double applied;  // degrees
  } cases[] = {{365.0f, 5.0}, {725.0f, 365.0}, {359.5f, 359.5}, {360.0f, 0.0}, {-30.0f, -30.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    T().SetScaleAndCentre(191, 191, 8.5, -47.3, 1000.0, 0);
    MapTransform expected = T();
    expected.RotateAbout({191, 191}, c.applied * kDeg);
    EXPECT_EQ(RotateMapView(c.heading, 191, 191), 1);
    EXPECT_EQ(T().A, expected.A);
    EXPECT_EQ(T().B, expected.B);
    EXPECT_EQ(T().E, expected.E);
    EXPECT_EQ(T().F, expected.F);
    // As seen: a point east of the centre turns clockwise by the heading.
    double th = Radians(c.applied);
    MapImagePointD east = T().MapToScreenD(8.6, -47.3);
    EXPECT_NEAR(east.x, 191 + 100 * std::cos(th), 1e-9);
    EXPECT_NEAR(east.y, 191 + 100 * std::sin(th), 1e-9);
  }
  EXPECT_EQ(IsMapRotated(), 1);
}

TEST_F(MapCoordinatesTest, CenterMapOn) {
  // An open set whose view scale (1000) lies within the allowed range.
  set_.OpenStatus = 1;
  T().UnitFactorX = T().UnitFactorY = 1e5;
  T().SetScaleAndCentre(191, 191, 170.0, -10.0, 100.0, 0);
  MapViewCentre().Longitude = 170;
  CenterMapOn(-175.0, 20.0);
  // The view shows the position at the centre of the 384-pixel image
  // (191.5, a 1/1024 pixel beyond it in the settled view, so that it is
  // always drawn on pixel 192) at the same zoom, corrected for its latitude.
  MapImagePointD q = T().MapToScreenD(-175.0, -20.0);
  EXPECT_NEAR(q.x, 191.5 + 1.0 / 1024, 1e-6);
  EXPECT_NEAR(q.y, 191.5 + 1.0 / 1024, 1e-6);
  EXPECT_NEAR(std::fabs(T().A / T().D), std::cos(Radians(20)), 1e-9);
  // (Up to the settled matrix's 32 significant bits.)
  EXPECT_NEAR(1 / std::fabs(T().A) + 1 / std::fabs(T().D), 2.0 / 100, 1e-11);
  // The stored image point was taken with the previous centre's longitude
  // (170): -175 was moved to 185, a whole turn east of the centre.
  MapImagePoint stored = GetCenterScreenPoint();
  EXPECT_EQ(stored, T().MapToScreen(185.0, -20.0));
  EXPECT_GT(stored.x, 191 + 300 * 30);
  EXPECT_EQ(MapViewCentre().Longitude, -175.0);
  EXPECT_EQ(MapViewCentre().Latitude, 20.0);

  // Again at the same position: the point is now taken next to the centre,
  // on pixel (192, 192), and once the view sits on the position it stays,
  // bit for bit.
  CenterMapOn(-175.0, 20.0);
  EXPECT_EQ(GetCenterScreenPoint(), T().MapToScreen(-175.0, -20.0));
  EXPECT_EQ(GetCenterScreenPoint(), (MapImagePoint{192, 192}));
  MapTransform before = T();
  CenterMapOn(-175.0, 20.0);
  EXPECT_EQ(T().A, before.A);
  EXPECT_EQ(T().D, before.D);
  EXPECT_EQ(T().E, before.E);
  EXPECT_EQ(T().F, before.F);
}

TEST_F(MapCoordinatesTest, ViewQuestions) {
  T().SetScaleAndCentre(191, 191, 8.5, -47.3, 1000.0, 0);
  T().UnitFactorX = T().UnitFactorY = 40.0;
  T().UpdateViewScale();
  EXPECT_DOUBLE_EQ(GetMapViewScale(), 0.04);
  EXPECT_EQ(IsMapRotated(), 0);
  T().SetViewport({0, 0, 383, 383});
  const MapRect& visible = GetVisibleMapRectRef();
  EXPECT_EQ(&visible, &T().Visible);
  EXPECT_NEAR(visible.MinX, 8.5 - 0.191, 1e-12);

  GetMapViewRecord(kCursorViewRecord) = {10, 20, 8.25, 47.5};
  GetMapViewRecord(kPositionViewRecord) = {191, 191, 8.5, 47.3};
  EXPECT_EQ(GetMapViewPosition().Longitude, 8.5);
  SetCurrentMapViewRecord(kCursorViewRecord);
  EXPECT_EQ(GetMapViewPosition().Longitude, 8.25);
  EXPECT_EQ(GetMapViewPosition().Latitude, 47.5);

  EXPECT_EQ(HasTopoLayer(), 0);
  EXPECT_EQ(set_.HasTopoLayer(), 0);
  EXPECT_EQ(IsTopoLayerShown(), 0);
  EXPECT_EQ(HasRouteDetailMap(), 0);
  EXPECT_EQ(IsInsideDetailMapBounds(8.5, 47.3), 0);
  EXPECT_EQ(MakeRect(1, 2, 3, 4), (ImageRect{1, 2, 3, 4}));

  const double quant[4] = {0.00001, 0.00001, 0, 0}, extent[4] = {-180.864, 180.864, -91.008, 91.008};
  SetTransformQuantization(quant, extent);
  EXPECT_EQ(T().StepX, 0.00001);
  EXPECT_EQ(MapUnitsToScreen(850000, -4730000), T().QuantToScreen(850000, -4730000));
  EXPECT_EQ(MapUnitsToScreen(850000, -4730000), (MapImagePoint{191, 191}));
}

// The detail map's box is strict: a position on its edge is outside.
TEST_F(MapCoordinatesTest, DetailMapBoxIsStrict) {
  const MapRect box{10, 11, -50, -49};  // latitudes 49..50
  struct Case {
    double longitude, latitude;
    bool inside;
  } cases[] = {{10.5, 49.5, true},   {10.0, 49.5, false}, {11.0, 49.5, false},
               {10.5, 50.0, false},  {10.5, 49.0, false}, {10.5, -49.5, false}, {9.99, 49.5, false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsStrictlyInsideMapBox(box, c.longitude, c.latitude), c.inside) << c.longitude << " " << c.latitude;
}

TEST(MapCoordinatesWithoutMapSetTest, AnswerZerosAndChangeNothing) {
  ASSERT_EQ(CurrentMapSet(), nullptr);
  EXPECT_EQ(GeoToScreen(8.5, 47.3), (MapImagePoint{}));
  EXPECT_EQ(ScreenToGeo(10, 10).Longitude, 0.0);
  EXPECT_EQ(RotateMapView(10.0f, 191, 191), 0);
  EXPECT_EQ(GetMapViewScale(), 0.0);
  EXPECT_EQ(GetVisibleMapRectRef().MaxX, 0.0);
  EXPECT_EQ(MapUnitsToScreen(1, 1), (MapImagePoint{}));
  const double quant[4] = {1, 1, 0, 0}, extent[4] = {0, 1, 0, 1};
  SetTransformQuantization(quant, extent);
  CenterMapOn(8.5, 47.3);
  EXPECT_EQ(MapViewCentre().Longitude, 8.5);
  MapViewCentre() = MapViewCentreRecord();
}

TEST(MapSetTest, DestroyingTheCurrentSetClearsIt) {
  auto* set = new MapSet();
  set->Transform = new MapTransform();
  SetCurrentMapSet(set);
  EXPECT_EQ(CurrentMapTransform(), set->Transform);
  delete set;
  EXPECT_EQ(CurrentMapSet(), nullptr);
  EXPECT_EQ(CurrentMapTransform(), nullptr);
}

}  // namespace
}  // namespace ostrel
