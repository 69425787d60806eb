// The layer writer's limits: at each edge the layer is written and the
// program's reader gives the object back whole; one past, the checked form
// refuses and says why, and nothing is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapdb/vector/object_types.h"
#include "tests/mapdb/vector/layer_fixture.h"

namespace ostrel::layer_limits_test {
namespace {

using mapwrite::Checked;
using mapwrite::AreaSpec;
using mapwrite::IdTail;
using mapwrite::IntBox;
using mapwrite::IntPoint;
using mapwrite::LayerFiles;
using mapwrite::LayerHeaderSpec;
using mapwrite::LayerWriter;
using mapwrite::LineSpec;
using mapwrite::RingSpec;

LayerHeaderSpec Header(uint8_t type, uint16_t depth = 2, int32_t side = 1 << 20) {
  LayerHeaderSpec h;
  h.typeCode = type;
  h.scaleX = h.scaleY = 1.0 / 1024;
  h.extent = {0, 0, side, side};
  h.depth = depth;
  return h;
}

// A zigzag of n points one step apart (byte-coded differences, none (0, 0)).
std::vector<IntPoint> Zigzag(size_t n, int32_t y0) {
  std::vector<IntPoint> points;
  for (size_t i = 0; i < n; ++i) points.push_back({int32_t(100 + i), y0 + int32_t(i % 2) * 3});
  return points;
}

struct Edge {
  const char* limit;
  const char* file;  // the layer's subfile name
  LayerHeaderSpec (*header)(bool past);
  // Adds the objects at the limit (or one past it); the object read back.
  int (*add)(LayerWriter& w, bool past);
  size_t points;       // points of the object read back, an area's outline (0: a record only)
  size_t recordBytes;  // its in-memory record size (0: not checked)
};

const Edge kEdges[] = {
    {"points of a line", "line", [](bool) { return Header(kObjectLine); },
     [](LayerWriter& w, bool past) {
       LineSpec line;
       line.points = Zigzag(mapwrite::kLinePointsMax + past, 1000);
       line.tail = IdTail::Short(1, 7);
       return w.AddLine(line);
     },
     mapwrite::kLinePointsMax, 0},
    {"ring starts of an area", "rings", [](bool) { return Header(kObjectArea); },
     [](LayerWriter& w, bool past) {
       // The second ring starts after the first's vertices and its closing point.
       AreaSpec area;
       area.rings = {RingSpec{Zigzag(mapwrite::kAreaRingStartMax - 1 + past, 1000), -1, 0, {}},
                     RingSpec{{{200, 2000}, {300, 2000}, {250, 2100}}, -1, 0, {}}};
       area.tail = IdTail::Short(1, 8);
       return w.AddArea(area);
     },
     mapwrite::kAreaRingStartMax - 1 + 3 + 2, 0},
    {"payload of a record", "payload", [](bool) { return Header(kObjectPoint); },
     [](LayerWriter& w, bool past) {
       return w.AddRaw({10, 10, 10, 10}, std::string(mapwrite::kRecordPayloadMax + past, '\x11'));
     },
     0, 0xFFFF},
    {"records of an index node", "slots", [](bool) { return Header(kObjectPoint, 0, 1024); },
     [](LayerWriter& w, bool past) {
       int last = -1;
       for (size_t i = 0; i < mapwrite::kBlockSlotsMax + past; ++i) last = w.AddPoint({5, 5}, 1, 2, IdTail{});
       return last;
     },
     0, 0},
    {"index depth", "depth", [](bool past) { return Header(kObjectPoint, uint16_t(15 + past), 1 << (15 + past)); },
     [](LayerWriter& w, bool) { return w.AddPoint({3, 3}, 1, 2, IdTail::Short(1, 9)); }, 0, 0},
    {"cells of the deepest level", "cells", [](bool past) { return Header(kObjectPoint, 15, (1 << 15) - past); },
     [](LayerWriter& w, bool) { return w.AddPoint({3, 3}, 1, 2, IdTail::Short(1, 9)); }, 0, 0},
};

class LayerLimits : public LayerFixture {};

TEST_F(LayerLimits, EachLimitIsWrittenAtItsEdgeAndReadBackAndRefusedOnePast) {
  for (const Edge& edge : kEdges) {
    SCOPED_TRACE(edge.limit);
    {
      LayerWriter w(edge.header(false));
      const Checked<int> object = mapwrite::CheckLimits([&] { return edge.add(w, false); });
      ASSERT_TRUE(object.Ok()) << object.Error();
      const Checked<LayerFiles> files = w.Write();
      ASSERT_TRUE(files.Ok()) << files.Error();
      Mount({{edge.file, files.Value()}});
      LayerFile* layer = LayerFile::Create(Lay(edge.file), Clt(edge.file), nullptr);
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(layer->unusable, 0);
      const uint8_t* record = layer->FetchRecord(w.Place(object.Value()).node, w.Place(object.Value()).slot);
      ASSERT_NE(record, nullptr);
      if (edge.recordBytes != 0) {
        EXPECT_EQ(size_t(record[0] | record[1] << 8), edge.recordBytes);
      }
      LayerFile::Destroy(layer);
      if (edge.points != 0) {
        Collect({edge.file});
        MapLayer* l = collection_->GetLayer(0);
        VectorObject* o = l->LoadObject({l->LayerId(), w.Place(object.Value()).node, w.Place(object.Value()).slot}, nullptr);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->typeCode == kObjectArea ? o->outlineCount : o->pointCount, edge.points);
        l->ReleaseObject();
        DestroyMapCollection(collection_);
        collection_ = nullptr;
      }
    }
    LayerWriter past(edge.header(true));
    const Checked<int> object = mapwrite::CheckLimits([&] { return edge.add(past, true); });
    const Checked<LayerFiles> files = object.Ok() ? past.Write() : Checked<LayerFiles>::Refused(object.Error());
    EXPECT_FALSE(files.Ok());
    EXPECT_NE(files.Error().find("LayerWriter: "), std::string::npos) << files.Error();
  }
}

}  // namespace
}  // namespace ostrel::layer_limits_test
