// Vector objects decoded from in-memory records: every payload form of the
// five types, the damaged forms, the framework's factory, pool and
// dispatchers, and the distance reference.
#include "mapdb/vector/vector_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "frame/base/byte_order.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/object_geometry.h"
#include "mapdb/vector/object_types.h"

namespace ostrel {
namespace {

using Bytes = std::vector<uint8_t>;

// One in-memory record (4-byte aligned) and the layer context it came from.
class Record {
 public:
  // payload: the bytes from offset 20 on.
  Record(uint8_t type, CellRect relativeBox, const Bytes& payload, uint32_t version = 1) {
    // The 20 bytes ahead of the payload hold the size at offset 0 and the four box coordinates at
    // offsets 4 to 16.
    const size_t size = 20 + payload.size();
    // Storage in 32-bit words gives the alignment; the size is rounded up to whole words, so 21
    // bytes take 6 words with zeros behind.
    words_.assign((size + 3) / 4, 0);
    uint8_t* p = Data();
    // The exact size is stored, not the rounded one. The cut-short cases rely on this, since the
    // decoder must not count the filler bytes as payload.
    StoreU16Le(p, uint16_t(size));
    StoreU32Le(p + 4, uint32_t(relativeBox.minX));
    StoreU32Le(p + 8, uint32_t(relativeBox.minY));
    StoreU32Le(p + 12, uint32_t(relativeBox.maxX));
    StoreU32Le(p + 16, uint32_t(relativeBox.maxY));
    std::memcpy(p + 20, payload.data(), payload.size());
    // The layer context is shared state that each new Record overwrites. Load a record before
    // building one of another type or version, or the load sees the wrong context.
    LayerContext& c = CurrentLayerContext();
    c = LayerContext{};
    c.scaleX = c.scaleY = 1.0;
    c.typeCode = type;
    c.version = version;
    // The record's box is relative to this cell's minimum corner, so a relative (10, 20) decodes
    // to (1010, 2020).
    c.cell = {1000, 2000, 3000, 4000};
  }
  uint8_t* Data() { return reinterpret_cast<uint8_t*>(words_.data()); }

 private:
  std::vector<uint32_t> words_;
};

Bytes Le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// In these lists braces give byte values and parentheses give a count: {0, 0} is two zero bytes,
// Bytes(6, 0) is six.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Owns one object and can load several records into it in turn; Load returns that same object,
// which lives until Loaded goes out of scope.
struct Loaded {
  explicit Loaded(uint8_t type) : object(CreateVectorObject(type)) {}
  ~Loaded() { DestroyVectorObject(object); }
  VectorObject* Load(Record& r) {
    LoadVectorObject(object, r.Data(), ObjectRef{1, 2, 3});
    return object;
  }
  VectorObject* object;
};

// One record to build and load. The check is left null in the damaged cases, where the loop tests
// the failure itself.
struct PayloadCase {
  const char* what;
  uint8_t type;
  CellRect box;  // relative to the cell origin (1000, 2000)
  Bytes payload;
  uint32_t version;
  std::function<void(const VectorObject&)> check;
};

// Copies the decoded points into a vector so that count and coordinates are compared in one step.
std::vector<LayerPoint> Points(const VectorObject& o) { return {o.points, o.points + o.pointCount}; }

const CellRect kAt0{0, 0, 0, 0};
const CellRect kBox{10, 20, 110, 220};  // absolute (1010, 2020) .. (1110, 2220)

TEST(ObjectPayloads, EveryFormDecodes) {
  // The box gives the position, and byte 1 the semantic code except in boxed points. For plain
  // points, lines and areas byte 0 is either the top byte of the identifier or, as with 250, 251
  // and 254 here, the mark of an extension whose parts follow.
  const PayloadCase cases[] = {
      {"point, short identifier", kObjectPoint, kAt0, {5, 9, 52, 18}, 1,
       [](const VectorObject& o) {
         EXPECT_EQ(o.semanticCode, 9);
         // The bytes 52 and 18 are 0x34 and 0x12, low byte first: 0x1234 = 4660. Byte 0, here 5,
         // supplies the top byte.
         EXPECT_EQ(o.recordId, int32_t(5u << 24 | 4660));
         EXPECT_EQ(o.position.x, 1000);
         EXPECT_EQ(o.position.y, 2000);
       }},
      {"point, long identifier ignores the stored top byte", kObjectPoint, kAt0, Cat({{6, 1}, Le32(0xAB123456)}), 1,
       [](const VectorObject& o) { EXPECT_EQ(o.recordId, int32_t(6u << 24 | 0x123456)); }},
      {"point, three identifier bytes use the short form", kObjectPoint, kAt0, {6, 1, 0x34, 0x12, 0x99}, 1,
       [](const VectorObject& o) { EXPECT_EQ(o.recordId, int32_t(6u << 24 | 0x1234)); }},
      {"point, no identifier", kObjectPoint, kAt0, {6, 1, 7}, 1,
       [](const VectorObject& o) { EXPECT_EQ(o.recordId, -1); }},
      {"point, payload of one byte", kObjectPoint, kAt0, {6}, 1,
       [](const VectorObject& o) {
         // A payload too short for its code is not an error: the code falls back to 255 and the
         // identifier to -1.
         EXPECT_EQ(o.semanticCode, 255);
         EXPECT_EQ(o.recordId, -1);
       }},
      {"point, extension with identifier and level range", kObjectPoint, kAt0, Cat({{250, 4}, Le32(0x01020304), {2, 6}}), 1,
       [](const VectorObject& o) {
         // An extension stores the whole 32-bit identifier, so byte 0 is not mixed into it. The
         // two level bytes come next.
         EXPECT_EQ(o.recordId, 0x01020304);
         EXPECT_EQ(o.label.levelPresent, 1);
         EXPECT_EQ(o.label.levelMin, 2);
         EXPECT_EQ(o.label.levelMax, 6);
         EXPECT_EQ(o.label.textPresent, 0);
       }},
      {"point, extension with all three parts", kObjectPoint, kAt0, Cat({{254, 4}, Le32(77), {1, 9}, {'E', 'l', 'm'}}), 1,
       [](const VectorObject& o) {
         EXPECT_EQ(o.recordId, 77);
         EXPECT_EQ(o.label.textPresent, 1);
         // The payload holds no text length: the text runs to the end of the record, without a
         // terminator, so it must be read together with textLength.
         EXPECT_EQ(std::string(o.label.text, o.label.textLength), "Elm");
       }},
      {"point, extension identifier cut short stops the extension", kObjectPoint, kAt0, {250, 4, 1, 2, 3}, 1,
       [](const VectorObject& o) {
         // Three bytes cannot hold the 32-bit identifier. Decoding of the extension stops there,
         // and the levels are not looked for in the leftover bytes.
         EXPECT_EQ(o.recordId, -1);
         EXPECT_EQ(o.label.levelPresent, 0);
       }},
      {"point, label text above 80 bytes is none", kObjectPoint, kAt0, Cat({{251, 4}, Bytes(81, 'x')}), 1,
       [](const VectorObject& o) { EXPECT_EQ(o.label.textPresent, 0); }},
      {"valued point, three identifier bytes", kObjectValuedPoint, kAt0, {40, 3, 0x11, 0x22, 0x33}, 1,
       [](const VectorObject& o) {
         EXPECT_EQ(o.valueByte, 40);
         EXPECT_EQ(o.semanticCode, 3);
         // Of three identifier bytes the first goes to the top and the other two fill the low
         // half, high byte first: 0x11002233. Four bytes are a plain little-endian number instead.
         EXPECT_EQ(o.recordId, int32_t(0x11u << 24 | 0x22u << 8 | 0x33));
       }},
      {"valued point, two identifier bytes", kObjectValuedPoint, kAt0, {40, 3, 0x11, 0x22}, 1,
       [](const VectorObject& o) { EXPECT_EQ(o.recordId, int32_t(0x11u << 24 | 0x22)); }},
      {"valued point, four identifier bytes", kObjectValuedPoint, kAt0, Cat({{40, 3}, Le32(0x0A0B0C0D)}), 1,
       [](const VectorObject& o) { EXPECT_EQ(o.recordId, 0x0A0B0C0D); }},
      {"valued point, short payload", kObjectValuedPoint, kAt0, {40, 3, 1}, 1,
       [](const VectorObject& o) {
         // With one identifier byte the whole payload is dropped, even the value 40 and the code 3
         // that are present, yet the load still succeeds.
         EXPECT_EQ(o.valueByte, 255);
         EXPECT_EQ(o.semanticCode, 255);
         EXPECT_EQ(o.recordId, -1);
       }},
      {"boxed point, five bytes", kObjectBoxedPoint, kBox, Cat({{0, 3}, Le16(0x1234), Le16(99)}), 1,
       [](const VectorObject& o) {
         // The name comes before the box value. In the longer form a further 16-bit word becomes
         // the low half of the name, so 0x1234 and 0x5678 give 0x12345678.
         EXPECT_EQ(o.alignment, 3);
         EXPECT_EQ(o.boxValue, 99);
         EXPECT_EQ(o.nameId, 0x1234);
         // The position is the box's minimum corner, not its centre, which would be 1060.
         EXPECT_EQ(o.position.x, 1010);
       }},
      {"boxed point, seven bytes", kObjectBoxedPoint, kBox, Cat({{0, 3}, Le16(0x1234), Le16(99), Le16(0x5678)}), 1,
       [](const VectorObject& o) { EXPECT_EQ(o.nameId, 0x12345678); }},
      {"boxed point, short payload", kObjectBoxedPoint, kBox, {0, 3, 1, 2}, 1,
       [](const VectorObject& o) {
         // A short boxed payload also decodes, with no name and zeros for the alignment and box
         // value.
         EXPECT_EQ(o.nameId, -1);
         EXPECT_EQ(o.alignment, 0);
         EXPECT_EQ(o.boxValue, 0);
       }},
      {"line, corner flag mode 2 with two points", kObjectLine, kBox, Cat({{1, 2}, Le16(2 | 2 << 13 | 0x8000)}), 1,
       [](const VectorObject& o) {
         // The 16-bit word holds the point count in its low 13 bits, a mode in the next two and
         // the corner flag on top. With the flag set the end points come from the box: mode 2 runs
         // from (minX, maxY) to (maxX, minY), so two points need no vertex bytes.
         EXPECT_EQ(Points(o), (std::vector<LayerPoint>{{1010, 2220}, {1110, 2020}}));
         EXPECT_EQ(o.recordId, -1);
       }},
      {"line, corner flag mode 1 with a middle point", kObjectLine, kBox,
       Cat({{1, 2}, Le16(3 | 1 << 13 | 0x8000), {uint8_t(-5), uint8_t(-7)}, Le16(300)}), 1,
       [](const VectorObject& o) {
         // Mode 1 runs from the maximum corner to the minimum corner. Just the middle point is
         // stored, as signed byte differences: 1110 - 5 = 1105 and 2220 - 7 = 2213.
         EXPECT_EQ(Points(o), (std::vector<LayerPoint>{{1110, 2220}, {1105, 2213}, {1010, 2020}}));
         EXPECT_EQ(o.recordId, int32_t(1u << 24 | 300));
       }},
      {"line, absolute first point and byte differences", kObjectLine, kBox,
       Cat({{1, 2}, Le16(3), Le32(1050), Le32(2050), {1, 2, uint8_t(-3), 4}}), 1,
       [](const VectorObject& o) {
         // Without the corner flag the mode says how the first point is stored: 0 as two absolute
         // 32-bit numbers, 1 and 2 as 16-bit and 8-bit offsets from the box minimum, 3 not at all,
         // the minimum itself being the point. Later points add signed byte differences, so 1051 -
         // 3 = 1048.
         EXPECT_EQ(Points(o), (std::vector<LayerPoint>{{1050, 2050}, {1051, 2052}, {1048, 2056}}));
       }},
      {"line, u16 first point", kObjectLine, kBox, Cat({{1, 2}, Le16(1 | 1 << 13), Le16(300), Le16(1)}), 1,
       [](const VectorObject& o) { EXPECT_EQ(Points(o), (std::vector<LayerPoint>{{1310, 2021}})); }},
      {"line, u8 first point", kObjectLine, kBox, Cat({{1, 2}, Le16(1 | 2 << 13), {7, 8}}), 1,
       [](const VectorObject& o) { EXPECT_EQ(Points(o), (std::vector<LayerPoint>{{1017, 2028}})); }},
      {"line, 16-bit differences after two zero bytes", kObjectLine, kBox,
       Cat({{1, 2}, Le16(2 | 3 << 13), {0, 0}, Le16(uint16_t(-300)), Le16(500)}), 1,
       [](const VectorObject& o) { EXPECT_EQ(Points(o), (std::vector<LayerPoint>{{1010, 2020}, {710, 2520}})); }},
      {"line, absolute points after six zero bytes", kObjectLine, kBox,
       Cat({{1, 2}, Le16(2 | 3 << 13), Bytes(6, 0), Le32(uint32_t(-5)), Le32(77)}), 1,
       [](const VectorObject& o) { EXPECT_EQ(Points(o), (std::vector<LayerPoint>{{1010, 2020}, {-5, 77}})); }},
      {"line, version 0 takes zero bytes as differences", kObjectLine, kBox,
       Cat({{1, 2}, Le16(3 | 3 << 13), {0, 0, 0, 0}}), 0,
       [](const VectorObject& o) { EXPECT_EQ(Points(o), (std::vector<LayerPoint>{{1010, 2020}, {1010, 2020}, {1010, 2020}})); }},
      {"line, a single-point box takes zero bytes as differences", kObjectLine, kAt0,
       Cat({{1, 2}, Le16(2 | 3 << 13), {0, 0}}), 1,
       [](const VectorObject& o) { EXPECT_EQ(Points(o), (std::vector<LayerPoint>{{1000, 2000}, {1000, 2000}})); }},
      {"line, extension tail", kObjectLine, kBox, Cat({{251, 2}, Le16(1 | 3 << 13), {'N', 'o'}}), 1,
       [](const VectorObject& o) {
         // One point in mode 3 takes no vertex bytes, so the extension starts right after the
         // count word.
         EXPECT_EQ(o.recordId, -1);
         EXPECT_EQ(std::string(o.label.text, o.label.textLength), "No");
       }},
      {"area, one ring of four vertices", kObjectArea, kBox,
       Cat({{1, 2}, Le16(4), Le16(1 | 3 << 14), {100, 0, 0, 100, uint8_t(-100), 0}, {1}, {0}, Le16(55)}), 1,
       [](const VectorObject& o) {
         // The stored count of 4 leaves out the closing vertex. With a single ring outlineCount
         // stays 4, although outline[4] holds that closing copy and ringStarts[1] is 5.
         EXPECT_EQ(o.outlineCount, 4);
         EXPECT_EQ(o.ringCount, 1);
         EXPECT_EQ(o.ringStarts[0], 0);
         EXPECT_EQ(o.ringStarts[1], 5);
         EXPECT_TRUE(o.outline[4] == o.outline[0]);
         // The differences add up from the box minimum: (1010, 2020), (1110, 2020), (1110, 2120),
         // (1010, 2120).
         EXPECT_TRUE((o.outline[2] == LayerPoint{1110, 2120}));
         // A flag byte of 1 marks every edge and no flags are stored; a 0, as in the next case, is
         // followed by one flag per stored vertex.
         for (int i = 0; i < 4; ++i) EXPECT_EQ(o.edgeFlags[i], 1);
         EXPECT_EQ(o.recordId, int32_t(1u << 24 | 55));  // after the padding byte
       }},
      {"area, three rings with stored edge flags", kObjectArea, kBox,
       Cat({{1, 2},
            Le16(9),
            Le16(3 | 3 << 14),
            Le16(4 | 2 << 14),
            Le16(8 | 0u << 14),
            {10, 0, 0, 10},                 // ring 0: (1010,2020) (1020,2020) (1020,2030)
            {20, 20, 5, 0, 0, 5},           // ring 1: mode 2 (1030,2040) (1035,2040) (1035,2045)
            Le32(1100), Le32(2200), {1, 1, 1, 1},  // ring 2: mode 0 (1100,2200) (1101,2201) (1102,2202)
            {0},
            {1, 0, 1, 1, 1, 0, 0, 1, 1}}),
       1,
       [](const VectorObject& o) {
         EXPECT_EQ(o.ringCount, 3);
         // Nine stored vertices gain three closing copies and one return point, 13 in all. The
         // return point leads from ring 2 back through the start of ring 1.
         EXPECT_EQ(o.outlineCount, 9 + 2 * 3 - 2);
         // Ring starts in the record already count the closing copies: ring 1 begins at 3 + 1 = 4
         // and ring 2 at 8. The final entry, 12, is the end of the last ring.
         EXPECT_EQ(o.ringStarts[1], 4);
         EXPECT_EQ(o.ringStarts[2], 8);
         EXPECT_EQ(o.ringStarts[3], 12);
         EXPECT_TRUE((o.outline[4] == LayerPoint{1030, 2040}));
         EXPECT_TRUE(o.outline[7] == o.outline[4]);
         EXPECT_TRUE((o.outline[8] == LayerPoint{1100, 2200}));
         EXPECT_TRUE(o.outline[11] == o.outline[8]);
         EXPECT_TRUE(o.outline[12] == o.outline[4]);  // back through ring 1
         EXPECT_EQ(o.edgeFlags[1], 0);
         // Flags are stored for 9 vertices without the closing copies, so their positions shift by
         // one per earlier ring: outline index 5 takes stored flag 4, and index 10 takes stored
         // flag 8.
         EXPECT_EQ(o.edgeFlags[5], 1);
         EXPECT_EQ(o.edgeFlags[8], 0);
         EXPECT_EQ(o.edgeFlags[10], 1);
         EXPECT_EQ(o.recordId, -1);
       }},
  };
  for (const PayloadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Record r(c.type, c.box, c.payload, c.version);
    Loaded l(c.type);
    VectorObject* o = l.Load(r);
    ASSERT_EQ(o->error, 0);
    ASSERT_EQ(o->state, kObjectDecoded);
    c.check(*o);
  }
}

// Damaged payloads set the error flag: no read leaves the record.
TEST(ObjectPayloads, DamagedPayloadsFail) {
  // Most cases lack a few bytes of what their counts demand: four points in mode 3 need 3 * 2 = 6
  // difference bytes and get 5. Others have impossible counts: a second ring starting at 1 leaves
  // the first ring just its closing copy, and 65535 vertices in two rings make 65535 + 2 * 2 - 2 =
  // 65537 outline points, too many for 16 bits.
  const PayloadCase cases[] = {
      {"line of three payload bytes", kObjectLine, kBox, {1, 2, 1}, 1, nullptr},
      {"line of no points", kObjectLine, kBox, Cat({{1, 2}, Le16(0)}), 1, nullptr},
      {"corner line of one point", kObjectLine, kBox, Cat({{1, 2}, Le16(1 | 0x8000)}), 1, nullptr},
      {"line first point cut short", kObjectLine, kBox, Cat({{1, 2}, Le16(1), {1, 2, 3}}), 1, nullptr},
      {"line vertex data cut short", kObjectLine, kBox, Cat({{1, 2}, Le16(4 | 3 << 13), {1, 1, 1, 1, 1}}), 1, nullptr},
      {"line 16-bit data cut short", kObjectLine, kBox, Cat({{1, 2}, Le16(2 | 3 << 13), {0, 0, 1, 0, 1}}), 1, nullptr},
      {"area of no rings", kObjectArea, kBox, Cat({{1, 2}, Le16(4), Le16(0), {1}}), 1, nullptr},
      {"area header cut short", kObjectArea, kBox, {1, 2, 4, 0, 1}, 1, nullptr},
      {"area ring starts missing", kObjectArea, kBox, Cat({{1, 2}, Le16(6), Le16(3)}), 1, nullptr},
      {"area ring of no vertices", kObjectArea, kBox,
       Cat({{1, 2}, Le16(4), Le16(2 | 3 << 14), Le16(1 | 3 << 14), {1, 1, 1, 1, 1, 1}, {1}}), 1, nullptr},
      {"area ring starts going back", kObjectArea, kBox,
       Cat({{1, 2}, Le16(6), Le16(3 | 3 << 14), Le16(5 | 3 << 14), Le16(3 | 3 << 14), Bytes(12, 1), {1}}), 1, nullptr},
      {"area last start beyond A + R", kObjectArea, kBox,
       Cat({{1, 2}, Le16(4), Le16(2 | 3 << 14), Le16(6 | 3 << 14), Bytes(8, 1), {1}}), 1, nullptr},
      {"area vertices cut short", kObjectArea, kBox, Cat({{1, 2}, Le16(4), Le16(1 | 3 << 14), {1, 1, 1}}), 1, nullptr},
      {"area edge flag byte missing", kObjectArea, kBox, Cat({{1, 2}, Le16(2), Le16(1 | 3 << 14), {1, 1}}), 1, nullptr},
      {"area edge flags cut short", kObjectArea, kBox,
       Cat({{1, 2}, Le16(3), Le16(1 | 3 << 14), {1, 1, 1, 1}, {0}, {1, 1}}), 1, nullptr},
      {"area outline count beyond 16 bits", kObjectArea, kBox, Cat({{1, 2}, Le16(65535), Le16(2 | 3 << 14), Le16(3)}),
       1, nullptr},
  };
  for (const PayloadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Record r(c.type, c.box, c.payload, c.version);
    Loaded l(c.type);
    VectorObject* o = l.Load(r);
    EXPECT_EQ(o->error, 1);
    EXPECT_NE(o->state, kObjectDecoded);
    // The window covers all the coordinates used here, so a miss can come only from the object not
    // being decoded.
    EXPECT_FALSE(o->WindowTest({-1e9, 1e9, -1e9, 1e9}, nullptr));
  }
}

// An object that failed once loads the next good record.
TEST(ObjectFramework, AFailedLoadDoesNotFailTheNext) {
  Loaded l(kObjectLine);
  Record bad(kObjectLine, kBox, {1, 2, 1}, 1);
  EXPECT_EQ(l.Load(bad)->error, 1);
  Record good(kObjectLine, kBox, Cat({{1, 2}, Le16(2 | 2 << 13 | 0x8000)}), 1);
  VectorObject* o = l.Load(good);
  EXPECT_EQ(o->error, 0);
  EXPECT_EQ(o->state, kObjectDecoded);
}

TEST(ObjectFramework, FactoryTypesAndDispatch) {
  // Codes without an object class give null rather than a default object.
  EXPECT_EQ(CreateVectorObject(14), nullptr);
  EXPECT_EQ(CreateVectorObject(0), nullptr);
  Loaded valued(kObjectValuedPoint);
  EXPECT_EQ(valued.object->typeCode, kObjectValuedPoint);
  Record r(kObjectValuedPoint, kAt0, {40, 3, 0x11, 0x22});
  valued.Load(r);
  EXPECT_EQ(valued.object->valueByte, 40);  // its own decode, not the point's

  // Attached but not decoded: the window test misses, the point test holds.
  Loaded line(kObjectLine);
  Record cut(kObjectLine, kBox, {1, 2, 1});
  line.Load(cut);
  // The header and type were accepted and just the payload failed, so the object stays attached
  // without becoming decoded.
  EXPECT_EQ(line.object->state, kObjectAttached);
  EXPECT_FALSE(line.object->WindowTest({0, 1e9, 0, 1e9}, nullptr));
  EXPECT_TRUE(line.object->ContainsPoint({0, 0}));
  // Starts at 0, a valid index, so the check shows that a failed search writes kNoPointIndex.
  uint16_t index = 0;
  EXPECT_FALSE(line.object->FindNearestPoint({0, 0}, 0, nullptr, &index));
  EXPECT_EQ(index, kNoPointIndex);

  // A type context that differs fails the attach.
  Record other(kObjectPoint, kAt0, {1, 2});
  // Building the record set the context's type to point, which this line object refuses. The
  // earlier attachment is dropped too, leaving the object empty.
  line.Load(other);
  EXPECT_EQ(line.object->error, 1);
  EXPECT_EQ(line.object->state, kObjectEmpty);

  uint16_t has = 9;
  Loaded boxed(kObjectBoxedPoint);
  // The object has had no record loaded; asking for its identifier is still allowed and gives -1
  // with the presence flag cleared.
  EXPECT_EQ(boxed.object->GetRecordId(&has), -1);
  EXPECT_EQ(has, 0);
}

TEST(ObjectFramework, NearestPointOfPointsAndBoxes) {
  Loaded point(kObjectPoint);
  Record r(kObjectPoint, {5, 6, 5, 6}, {1, 2});
  point.Load(r);
  MapUnitPoint out{};
  uint16_t index = 9;
  ASSERT_TRUE(point.object->FindNearestPoint({0, 0}, 0, &out, &index));
  EXPECT_DOUBLE_EQ(out.x, 1005);
  EXPECT_DOUBLE_EQ(out.y, 2006);
  EXPECT_EQ(index, 0);

  // Centre halves truncate toward zero: (-1003 + 1000) / 2 = -1.
  Loaded box(kObjectBoxedPoint);
  // The absolute box is (-1003, 2001) to (1000, 2004). Rounding down would give -2 for x; the y
  // centre is 4005 / 2 = 2002.
  Record b(kObjectBoxedPoint, {-2003, 1, 0, 4}, Cat({{0, 1}, Le16(1), Le16(1)}));
  box.Load(b);
  ASSERT_TRUE(box.object->FindNearestPoint({0, 0}, 0, &out, &index));
  EXPECT_DOUBLE_EQ(out.x, -1);
  EXPECT_DOUBLE_EQ(out.y, 2002);
  // The box's own corner counts as contained; half a unit further right does not.
  EXPECT_TRUE(box.object->ContainsPoint({1000, 2004}));
  EXPECT_FALSE(box.object->ContainsPoint({1000.5, 2004}));
}

// The squared distance to a segment is the same number on every machine:
// the exact cross product and length rounded once each to double, then
// squared and divided in double (Python's floats give the same). A long
// double (80 bits on x86-64, 128 on arm64) gave other last bits, and so
// another nearest segment in a near tie.
TEST(ObjectGeometry, SegmentDistanceIsTheSameDoubleOnEveryMachine) {
  const struct {
    LayerPoint p, a, b;
    double squared;
  } cases[] = {
      {{123456789, -987654321}, {-2000000000, -1999999999}, {2000000000, 1999999997}, 0x1.12210f635caf3p+59},
      {{1000000007, 3}, {-1073741823, 5}, {1073741827, -7}, 0x1.6fb6ca6e247a3p+6},
      {{7, 9}, {0, 0}, {0, 0}, 130.0},                  // a point, not a segment
      {{2000000000, 0}, {-5, 0}, {1000000000, 0}, 1e18},  // past b's end
  };
  for (const auto& c : cases) {
    // EXPECT_EQ asks for the identical double; EXPECT_DOUBLE_EQ would accept a few last-bit
    // differences and hide what this test is about.
    EXPECT_EQ(SegmentDistanceSquared(c.p, c.a, c.b, 4096), c.squared) << c.p.x << " " << c.p.y;
  }
}

TEST(ObjectFramework, PointOnTheWindowBorderIsAHitButNotInside) {
  Loaded point(kObjectPoint);
  Record r(kObjectPoint, kAt0, {1, 2});
  point.Load(r);
  uint16_t inside = 9;
  // The window lists minX, maxX, minY, maxY, and the point (1000, 2000) lies on its left and upper
  // limits. Being inside needs room on all sides, which the next window gives with 999 and 2001.
  EXPECT_TRUE(point.object->WindowTest({1000, 1100, 1900, 2000}, &inside));
  EXPECT_EQ(inside, 0);
  EXPECT_TRUE(point.object->WindowTest({999, 1100, 1900, 2001}, &inside));
  EXPECT_EQ(inside, 1);
  EXPECT_FALSE(point.object->WindowTest({1000.5, 1100, 1900, 2001}, &inside));
}

TEST(ObjectFramework, PoolHandsOutOneObjectPerType) {
  ObjectPool* pool = CreateObjectPool();
  VectorObject* a = pool->Acquire(kObjectPoint);
  ASSERT_NE(a, nullptr);
  // The object is still out, so a second request for the type gets null, not another object. After
  // the release the same object is handed out again.
  EXPECT_EQ(pool->Acquire(kObjectPoint), nullptr);
  EXPECT_EQ(pool->Acquire(17), nullptr);
  EXPECT_EQ(pool->Acquire(14), nullptr);
  EXPECT_TRUE(pool->Release(a, kObjectPoint));
  EXPECT_EQ(pool->Acquire(kObjectPoint), a);
  VectorObject* own = CreateVectorObject(kObjectPoint);
  // The pool refuses an object it did not hand out, so this one remains the caller's to destroy.
  EXPECT_FALSE(pool->Release(own, kObjectPoint));
  DestroyVectorObject(own);
  DestroyObjectPool(pool);
}

TEST(DistanceReferenceTest, FactorsFollowTheLatitudeAndTheScales) {
  // The scales live in the shared layer context and enter q, so they are set before the reference
  // is computed.
  CurrentLayerContext().scaleX = 2.0;
  CurrentLayerContext().scaleY = 1.0;
  SetDistanceReference({10.0, -60.4});
  // A reference to the shared result: the second SetDistanceReference below shows through r
  // without fetching it again.
  const DistanceReference& r = GetDistanceReference();
  EXPECT_EQ(r.latitude, 60);
  // k is the squared cosine of 60 degrees and leaves out the scales; q includes them.
  EXPECT_DOUBLE_EQ(r.k, 0.25);
  EXPECT_EQ(r.q, 4096);                 // cos 60 x 2 x 4096
  SetDistanceReference({10.0, 250.0});  // 250 -> 70 -> 110 mirrored to 70
  EXPECT_EQ(r.latitude, 70);
  EXPECT_NEAR(r.k, 0.1169777784, 1e-12);
  // The sign is dropped and 90.5 rounds to 91 before mirroring: 180 - 91 = 89.
  EXPECT_EQ(LatitudeIndex(-90.5), 89);  // 91 mirrored
  EXPECT_EQ(LatitudeIndex(1e300), LatitudeIndex(1e300));
  EXPECT_EQ(LatitudeIndex(std::nan("")), 0);
  // The zero must be exact: a cosine computed from a rounded pi / 2 would leave a tiny remainder
  // and fail.
  EXPECT_DOUBLE_EQ(CosDegrees(90), 0.0);
  EXPECT_DOUBLE_EQ(CosSquaredDegrees(0), 1.0);
}

TEST(MeasurePolylineTest, PlacesPointsEvenlyAlongTheLine) {
  const MapUnitPoint two[] = {{0, 0}, {0, 10}};
  MapUnitPoint out[5];
  EXPECT_DOUBLE_EQ(MeasurePolyline(two, 2, out, 3), 10.0);
  EXPECT_DOUBLE_EQ(out[0].y, 0);
  EXPECT_DOUBLE_EQ(out[1].y, 5);
  EXPECT_DOUBLE_EQ(out[2].y, 10);
  // Three segments of length 1, 2 and 1 (x shrinks by cos 60 at y = -60).
  const MapUnitPoint bent[] = {{0, -60}, {2, -60}, {2, -58}, {2, -57}};
  // Five points over a length of 4 lie 1 apart. The first segment measures 2 * 0.5 = 1, so out[1]
  // falls on the corner (2, -60), and the next two lie on the vertical segment, which is not
  // shrunk.
  EXPECT_DOUBLE_EQ(MeasurePolyline(bent, 4, out, 5), 4.0);
  EXPECT_NEAR(out[1].x, 2.0, 1e-12);
  EXPECT_NEAR(out[1].y, -60.0, 1e-12);
  EXPECT_NEAR(out[2].y, -59.0, 1e-12);
  EXPECT_NEAR(out[3].y, -58.0, 1e-12);
  EXPECT_DOUBLE_EQ(out[4].y, -57);
  // A line of fewer than two points, fewer than two output points or a null line gives -1, which
  // cannot be mistaken for a length.
  EXPECT_DOUBLE_EQ(MeasurePolyline(bent, 1, out, 5), -1.0);
  EXPECT_DOUBLE_EQ(MeasurePolyline(bent, 4, out, 1), -1.0);
  EXPECT_DOUBLE_EQ(MeasurePolyline(nullptr, 4, out, 3), -1.0);
  const uint8_t le[] = {0, 1, 2, 3, 4};
  // Reads bytes 1 to 4 with the lowest first, starting at an odd offset into the array.
  EXPECT_EQ(ReadLe32(le + 1), 0x04030201u);
}

}  // namespace
}  // namespace ostrel
