// Truncated and bit-flipped layer data files, locator files and in-memory
// records fed to every reader of the layer format (run under
// AddressSanitizer and UndefinedBehaviorSanitizer): each call must end with
// an answer, never a crash or a read outside a buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "frame/base/byte_order.h"
#include "mapdb/vector/object_types.h"
#include "mapdb/vector/record_block.h"
#include "tests/mapdb/vector/layer_exercise.h"
#include "tests/mapdb/vector/layer_fixture.h"

namespace ostrel::layer_fuzz_test {
namespace {

using mapwrite::IdTail;
using mapwrite::IntPoint;
using mapwrite::LayerFiles;
using mapwrite::LayerHeaderSpec;
using mapwrite::LayerWriter;

// Every layer shares this extent, 4096 / 256 = 16 map units to each side of zero, and differs in
// type and id.
LayerHeaderSpec Header(uint8_t type, uint16_t id) {
  LayerHeaderSpec h;
  h.typeCode = type;
  h.layerId = id;
  h.scaleX = h.scaleY = 1.0 / 256;
  h.extent = {-4096, -4096, 4096, 4096};
  h.depth = 3;
  return h;
}

// One layer of each type with every payload form the writer makes.
std::vector<std::pair<std::string, LayerFiles>> Layers() {
  std::vector<std::pair<std::string, LayerFiles>> out;
  LayerWriter points(Header(kObjectPoint, 1));
  points.AddPoint({-4000, -4000}, 3, 1, IdTail::Short(3, 77));
  points.AddPoint({100, 200}, 3, 1, IdTail::Long(3, 0x123456));
  points.AddPoint({101, 201}, 0, 2, IdTail::Extension(7, 9, 1, 5, "Main St"));
  points.AddPoint({3000, -20}, 0, 2, IdTail::Extension(2, 0, 3, 4));
  // Slot 1 of the node that takes the point (100,200) is marked free, so the readers also meet a
  // block with a gap in it.
  points.SetFreeSlots(points.NodeFor({100, 200, 100, 200}), {1});
  out.push_back({"pts", points.Build()});

  LayerWriter lines(Header(kObjectLine, 2));
  // Each round varies several forms at once: widths 0, 2, 4 and 0, with extension tails in rounds
  // 0 and 2 and short ones in 1 and 3. The last round passes -1 in place of a mode number.
  for (int mode = 0; mode < 4; ++mode) {
    mapwrite::LineSpec l;
    l.points = {{-500 + 10 * mode, 30}, {-400, 90}, {-300, 20}, {200, 900}};
    l.mode = mode == 3 ? -1 : mode;
    l.width = mode == 1 ? 2 : mode == 2 ? 4 : 0;
    l.tail = mode % 2 ? IdTail::Short(4, uint16_t(mode)) : IdTail::Extension(4, 0, 0, 0, "Road");
    lines.AddLine(l);
    mapwrite::LineSpec corner;
    corner.points = {{1000, 1000}, {1100, 1300 + 10 * mode}, {1500, 1500}};
    corner.corner = true;
    lines.AddLine(corner);
  }
  out.push_back({"lns", lines.Build()});

  LayerWriter areas(Header(kObjectArea, 3));
  mapwrite::AreaSpec a;
  // A square from -2000 to 2000 with two triangles inside it; the three rings differ in their
  // settings, so one record mixes several ring forms.
  a.rings.push_back({{{-2000, -2000}, {2000, -2000}, {2000, 2000}, {-2000, 2000}}, -1, 0, {}});
  a.rings.push_back({{{-100, -100}, {100, -100}, {0, 100}}, 1, 0, {}});
  a.rings.push_back({{{500, 500}, {900, 500}, {700, 900}}, 0, 2, {}});
  a.storeEdgeFlags = true;
  a.tail = IdTail::Short(5, 1);
  areas.AddArea(a);
  mapwrite::AreaSpec b;
  b.rings.push_back({{{3000, 3000}, {3500, 3100}, {3200, 3600}}, 0, 4, {}});
  b.tail = IdTail::Extension(1, 44);
  areas.AddArea(b);
  out.push_back({"ars", areas.Build()});

  LayerWriter boxes(Header(kObjectBoxedPoint, 4));
  boxes.AddBoxedPoint({10, 10, 300, 80}, 1, 2, 3, 4);
  boxes.AddBoxedPoint({-3000, 10, -2900, 20}, 1, 2, 3, std::nullopt);
  out.push_back({"box", boxes.Build()});

  LayerHeaderSpec valuedHeader = Header(kObjectValuedPoint, 5);
  // This layer alone uses layout B, which is refused while the layout flag is 0. The tests
  // therefore set the flag before they run the layers.
  valuedHeader.layoutB = true;
  LayerWriter valued(valuedHeader);
  // One value stored in each of the four sizes, including none; the size also spaces the points,
  // at x 0, 200, 300 and 400.
  for (int bytes : {0, 2, 3, 4}) valued.AddValuedPoint({bytes * 100, 50}, 9, 8, bytes, 0x01020304);
  out.push_back({"val", valued.Build()});
  return out;
}

class LayerFuzz : public LayerFixture {
 protected:
  // Builds the container without Mount because ExerciseLayers makes and destroys its own streams.
  // Returns the number of objects seen, or 0 if the container cannot be attached.
  int Run(const std::vector<std::pair<std::string, LayerFiles>>& layers) {
    mapwrite::ContainerWriter c;
    std::vector<std::string> names;
    for (const auto& [name, files] : layers) {
      c.Add(name + ".lay", files.lay);
      c.Add(name + ".clt", files.clt);
      names.push_back(name);
    }
    CloseMapContainers();
    if (!AttachBytes(0, c.Bytes())) return 0;
    return testing::ExerciseLayers(names);
  }
};

TEST_F(LayerFuzz, GoodLayersAreReadWhole) {
  SetMapLayoutFlag(1);
  // The layers hold 20 objects, and an object counts again for each mode and window that returns
  // it. This proves that the undamaged input reaches the readers, without which the damage tests
  // would show little.
  EXPECT_GT(Run(Layers()), 40);
}

TEST_F(LayerFuzz, TruncatedFilesNeverCrash) {
  SetMapLayoutFlag(1);
  const auto good = Layers();
  // One file is cut at a time and the rest stay good, so the collection has to work with a damaged
  // layer among sound ones.
  for (size_t victim = 0; victim < good.size(); ++victim) {
    for (int which = 0; which < 2; ++which) {
      const std::string& bytes = which ? good[victim].second.clt : good[victim].second.lay;
      // The leading 1 keeps the step above zero for files shorter than 23 bytes. A file of 230
      // bytes is cut at 0, 11, 22 and so on up to 220; the first cut leaves it empty.
      for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 23) {
        auto layers = good;
        (which ? layers[victim].second.clt : layers[victim].second.lay).resize(cut);
        Run(layers);
      }
    }
  }
}

TEST_F(LayerFuzz, FlippedBitsNeverCrash) {
  SetMapLayoutFlag(1);
  const auto good = Layers();
  // The fixed seed makes each run damage the same bytes, so a failing round can be repeated.
  std::mt19937 random(2024);
  for (int round = 0; round < 400; ++round) {
    auto layers = good;
    auto& files = layers[random() % layers.size()].second;
    std::string& bytes = random() % 4 == 0 ? files.clt : files.lay;
    // An empty file has no byte to flip, and the remainder by span below would divide by zero.
    if (bytes.empty()) continue;
    // Half the rounds hit the header, where the counts and sizes live.
    const size_t span = round % 2 && bytes.size() > 88 ? 88 : bytes.size();
    // One to six flips; two of them can hit the same bit and cancel out.
    const int flips = 1 + int(random() % 6);
    for (int f = 0; f < flips; ++f) bytes[random() % span] ^= char(1 << (random() % 8));
    Run(layers);
  }
}

// Records as the block decoder leaves them, their payloads flipped and cut,
// decoded by each type.
TEST(RecordFuzz, DamagedPayloadsNeverCrash) {
  std::mt19937 random(5);
  const uint8_t types[] = {kObjectPoint, kObjectArea, kObjectLine, kObjectBoxedPoint, kObjectValuedPoint};
  for (int round = 0; round < 3000; ++round) {
    const uint8_t type = types[random() % 5];
    const size_t payload = random() % 64;
    // Words instead of bytes give the record the four-byte alignment that decoded records have. A
    // payload of 5 needs 25 bytes and gets 8 words, or 32.
    std::vector<uint32_t> words((20 + payload + 3) / 4 + 1);
    uint8_t* r = reinterpret_cast<uint8_t*>(words.data());
    // The size matches the bytes written, so the damage lies in the box and payload. Bytes 2 and 3
    // stay zero, as the loop starts at 4.
    StoreU16Le(r, uint16_t(20 + payload));
    for (size_t i = 4; i < 20 + payload; ++i) r[i] = uint8_t(random() % 4 == 0 ? 0 : random());
    // Byte 25 is the last one set here, so the payload needs at least 6 bytes after the 20 of the
    // head.
    if (round % 3 == 0 && payload >= 6) {  // plausible heads: small counts
      r[22] = uint8_t(random() % 8);
      r[23] = uint8_t(random() % 2 ? 0 : 0x80 | (random() % 0x60));
      r[24] = uint8_t(1 + random() % 3);
      r[25] = uint8_t(random() % 0xC0 ? 0 : 0xC0);
    }
    LayerContext& c = CurrentLayerContext();
    // There is no layer file behind these records, so the context is filled by hand before
    // loading. Clearing it first keeps values of the previous round out.
    c = LayerContext{};
    // The added 1 avoids a division by zero; the scales run from 1/4096 to 1.
    c.scaleX = 1.0 / double(1 + random() % 4096);
    c.scaleY = 1.0 / double(1 + random() % 4096);
    c.typeCode = type;
    c.version = random() % 2;
    // The corners are not put in order, so the cell can have a minimum above its maximum.
    c.cell = {int32_t(random()), int32_t(random()), int32_t(random()), int32_t(random())};
    VectorObject* o = CreateVectorObject(type);
    LoadVectorObject(o, r, {1, 1, 1});
    // The result of the load is not checked: an object whose record was refused must still answer
    // every call.
    testing::TouchObject(o, {-1e6, 1e6, -1e6, 1e6});
    DestroyVectorObject(o);
  }
}

}  // namespace
}  // namespace ostrel::layer_fuzz_test
