// What the map draws of the open feature as it is logged: the drawing
// remembers how far it got with the open part from one call to the next,
// and a part made in the storage of a freed one (as the allocator hands a
// freed address out again) is another part, drawn from its beginning.
#include "gis/map/open_feature_drawing.h"

#include <gtest/gtest.h>

#include <new>

#include "tests/gis/map/job_layer_fixture.h"

namespace ostrel {
namespace {

using OpenFeatureDrawingTest = testing::JobLayerFixture;

// Ends the record's life and makes a fresh one of the same kind in its
// storage, which the entry's pointer keeps owning.
template <typename Record>
Record& RemadeInPlace(GeometryRecord& old) {
  auto* storage = static_cast<Record*>(&old);
  storage->~Record();
  return *new (storage) Record();
}

TEST_F(OpenFeatureDrawingTest, APartMadeAtAFreedPartsAddressIsDrawnWhole) {
  StandardTypes();
  Document().featureTypes[kRoad]->name[0] = '\0';  // no label over the line
  const int index = AddEntry(kRoad, Line({{100, 200}}));
  FeatureEntry& entry = Document().entries[size_t(index)];
  GetFeatureSlot(0).entry = &entry;
  auto* line = static_cast<LineGeometryRecord*>(entry.geometry.get());
  DrawOpenFeatureProgress();
  for (int i = 1; i <= 8; ++i) {
    const Vertex v = V(100 + 20 * i, 200);
    ASSERT_TRUE(line->AppendVertex(v.x, v.y));
    DrawOpenFeatureProgress();
  }
  // The line gives way to a new one at its address, the job's change count
  // unchanged (as after ResetJobState, which starts the count again).
  LineGeometryRecord& next = RemadeInPlace<LineGeometryRecord>(*line);
  ASSERT_EQ(static_cast<GeometryRecord*>(&next), entry.geometry.get());
  for (int x : {100, 150, 200}) {
    const Vertex v = V(x, 250);
    ASSERT_TRUE(next.AppendVertex(v.x, v.y));
  }
  Paint(0, 0, 383, 383, kWhite);
  DrawOpenFeatureProgress();
  EXPECT_EQ(Count(Logical(kRoadColour), X(100) + 1, Y(250), X(200) - 1, Y(250)), X(200) - X(100) - 1)
      << "both segments of the new line";

  // A point in the storage of the point drawn before shows its symbol.
  ResetJobState();
  StandardTypes();
  Paint(0, 0, 383, 383, kWhite);
  const int pointIndex = AddEntry(kPoint, Point(150, 150));
  FeatureEntry& pointEntry = Document().entries[size_t(pointIndex)];
  GetFeatureSlot(0).entry = &pointEntry;
  DrawOpenFeatureProgress();
  ASSERT_GT(Ink(X(150) - 12, Y(150) - 12, X(150) + 11, Y(150) + 11), 0);
  VertexRecord& moved = RemadeInPlace<VertexRecord>(*pointEntry.geometry);
  const Vertex at = V(250, 250);
  moved.x = at.x;
  moved.y = at.y;
  Paint(0, 0, 383, 383, kWhite);
  DrawOpenFeatureProgress();
  EXPECT_GT(Ink(X(250) - 12, Y(250) - 12, X(250) + 11, Y(250) + 11), 0) << "the new point's symbol";
}

}  // namespace
}  // namespace ostrel
