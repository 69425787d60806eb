// LayerWriter pinned by golden bytes (checked independently by
// golden_points.py with Python's struct), then read back by the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/object_types.h"
#include "tests/build_paths.h"
#include "tests/mapdb/vector/layer_fixture.h"

namespace ostrel {
namespace {

using mapwrite::IdTail;
using mapwrite::LayerHeaderSpec;
using mapwrite::LayerWriter;

// Feeds fixed inputs to LayerWriter and compares the results as hex text, as object places and as
// decoded fields. The two-point layer made here serves both the byte comparison and the engine
// read, so a changed input affects the stored hex and the expected fields together. It is returned
// unbuilt: callers run Build before they ask Place about the two ids, which are handed out through
// the optional pointers. The places test uses a layer of its own and runs Build and PlaceObjects
// on separate copies.
LayerWriter GoldenWriter(int* a = nullptr, int* b = nullptr) {
  LayerHeaderSpec h;
  h.typeCode = kObjectPoint;
  h.layerId = 7;
  h.scaleX = h.scaleY = 1.0 / 4096;
  // At 4096 layer units to one map unit this is -180 to 180 by -90 to 90. The first point's -45
  // becomes -184320, and the second point lies exactly on the minimum corner.
  h.extent = {-737280, -368640, 737280, 368640};
  h.depth = 0;
  LayerWriter w(h);
  int first = w.AddPoint(w.ToLayer(0.0, -45.0), 7, 3, IdTail::Long(7, 0x123));
  int second = w.AddPoint({-737280, -368640}, 0, 5, IdTail::Extension(3, 2, 2, 6));
  if (a != nullptr) *a = first;
  if (b != nullptr) *b = second;
  return w;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: a signed char of 0x80 or more would give a negative index into the
  // digits.
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

TEST(LayerWriterGolden, TwoPointLayerMatchesTheStructBytes) {
  std::ifstream in(std::string(OSTREL_SOURCE_DIR) + "/tests/mapdb/vector/golden_points.hex");
  std::string lay, clt;
  // The first line holds the .lay bytes and the second the .clt bytes, in lowercase hex like the
  // output of Hex.
  ASSERT_TRUE(std::getline(in, lay) && std::getline(in, clt));
  LayerWriter w = GoldenWriter();
  mapwrite::LayerFiles files = w.Build();
  EXPECT_EQ(Hex(files.lay), lay);
  EXPECT_EQ(Hex(files.clt), clt);
  // One locator entry is three 32-bit words, so 12 bytes mean that both points share a single
  // block.
  EXPECT_EQ(files.clt.size(), 12u);
}

// PlaceObjects, which makes no bytes, puts every object where Build puts
// it, lays the blocks at the same offsets and sizes, and refuses what
// Build refuses with the same words.
TEST(LayerWriterPlaces, PlacingWithoutBytesMatchesTheBuild) {
  LayerHeaderSpec h;
  h.typeCode = kObjectLine;
  h.version = 1;
  h.extent = {0, 0, 4096, 4096};
  h.depth = 3;
  LayerWriter w(h);
  for (int i = 0; i < 40; ++i) {
    // Spans run from 1 to 1801 to mix small and large boxes, and the far ends are clamped to 4096
    // to stay inside the extent.
    const int32_t x = (i * 397) % 4000, y = (i * 211) % 4000, span = 1 + (i % 7) * (i % 3 == 0 ? 300 : 9);
    w.AddLine({{x, y}, {std::min(x + span, 4096), std::min(y + span / 2, 4096)}, {x, std::min(y + span, 4096)}},
              uint8_t(i), i % 2 == 0 ? IdTail::Long(3, uint32_t(i)) : IdTail{});
  }
  w.SetFreeSlots(w.NodeFor({5, 5, 6, 6}), {1});
  w.AddRaw({5, 5, 6, 6}, "xy");
  w.AddRaw({7, 7, 7, 7}, "z");
  // The copy is taken before Build, so its places can come only from its own PlaceObjects call.
  LayerWriter placing = w;
  w.Build();
  placing.PlaceObjects();
  // Forty lines and the two raw records.
  for (int i = 0; i < 42; ++i) {
    EXPECT_EQ(placing.Place(i).node, w.Place(i).node) << i;
    EXPECT_EQ(placing.Place(i).slot, w.Place(i).slot) << i;
  }
  ASSERT_EQ(placing.Blocks().size(), w.Blocks().size());
  // Guards against a layer so small that the comparison would prove little.
  ASSERT_GT(w.Blocks().size(), 3u);
  for (size_t k = 0; k < w.Blocks().size(); ++k) {
    EXPECT_EQ(placing.Blocks()[k].node, w.Blocks()[k].node) << k;
    EXPECT_EQ(placing.Blocks()[k].offset, w.Blocks()[k].offset) << k;
    EXPECT_EQ(placing.Blocks()[k].size, w.Blocks()[k].size) << k;
  }

  // The writer is taken by value, so each attempt works on its own copy and the two calls cannot
  // affect each other. Exceptions other than WriteRefusal pass through and fail the test.
  const auto refusal = [](LayerWriter writer, bool bytes) {
    try {
      if (bytes) writer.Build();
      else writer.PlaceObjects();
    } catch (const mapwrite::WriteRefusal& e) {
      return std::string(e.what());
    }
    return std::string("no refusal");
  };
  LayerWriter tooLong = w;
  tooLong.AddRaw({9, 9, 9, 9}, std::string(mapwrite::kRecordPayloadMax + 1, 'x'));
  LayerWriter strayFree = w;
  strayFree.SetFreeSlots(strayFree.NodeFor({4000, 4000, 4001, 4001}), {1});
  for (const LayerWriter* bad : {&tooLong, &strayFree}) {
    const std::string why = refusal(*bad, true);
    // Without this check, two calls that both accepted the layer would return equal strings and
    // pass.
    EXPECT_NE(why, "no refusal");
    EXPECT_EQ(refusal(*bad, false), why);
  }
}

class GoldenRead : public LayerFixture {};

TEST_F(GoldenRead, EngineReadsTheGoldenLayer) {
  int a, b;
  LayerWriter w = GoldenWriter(&a, &b);
  MountOne(w.Build());
  MapCollection* c = Collect({"layer"});
  ASSERT_TRUE(c->IsReady());
  MapLayer* layer = c->GetLayer(0);
  // The 7 repeats the layer id set in GoldenWriter.
  ObjectRef ra{7, w.Place(a).node, w.Place(a).slot};
  VectorObject* o = layer->LoadObject(ra, nullptr);
  ASSERT_NE(o, nullptr);
  MapUnitPoint p = PointObject::GetMapPosition(o);
  EXPECT_DOUBLE_EQ(p.x, 0.0);
  EXPECT_DOUBLE_EQ(p.y, -45.0);
  EXPECT_EQ(o->semanticCode, 3);
  // Table 7 in the top byte over the value 0x123.
  EXPECT_EQ(o->recordId, int32_t(0x07000123));
  layer->ReleaseObject();

  ObjectRef rb{7, w.Place(b).node, w.Place(b).slot};
  o = layer->LoadObject(rb, nullptr);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->position.x, -737280);
  // An extension's id stands alone, with no table byte above it. Its flags of 3 announce the id
  // and the level range but no text.
  EXPECT_EQ(o->recordId, 2);
  EXPECT_EQ(o->label.levelPresent, 1);
  EXPECT_EQ(o->label.levelMin, 2);
  EXPECT_EQ(o->label.levelMax, 6);
  EXPECT_EQ(o->label.textPresent, 0);
}

}  // namespace
}  // namespace ostrel
