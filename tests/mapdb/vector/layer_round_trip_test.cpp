// Every payload form LayerWriter makes, read back through the collection:
// the decoded objects hold what was written.
#include <gtest/gtest.h>

#include "mapdb/vector/object_types.h"
#include "tests/mapdb/vector/layer_fixture.h"

namespace ostrel::layer_round_trip_test {
namespace {

using mapwrite::AreaSpec;
using mapwrite::IdTail;
using mapwrite::IntPoint;
using mapwrite::LayerHeaderSpec;
using mapwrite::LayerWriter;
using mapwrite::LineSpec;
using mapwrite::RingSpec;

// Builds layers in memory with LayerWriter, mounts their bytes, opens them through the collection
// and compares the decoded fields with the specs they were made from. The number an Add call
// returns is the key throughout: once Build has run, the writer's Place turns it into the node and
// slot that LoadObject needs. The tests therefore add, build, mount, collect and load in that
// order, and keep each writer alive until its last object is loaded. Layers in one collection need
// distinct ids, so this helper takes the id as a parameter. Its scale makes 1024 layer units one
// map unit.
LayerHeaderSpec Header(uint8_t type, uint16_t id, uint32_t version = 1) {
  LayerHeaderSpec h;
  h.typeCode = type;
  h.layerId = id;
  h.version = version;
  h.scaleX = h.scaleY = 1.0 / 1024;
  h.extent = {-100000, -100000, 100000, 100000};
  h.depth = 5;
  return h;
}

// Copies the decoded points into the writer's point type so that whole vectors compare at once,
// and a wrong count fails as well as a wrong coordinate. The values are integer layer units,
// before scaling.
std::vector<IntPoint> PointsOf(const VectorObject* o) {
  std::vector<IntPoint> out;
  for (uint16_t i = 0; i < o->pointCount; ++i) out.push_back({o->points[i].x, o->points[i].y});
  return out;
}

class RoundTrip : public LayerFixture {
 protected:
  // The layer argument is the position in the list given to Collect, counted from 0, not the layer
  // id. The writer must be the one that built that layer, otherwise node and slot point at some
  // other record.
  VectorObject* Load(LayerWriter& w, uint16_t layer, int object) {
    MapLayer* l = collection_->GetLayer(layer);
    // The object held from the previous call is given up first, so a pointer returned earlier for
    // this layer must not be read after the next Load.
    l->ReleaseObject();
    return l->LoadObject({l->LayerId(), w.Place(object).node, w.Place(object).slot}, nullptr);
  }
};

TEST_F(RoundTrip, LinesOfEveryModeWidthAndTail) {
  struct Case {
    std::vector<IntPoint> points;
    int mode, width;
    bool corner;
    IdTail tail;
    uint32_t version;
  };
  // The steps from point to point are at most 110 either way, so they fit one signed byte and suit
  // all the widths used below.
  const std::vector<IntPoint> zigzag{{1000, 2000}, {1050, 1990}, {1100, 2100}, {1020, 2040}};
  // Steps such as 90000 in x and -110000 in y do not fit 16 bits.
  const std::vector<IntPoint> far{{-90000, 5}, {-30000, 40000}, {60000, -70000}};
  // The four corner lines run between opposite corners of their own bounding box, and each starts
  // at a different one: low x and low y, high and high, low x and high y, high x and low y. A new
  // corner case must keep its end points on such corners.
  const Case cases[] = {
      {zigzag, 0, 1, false, IdTail::Short(3, 500), 1},
      {zigzag, 1, 2, false, IdTail::Long(3, 0xFF000501), 1},
      {zigzag, 2, 4, false, IdTail::Extension(1, 42), 1},
      {{{1000, 1990}, {1030, 2000}, {1100, 2100}}, 3, 0, false, IdTail::Extension(6, 0, 2, 9, "Elm Street"), 1},
      {far, -1, 0, false, IdTail{}, 1},
      {{{1000, 1990}, {1050, 2050}, {1100, 2100}}, 0, 1, true, IdTail::Short(1, 1), 1},
      {{{1100, 2100}, {1050, 2050}, {1000, 1990}}, 0, 2, true, IdTail::Short(1, 2), 1},
      {{{1000, 2100}, {1100, 1990}}, 0, 0, true, IdTail::Short(1, 3), 1},
      {{{1100, 1990}, {1090, 2000}, {1000, 2100}}, 0, 4, true, IdTail::Short(1, 4), 1},
      {zigzag, -1, 1, false, IdTail::Short(2, 7), 0},
  };
  LayerWriter v1(Header(kObjectLine, 1)), v0(Header(kObjectLine, 2, 0));
  std::vector<int> ids;
  for (const Case& c : cases) {
    LineSpec s;
    s.points = c.points;
    s.mode = c.mode;
    s.width = c.width;
    s.corner = c.corner;
    s.tail = c.tail;
    s.code = 33;
    // Each writer numbers its own objects, so an id has meaning only with the writer chosen here.
    // The loop below repeats the same choice by version.
    ids.push_back((c.version ? v1 : v0).AddLine(s));
  }
  Mount({{"v1", v1.Build()}, {"v0", v0.Build()}});
  Collect({"v1", "v0"});
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    VectorObject* o = Load(c.version ? v1 : v0, c.version ? 0 : 1, ids[i]);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(PointsOf(o), c.points);
    EXPECT_EQ(o->semanticCode, 33);
    // Stays -1 for a tail that carries no id: the default tail of the far line, and the extension
    // with flags 6, whose lowest bit is clear.
    int32_t id = -1;
    if (c.tail.form == IdTail::kShort) id = int32_t(uint32_t(c.tail.table) << 24 | c.tail.value);
    // The table takes the top byte, so the top byte of the value is dropped: table 3 with
    // 0xFF000501 reads back as 0x03000501.
    if (c.tail.form == IdTail::kLong) id = int32_t(uint32_t(c.tail.table) << 24 | (c.tail.value & 0xFFFFFF));
    if (c.tail.form == IdTail::kExtension && (c.tail.flags & 1)) id = int32_t(c.tail.value);
    EXPECT_EQ(o->recordId, id);
    if (c.tail.form == IdTail::kExtension) {
      EXPECT_EQ(o->label.levelPresent, (c.tail.flags & 2) ? 1 : 0);
      // Text is taken by its length, and an absent text counts as an empty string, so extension
      // tails with and without text share one check.
      EXPECT_EQ(std::string(o->label.text, o->label.textPresent ? o->label.textLength : 0), c.tail.text);
    }
  }
}

TEST_F(RoundTrip, AreasWithRingsAndEdgeFlags) {
  auto ring = [](std::vector<IntPoint> v, int mode, int width, std::vector<uint8_t> flags = {}) {
    RingSpec r;
    r.vertices = std::move(v);
    r.mode = mode;
    r.width = width;
    r.edgeFlags = std::move(flags);
    return r;
  };
  LayerWriter w(Header(kObjectArea, 1));
  AreaSpec one;
  one.rings = {ring({{0, 0}, {500, 0}, {500, 400}, {0, 400}}, -1, 0)};
  one.tail = IdTail::Short(4, 11);
  AreaSpec holes;
  // Flags go one to a vertex, with none for the closing point, because the check below indexes
  // them by vertex.
  holes.rings = {ring({{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}}, 0, 2, {1, 0, 1, 0}),
                 ring({{100, 100}, {200, 100}, {150, 200}}, 2, 1, {0, 0, 1}),
                 ring({{3000, 3000}, {3500, 3000}, {3500, 3500}}, 1, 4, {1, 1, 0})};
  holes.storeEdgeFlags = true;
  holes.tail = IdTail::Extension(5, 77, 0, 0, "Park");
  const int a = w.AddArea(one), b = w.AddArea(holes);
  Mount({{"areas", w.Build()}});
  Collect({"areas"});
  for (const auto& [id, spec] : {std::pair{a, &one}, std::pair{b, &holes}}) {
    VectorObject* o = Load(w, 0, id);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->ringCount, spec->rings.size());
    for (size_t k = 0; k < spec->rings.size(); ++k) {
      const RingSpec& r = spec->rings[k];
      const uint16_t start = o->ringStarts[k];
      // The outline repeats a closing point after each ring, which the spec leaves out, and
      // ringStarts has one entry beyond the last ring. A ring of four vertices spans five outline
      // points, and 5 - 1 gives 4.
      ASSERT_EQ(o->ringStarts[k + 1] - start - 1, int(r.vertices.size()));
      for (size_t i = 0; i < r.vertices.size(); ++i) {
        EXPECT_EQ(o->outline[start + i].x, r.vertices[i].x);
        EXPECT_EQ(o->outline[start + i].y, r.vertices[i].y);
        // An area written without edge flags decodes with every flag set to 1.
        const uint8_t flag = spec->storeEdgeFlags ? r.edgeFlags[i] : 1;
        EXPECT_EQ(o->edgeFlags[start + i], flag);
      }
    }
    if (spec == &one) {
      EXPECT_EQ(o->recordId, int32_t(4u << 24 | 11));
    } else {
      EXPECT_EQ(o->recordId, 77);
      EXPECT_EQ(std::string(o->label.text, o->label.textLength), "Park");
      // The query takes map units, hence the division. Layer point (1000, 1000) is inside the
      // outer ring and outside both holes. At y 140 the first hole spans x 120 to 180, so (150,
      // 140) falls in it.
      EXPECT_TRUE(o->ContainsPoint({1000.0 / 1024, 1000.0 / 1024}));
      EXPECT_FALSE(o->ContainsPoint({150.0 / 1024, 140.0 / 1024}));  // in the hole
    }
  }
}

TEST_F(RoundTrip, PointsValuedPointsAndBoxedPoints) {
  LayerWriter values(Header(kObjectValuedPoint, 1));
  std::vector<int> ids;
  const int sizes[] = {0, 2, 3, 4};
  for (int i = 0; i < 4; ++i) ids.push_back(values.AddValuedPoint({i * 10, -i}, 200, 7, sizes[i], 0x0A0B0C0D));
  LayerWriter boxes(Header(kObjectBoxedPoint, 2));
  const int withC = boxes.AddBoxedPoint({-500, -600, 700, 800}, 4, 0x1234, 99, 0x5678);
  const int withoutC = boxes.AddBoxedPoint({10, 10, 20, 20}, 5, 0x4321, 98, std::nullopt);
  Mount({{"val", values.Build()}, {"box", boxes.Build()}});
  Collect({"val", "box"});
  // A size of n bytes keeps the value's top byte and its lowest n - 1 bytes: size 2 leaves 0A and
  // 0D, size 3 leaves 0A, 0C and 0D. Size 0 stores no value and gives -1.
  const int32_t expected[] = {-1, int32_t(0x0A00000D), int32_t(0x0A000C0D), int32_t(0x0A0B0C0D)};
  for (int i = 0; i < 4; ++i) {
    VectorObject* o = Load(values, 0, ids[size_t(i)]);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->recordId, expected[i]) << i;
    // With size 0 the 200 passed to the writer does not come back, and the byte reads as 255.
    EXPECT_EQ(o->valueByte, i == 0 ? 255 : 200);
    EXPECT_EQ(o->position.x, i * 10);
    EXPECT_DOUBLE_EQ(ValuedPointObject::GetMapPosition(o).y, -i / 1024.0);
  }
  VectorObject* o = Load(boxes, 1, withC);
  // The optional part forms the low 16 bits under 0x1234. When it is absent, as in the second box,
  // the first part is the whole id and is not shifted.
  EXPECT_EQ(o->nameId, 0x12345678);
  EXPECT_EQ(o->alignment, 4);
  EXPECT_EQ(o->boxValue, 99);
  EXPECT_EQ(o->box.minX, -500);
  EXPECT_EQ(o->box.maxY, 800);
  o = Load(boxes, 1, withoutC);
  EXPECT_EQ(o->nameId, 0x4321);
}

}  // namespace
}  // namespace ostrel::layer_round_trip_test
