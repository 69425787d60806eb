// A job feature under the map cursor: the line of an open job's feature
// found by the map view's identification, which shows its type's name and
// picks the feature; nothing picked off the line. The hit test's cache after
// the job state is brought back to its start.
#include "gis/map/job_feature_hit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "frame/settings/settings_store.h"
#include "gis/job/feature_visibility.h"
#include "gis/job/job_state.h"
#include "mapview/screen/map_cursor_info.h"
#include "tests/gis/map/job_layer_fixture.h"
#include "tests/mapview/screen/map_cursor_info_fixture.h"

namespace ostrel {
namespace {

using IdentifyTest = testing::IdentifyFixture;

TEST_F(IdentifyTest, AJobFeatureUnderTheCursorShowsItsTypesName) {
  WriteSetting(setting::MapDataStripShown, 0);
  ResetJobState();
  auto type = std::make_unique<FeatureTypeRecord>();
  type->SetName("Fence");
  type->geometryKind = kFeatureLine;
  ASSERT_GE(GetJobDocument().featureTypes.Append(std::move(type)), 0);
  ResetFeatureVisibility(1);
  // Map image x 80..110 on row 300, in vertex units.
  auto line = std::make_unique<LineGeometryRecord>();
  for (int x : {80, 110}) {
    ASSERT_TRUE(line->AppendVertex(int32_t(std::lround((10 + x / 4096.0) / 0.00001)),
                                   int32_t(std::lround(-(48 - 300 / 4096.0) / 0.00001))));
  }
  FeatureEntry entry;
  entry.geometry = std::move(line);
  ASSERT_GE(GetJobDocument().entries.Append(std::move(entry)), 0);
  ++GetJobState().changeCount;

  CursorAt(95, 300);
  IdentifyUnderCursor(1);
  EXPECT_EQ(GetMapCursorInfoLines().count, 1);
  EXPECT_EQ(Shown(), "Fence");
  EXPECT_EQ(GetJobState().pickedFeatureIndex, 0);
  CursorAt(95, 320);
  IdentifyUnderCursor(1);
  EXPECT_EQ(GetJobState().pickedFeature, nullptr);
  EXPECT_EQ(GetMapCursorInfoLines().count, 0) << "nothing found off the line";
  ResetJobState();
  FreeFeatureVisibility();
}

using HitCacheTest = testing::JobLayerFixture;

// The job is set up again from the start with the same types, visibility and
// number of changes: the same point and scale must search again, since the
// pick the cache stands for was cleared with the rest of the job state.
TEST_F(HitCacheTest, AJobStateResetIsAChangeTheCacheSees) {
  StandardTypes();
  AddEntry(kRoad, Line({{100, 200}, {300, 200}}));
  HitTestJobFeature(200, 200);
  ASSERT_EQ(GetJobState().pickedFeatureIndex, 0);

  ResetJobState();
  AddType("POST", kFeaturePoint, kPointColour);
  AddType("ROAD", kFeatureLine, kRoadColour);
  AddEntry(kRoad, Line({{100, 200}, {300, 200}}));
  HitTestJobFeature(200, 200);
  EXPECT_EQ(GetJobState().pickedFeatureIndex, 0);
  EXPECT_EQ(GetJobState().pickedFeature, &Document().entries[0]);
}

}  // namespace
}  // namespace ostrel
