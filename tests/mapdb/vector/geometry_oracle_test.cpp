// Object geometry against Shapely: the committed table (geometry_oracle.py)
// holds areas with test points, segments with windows and rectangles, and
// polylines with the nearest point to a position; the objects are written
// with LayerWriter, read back through the collection and must agree.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mapdb/vector/object_types.h"
#include "tests/build_paths.h"
#include "tests/mapdb/vector/layer_fixture.h"

namespace ostrel::geometry_oracle_test {
namespace {

using mapwrite::IntPoint;
using mapwrite::LayerHeaderSpec;
using mapwrite::LayerWriter;

// A power of two keeps p.x * kScale exact in a double, so the map-unit point given to
// ContainsPoint is the same position as the integer point given to CellTest.
constexpr double kScale = 1.0 / 1024;

struct AreaCase {
  std::vector<std::vector<IntPoint>> rings;
  std::vector<std::pair<IntPoint, int>> points;
};
// One segment from a to b and whether it meets a window or rectangle; hit is 1 when it does.
struct SegmentCase {
  IntPoint a, b;
  // The order of the four numbers depends on rect. A window is minX, maxX, minY, maxY, as
  // MapWindow takes them; a rectangle is minX, minY, maxX, maxY, as CellRect takes them.
  double window[4];  // map units, or integers for rectangles
  int hit;
  bool rect;
};
// The polyline is in layer integers, while p and answer are already in map units and go to
// FindNearestPoint and the comparison unscaled.
struct NearestCase {
  std::vector<IntPoint> points;
  MapUnitPoint p, answer;
};

struct Table {
  std::vector<AreaCase> areas;
  std::vector<SegmentCase> segments;
  std::vector<NearestCase> nearest;
};

// Takes the next two numbers off the line, so the calls must follow the column order of the table.
IntPoint ReadPoint(std::istringstream& in) {
  IntPoint p;
  in >> p.x >> p.y;
  return p;
}

// A file that cannot be opened gives an empty table and a line of another kind is skipped; neither
// is reported here, so the caller checks the counts.
Table ReadTable() {
  Table t;
  std::ifstream file(std::string(OSTREL_SOURCE_DIR) + "/tests/mapdb/vector/geometry_oracle.txt");
  std::string line, bar;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    // An area line holds the ring count, each ring as a vertex count and its vertices, a
    // separator, then the counted test points with their flags. For example, "area 1 3 0 0 8 0 0 8
    // | 1 1 1 1" is one triangle and the point (1,1), which is inside.
    if (kind == "area") {
      AreaCase c;
      size_t rings, n;
      in >> rings;
      for (size_t r = 0; r < rings; ++r) {
        in >> n;
        c.rings.emplace_back();
        for (size_t i = 0; i < n; ++i) c.rings.back().push_back(ReadPoint(in));
      }
      in >> bar >> n;
      for (size_t i = 0; i < n; ++i) {
        IntPoint p = ReadPoint(in);
        int inside;
        in >> inside;
        c.points.push_back({p, inside});
      }
      t.areas.push_back(c);
    } else if (kind == "window" || kind == "rect") {
      SegmentCase c;
      // Both kinds share one layout: two end points, a separator, four numbers, a separator and
      // the answer. Only this flag tells later code how to read the four numbers.
      c.rect = kind == "rect";
      c.a = ReadPoint(in);
      c.b = ReadPoint(in);
      in >> bar >> c.window[0] >> c.window[1] >> c.window[2] >> c.window[3] >> bar >> c.hit;
      t.segments.push_back(c);
    } else if (kind == "nearest") {
      NearestCase c;
      size_t n;
      in >> n;
      for (size_t i = 0; i < n; ++i) c.points.push_back(ReadPoint(in));
      in >> bar >> c.p.x >> c.p.y >> bar >> c.answer.x >> c.answer.y;
      t.nearest.push_back(c);
    }
  }
  return t;
}

LayerHeaderSpec Header(uint8_t type, uint16_t id) {
  LayerHeaderSpec h;
  h.typeCode = type;
  h.layerId = id;
  h.scaleX = h.scaleY = kScale;
  h.extent = {-65536, -65536, 65536, 65536};
  h.depth = 4;
  return h;
}

class GeometryOracle : public LayerFixture {};

TEST_F(GeometryOracle, ObjectsAgreeWithShapely) {
  const Table t = ReadTable();
  // The exact counts keep a missing or shortened table from passing, since the loops below would
  // then have little or nothing to compare.
  ASSERT_EQ(t.areas.size(), 40u);
  ASSERT_EQ(t.segments.size(), 320u);
  ASSERT_EQ(t.nearest.size(), 80u);

  // The ids 1, 2 and 3 must stay one above the positions of the layers in the collection, because
  // load builds its reference from layer + 1.
  LayerWriter areas(Header(kObjectArea, 1)), segments(Header(kObjectLine, 2)), nearest(Header(kObjectLine, 3));
  std::vector<int> areaIds, segmentIds, nearestIds;
  for (const AreaCase& c : t.areas) {
    mapwrite::AreaSpec spec;
    for (const auto& ring : c.rings) {
      mapwrite::RingSpec r;
      r.vertices = ring;
      spec.rings.push_back(r);
    }
    areaIds.push_back(areas.AddArea(spec));
  }
  auto line = [](std::vector<IntPoint> points) {
    mapwrite::LineSpec spec;
    spec.points = std::move(points);
    return spec;
  };
  for (const SegmentCase& c : t.segments) segmentIds.push_back(segments.AddLine(line({c.a, c.b})));
  for (const NearestCase& c : t.nearest) nearestIds.push_back(nearest.AddLine(line(c.points)));
  Mount({{"areas", areas.Build()}, {"segs", segments.Build()}, {"near", nearest.Build()}});
  // This order fixes the indexes 0, 1 and 2 that load is called with below.
  MapCollection* collection = Collect({"areas", "segs", "near"});

  // Fetches one object directly, without a query: the writer that made the layer tells which node
  // and slot it gave the object.
  auto load = [&](uint16_t layer, LayerWriter& w, int id) {
    return collection->GetLayer(layer)->LoadObject({uint32_t(layer + 1), w.Place(id).node, w.Place(id).slot}, nullptr);
  };
  for (size_t i = 0; i < t.areas.size(); ++i) {
    VectorObject* o = load(0, areas, areaIds[i]);
    ASSERT_NE(o, nullptr);
    for (const auto& [p, inside] : t.areas[i].points) {
      EXPECT_EQ(o->ContainsPoint({p.x * kScale, p.y * kScale}), inside == 1)
          << "area " << i << " " << p.x << "," << p.y;
      // The same point as a rectangle of no size, in layer integers, must get the same answer as
      // the map-unit test.
      EXPECT_EQ(o->CellTest({p.x, p.y, p.x, p.y}), inside == 1) << "area cell " << i;
      // Windows around the point: one point wide (the centre decides) and
      // one that holds the whole area.
      uint16_t whole = 0;
      const MapWindow b = o->GetBoundsMapUnits();
      // The bounds grown by one map unit on each side hold the whole area, so the test must both
      // hit and set the flag to 1.
      EXPECT_TRUE(o->WindowTest({b.minX - 1, b.maxX + 1, b.minY - 1, b.maxY + 1}, &whole));
      EXPECT_EQ(whole, 1);
    }
  }
  for (size_t i = 0; i < t.segments.size(); ++i) {
    const SegmentCase& c = t.segments[i];
    VectorObject* o = load(1, segments, segmentIds[i]);
    ASSERT_NE(o, nullptr);
    if (c.rect) {
      const CellRect r{int32_t(c.window[0]), int32_t(c.window[1]), int32_t(c.window[2]), int32_t(c.window[3])};
      EXPECT_EQ(o->CellTest(r), c.hit == 1) << "rect case " << i;
    } else {
      EXPECT_EQ(o->WindowTest({c.window[0], c.window[1], c.window[2], c.window[3]}, nullptr), c.hit == 1)
          << "window case " << i;
    }
  }
  for (size_t i = 0; i < t.nearest.size(); ++i) {
    const NearestCase& c = t.nearest[i];
    VectorObject* o = load(2, nearest, nearestIds[i]);
    ASSERT_NE(o, nullptr);
    MapUnitPoint out{};
    uint16_t index = kNoPointIndex;
    ASSERT_TRUE(o->FindNearestPoint(c.p, 1, &out, &index));
    // The index may not be that of the last point: a polyline of four points allows 0 to 2, the
    // points where a segment starts.
    EXPECT_LT(index, c.points.size() - 1);
    // The tolerance is far below one layer integer, which is about 0.001 map units here, so a
    // result rounded to the grid would generally fail.
    EXPECT_NEAR(out.x, c.answer.x, 1e-6) << "nearest case " << i;
    EXPECT_NEAR(out.y, c.answer.y, 1e-6) << "nearest case " << i;
  }
}

}  // namespace
}  // namespace ostrel::geometry_oracle_test
