/*
 * Codes map objects as compact records, sorts them into the nodes of a multi-level grid index and
 * lays out the layer file with its block table. The Add methods code a payload when called, using
 * header_.version to decide on vertex escapes, and Add stores it beside the object's box.
 * Placement waits for Lay, which asks ByNode for the order, writes each record relative to its
 * cell and fills the header in last. Build returns the bytes, PlaceObjects runs the same layout
 * only for positions and sizes, and Write checks the header fields before it builds. Broken limits
 * are thrown through Fail.
 */
#include "desktop/mapwrite/layer_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/map_limits.h"

namespace ostrel::mapwrite {
namespace {

using mapwrite::kAreaRingStartMax;
using mapwrite::kAreaRingsMax;
using mapwrite::kAreaVerticesMax;
using mapwrite::kBlockSlotsMax;
using mapwrite::kLinePointsMax;
using mapwrite::kRecordPayloadMax;

// Throws and so does not return: the code after a failed test relies on the tested condition, such
// as the narrowing casts in PutFirstPoint.
void Fail(const std::string& why) { throw mapwrite::WriteRefusal("LayerWriter: " + why); }
std::string Count(size_t n) { return std::to_string(n); }

void PutI32(std::string& out, int32_t v) { PutU32(out, uint32_t(v)); }
void PutF32(std::string& out, float v) { PutU32(out, std::bit_cast<uint32_t>(v)); }

// Index geometry, as the format lays it out.
uint64_t Pow4(int k) { return uint64_t(1) << (2 * k); }
uint64_t Side(int k) { return uint64_t(1) << k; }

uint64_t FirstPrimary(int k) {
  // Node 1 is the whole extent. Level j then has 4^j primary cells followed by (2^j + 1)^2 shifted
  // ones, so level 1 starts at 2 with its shifted cells at 6, and level 2 starts at 2 + 4 + 9 =
  // 15.
  uint64_t p = 2;
  for (int j = 1; j < k; ++j) p += Pow4(j) + (Side(j) + 1) * (Side(j) + 1);
  return p;
}
uint64_t FirstShifted(int k) { return FirstPrimary(k) + Pow4(k); }

bool FitsI8(int64_t v) { return v >= -128 && v <= 127; }
bool FitsI16(int64_t v) { return v >= -32768 && v <= 32767; }

IntBox BoxOf(const IntPoint* points, size_t n) {
  // Reads the first point before the loop, so n must be at least 1; the callers check their counts
  // beforehand.
  IntBox b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (size_t i = 0; i < n; ++i) {
    const IntPoint& p = points[i];
    b.minX = std::min(b.minX, p.x);
    b.minY = std::min(b.minY, p.y);
    b.maxX = std::max(b.maxX, p.x);
    b.maxY = std::max(b.maxY, p.y);
  }
  return b;
}

bool SinglePoint(const IntBox& b) { return b.minX == b.maxX && b.minY == b.maxY; }

// A first point in the mode asked for (or the smallest that fits), put
// at the end of out.
void PutFirstPoint(std::string& out, const IntPoint& p, const IntBox& box, int mode, int* usedMode) {
  // Widened to 64 bits because the difference of two 32-bit coordinates can overflow 32 bits.
  const int64_t rx = int64_t(p.x) - box.minX, ry = int64_t(p.y) - box.minY;
  // A negative mode asks for the smallest form. An offset of (300, 10) from the box minimum gives
  // mode 1, and (0, 0) gives mode 3, which stores nothing.
  if (mode < 0) mode = (rx == 0 && ry == 0) ? 3 : (rx <= 255 && ry <= 255) ? 2 : (rx <= 65535 && ry <= 65535) ? 1 : 0;
  switch (mode) {
    case 0:
      // Mode 0 stores the point itself, not its offset from the box minimum as modes 1 and 2 do.
      PutI32(out, p.x);
      PutI32(out, p.y);
      break;
    case 1:
      if (rx < 0 || ry < 0 || rx > 65535 || ry > 65535) Fail("first point does not fit mode 1");
      PutU16(out, uint16_t(rx));
      PutU16(out, uint16_t(ry));
      break;
    case 2:
      if (rx < 0 || ry < 0 || rx > 255 || ry > 255) Fail("first point does not fit mode 2");
      out.push_back(char(rx));
      out.push_back(char(ry));
      break;
    case 3:
      if (rx != 0 || ry != 0) Fail("first point is not the box minimum (mode 3)");
      break;
    default:
      Fail("bad first-point mode");
  }
  *usedMode = mode;
}

// The points from `first` to `last` after `from` as vertex data,
// differences in signed bytes, or after an escape signed 16-bit
// differences or absolute 32-bit points; put at the end of out.
void PutVertexData(std::string& out, IntPoint from, const IntPoint* first, const IntPoint* last, int width,
                   bool escapesAllowed) {
  // A line of one point has nothing after its first point and gets no vertex data, not even an
  // escape.
  if (first == last) return;
  bool all8 = true, all16 = true;
  IntPoint prev = from;
  for (const IntPoint* p = first; p != last; ++p) {
    const int64_t dx = int64_t(p->x) - prev.x, dy = int64_t(p->y) - prev.y;
    all8 = all8 && FitsI8(dx) && FitsI8(dy);
    all16 = all16 && FitsI16(dx) && FitsI16(dy);
    prev = *p;
  }
  // An escape is written as leading zero bytes: 2 for 16-bit differences, 6 for absolute points. A
  // real first difference of (0, 0) would look just like one, so it cannot be stored as
  // differences where escapes are allowed.
  const bool firstZero = first->x == from.x && first->y == from.y;
  // Without escapes only signed bytes remain, and a leading (0, 0) is accepted because it cannot
  // be taken for an escape.
  if (!escapesAllowed) {
    if (width > 1) Fail("vertex escapes need version 1 and a box larger than a point");
    if (!all8) Fail("differences do not fit signed bytes");
    width = 1;
  } else if (width == 0) {
    // Width 0 picks the smallest form. A largest difference of 100 gives 1, of 300 gives 2 and of
    // 40000 gives 4; a first point repeated at the start also gives 4, since absolute points have
    // no such clash.
    width = all8 && !firstZero ? 1 : all16 && !firstZero ? 2 : 4;
  } else if ((width == 1 || width == 2) && firstZero) {
    Fail("version-1 vertex data may not start with the difference (0, 0)");
  }
  if (width == 1 && !all8) Fail("differences do not fit signed bytes");
  if (width == 2 && !all16) Fail("differences do not fit 16 bits");
  if (width != 1 && width != 2 && width != 4) Fail("bad vertex width");
  const size_t count = size_t(last - first);
  // The exact size for each width: three points take 6, 14 or 30 bytes.
  out.reserve(out.size() + (width == 1 ? 2 * count : width == 2 ? 2 + 4 * count : 6 + 8 * count));
  if (width == 4) {
    out.append(6, '\0');
    for (const IntPoint* p = first; p != last; ++p) {
      PutI32(out, p->x);
      PutI32(out, p->y);
    }
    return;
  }
  if (width == 2) out.append(2, '\0');
  // The measuring loop above left prev at the last point, so the differences must start from the
  // given point again.
  prev = from;
  for (const IntPoint* p = first; p != last; ++p) {
    const int64_t dx = int64_t(p->x) - prev.x, dy = int64_t(p->y) - prev.y;
    if (width == 1) {
      const char bytes[2] = {char(int8_t(dx)), char(int8_t(dy))};
      out.append(bytes, 2);
    } else {
      PutU16(out, uint16_t(int16_t(dx)));
      PutU16(out, uint16_t(int16_t(dy)));
    }
    prev = *p;
  }
}

// The table byte and the bytes after the semantic code for a tail.
uint8_t TableByte(const IdTail& tail) {
  if (tail.form == IdTail::kExtension) {
    if (tail.flags < 1 || tail.flags > 7) Fail("extension flags must be 1..7");
    // Flags 1 to 7 become table bytes 248 to 254, so flags 5 gives 252. An ordinary table byte in
    // that range is refused below because it would read as an extension.
    return uint8_t(247 + tail.flags);
  }
  if (tail.table >= 248 && tail.table <= 254) Fail("table bytes 248..254 announce an extension");
  return tail.table;
}

void PutTail(std::string& out, const IdTail& tail) {
  switch (tail.form) {
    case IdTail::kNone:
      break;
    case IdTail::kShort:
      PutU16(out, uint16_t(tail.value));
      break;
    case IdTail::kLong:
      PutU32(out, tail.value);
      break;
    case IdTail::kExtension:
      // The flag bits are independent and the parts keep this order: value, level range, text.
      // Flags 5 writes the four value bytes and then the text, with no length of its own.
      if (tail.flags & 1) PutU32(out, tail.value);
      if (tail.flags & 2) {
        out.push_back(char(tail.levelMin));
        out.push_back(char(tail.levelMax));
      }
      if (tail.flags & 4) {
        if (tail.text.empty() || tail.text.size() > 80) Fail("label text must hold 1 to 80 bytes");
        out += tail.text;
      }
      break;
  }
}

// Value code for a box field: 3 none, 2 one byte, 1 two bytes, 0 four.
int MinCode(int64_t v) { return v == 0 ? 3 : (v > 0 && v < 256) ? 2 : (v > 0 && v < 65536) ? 1 : 0; }
int MaxCode(int64_t max, int64_t min) {
  // Codes the span, not the maximum itself: with a minimum of 100 and a maximum of 400 the span
  // 300 takes two bytes. A negative span falls through to the four-byte code.
  const int64_t d = max - min;
  return d == 0 ? 3 : (d > 0 && d < 256) ? 2 : (d > 0 && d < 65536) ? 1 : 0;
}

void PutBoxValue(std::string& out, int code, int64_t value) {
  // Code 3 matches none of these tests and writes nothing; the reader has the zero from the code
  // alone.
  if (code == 0) PutU32(out, uint32_t(int32_t(value)));
  if (code == 1) PutU16(out, uint16_t(value));
  if (code == 2) out.push_back(char(uint8_t(value)));
}

}  // namespace

namespace {

void CheckPayload(std::string_view payload) {
  if (payload.size() > kRecordPayloadMax) {
    Fail("a record's payload holds at most " + Count(kRecordPayloadMax) + " bytes, not " + Count(payload.size()));
  }
}

// RecordBytes put at the end of out.
void PutRecord(std::string& out, const IntBox& r, std::string_view payload) {
  const int cx = MinCode(r.minX), cy = MinCode(r.minY);
  const int mx = MaxCode(r.maxX, r.minX), my = MaxCode(r.maxY, r.minY);
  CheckPayload(payload);
  // The stored length is 18 plus the payload whatever the box codes are, so it is not the number
  // of bytes put here. RecordSize gives that number.
  PutU16(out, uint16_t(18 + payload.size()));
  // Two bits per box value, lowest first. The box (0, 0, 10, 300) has codes 3, 3, 2 and 1, which
  // make 0x6F, and its values then take 0 + 0 + 1 + 2 bytes.
  out.push_back(char(cx | cy << 2 | mx << 4 | my << 6));
  PutBoxValue(out, cx, r.minX);
  PutBoxValue(out, cy, r.minY);
  // The maximum goes in as a span from the minimum, except at code 0, where the full coordinate is
  // stored.
  PutBoxValue(out, mx, mx == 0 ? int64_t(r.maxX) : int64_t(r.maxX) - r.minX);
  PutBoxValue(out, my, my == 0 ? int64_t(r.maxY) : int64_t(r.maxY) - r.minY);
  out += payload;
}

// How many bytes PutRecord puts (and its refusal).
size_t RecordSize(const IntBox& r, std::string_view payload) {
  CheckPayload(payload);
  // Must stay in step with PutBoxValue: PlaceObjects derives block offsets from these sizes
  // without writing bytes. The 3 below is the two-byte length and the code byte.
  constexpr size_t kValueBytes[4] = {4, 2, 1, 0};  // by value code
  return 3 + kValueBytes[MinCode(r.minX)] + kValueBytes[MinCode(r.minY)] + kValueBytes[MaxCode(r.maxX, r.minX)] +
         kValueBytes[MaxCode(r.maxY, r.minY)] + payload.size();
}

}  // namespace

std::string RecordBytes(const IntBox& r, const std::string& payload) {
  std::string out;
  PutRecord(out, r, payload);
  return out;
}

std::string BlockBytes(uint16_t slotCount, const std::vector<uint16_t>& freeSlots,
                       const std::vector<std::string>& records) {
  std::string out;
  // The slot count is written as given and not compared with the lists; in Lay it is the records
  // plus the free slots.
  PutU16(out, slotCount);
  PutU16(out, uint16_t(freeSlots.size()));
  for (uint16_t s : freeSlots) PutU16(out, s);
  for (const std::string& r : records) out += r;
  return out;
}

IntPoint LayerWriter::ToLayer(double mapX, double mapY) const {
  // Rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The result must fit 32
  // bits. This is the inverse of the scale and offset that Header applies to the extent.
  auto round = [](double v) { return int32_t(v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5)); };
  return {round((mapX - header_.offsetX) / header_.scaleX), round((mapY - header_.offsetY) / header_.scaleY)};
}

int LayerWriter::Add(IntBox box, std::string_view payload) {
  // The object keeps an offset and a length, not a pointer, so it stays valid when payloads_ grows
  // and moves. The returned index is also the object's place in placed_.
  objects_.push_back({box, payloads_.size(), payload.size()});
  payloads_.append(payload);
  return int(objects_.size()) - 1;
}

int LayerWriter::AddRaw(IntBox box, const std::string& payload) { return Add(box, payload); }

int LayerWriter::AddPoint(IntPoint at, uint8_t table, uint8_t code, IdTail tail) {
  // An extension ignores the table argument, since TableByte derives its byte from the flags.
  if (tail.form != IdTail::kExtension) tail.table = table;
  std::string& payload = Scratch();
  payload.push_back(char(TableByte(tail)));
  payload.push_back(char(code));
  PutTail(payload, tail);
  return Add({at.x, at.y, at.x, at.y}, payload);
}

int LayerWriter::AddValuedPoint(IntPoint at, uint8_t value, uint8_t code, int idBytes, uint32_t id) {
  std::string& payload = Scratch();
  payload.push_back(char(value));
  payload.push_back(char(code));
  // The short forms write the top byte first and drop the middle: 0x12000034 in 2 bytes becomes 12
  // 34, and 0x12003456 in 3 bytes becomes 12 34 56. The 4-byte form stores the whole number.
  switch (idBytes) {
    case 0:
      break;
    case 2:
      payload.push_back(char(id >> 24));
      payload.push_back(char(id & 0xFF));
      break;
    case 3:
      payload.push_back(char(id >> 24));
      payload.push_back(char((id >> 8) & 0xFF));
      payload.push_back(char(id & 0xFF));
      break;
    case 4:
      PutU32(payload, id);
      break;
    default:
      Fail("valued point identifiers take 0, 2, 3 or 4 bytes");
  }
  return Add({at.x, at.y, at.x, at.y}, payload);
}

int LayerWriter::AddBoxedPoint(IntBox box, uint8_t alignment, uint16_t a, uint16_t value, std::optional<uint16_t> c) {
  std::string& payload = Scratch();
  payload.push_back('\0');  // the byte before the alignment is not read
  payload.push_back(char(alignment));
  PutU16(payload, a);
  PutU16(payload, value);
  if (c) PutU16(payload, *c);
  return Add(box, payload);
}

int LayerWriter::AddLine(const LineSpec& line) {
  return AddLine(line.points.data(), line.points.size(), line.code, line.tail, line.mode, line.corner, line.width);
}

int LayerWriter::AddLine(const std::vector<IntPoint>& points, uint8_t code, const IdTail& tail) {
  return AddLine(points.data(), points.size(), code, tail, -1, false, 0);
}

int LayerWriter::AddLine(const IntPoint* points, size_t n, uint8_t code, const IdTail& tail, int mode, bool corner,
                         int width) {
  if (n < 1 || n > kLinePointsMax) Fail("a line holds 1 to " + Count(kLinePointsMax) + " points, not " + Count(n));
  const IntBox box = BoxOf(points, n);
  // Vertex escapes need a version other than 0 and a box larger than a point, so the header's
  // version must be set before lines and areas are added.
  const bool escapes = header_.version != 0 && !SinglePoint(box);
  // The table byte, the code and the count with the mode go first, once
  // the points are coded (a point's refusal comes before the tail's).
  std::string& payload = Scratch();
  // Holds the place of the table byte, the code and the count word, which is complete only once
  // the mode is known.
  payload.assign(4, '\0');
  if (corner) {
    if (n < 2) Fail("a corner line needs two points");
    const IntPoint first = points[0], last = points[n - 1];
    const IntPoint corners[4][2] = {{{box.minX, box.minY}, {box.maxX, box.maxY}},
                                    {{box.maxX, box.maxY}, {box.minX, box.minY}},
                                    {{box.minX, box.maxY}, {box.maxX, box.minY}},
                                    {{box.maxX, box.minY}, {box.minX, box.maxY}}};
    mode = -1;
    // The first match wins. A horizontal line from (0, 0) to (10, 0) fits both pairs 0 and 2 and
    // is stored as mode 0.
    for (int m = 0; m < 4 && mode < 0; ++m) {
      if (corners[m][0] == first && corners[m][1] == last) mode = m;
    }
    if (mode < 0) Fail("first and last point are not opposite box corners");
    // Both end points are left out, since the box and the mode give them back. A corner line of
    // two points therefore has no vertex data.
    PutVertexData(payload, first, points + 1, points + n - 1, width, escapes);
  } else {
    PutFirstPoint(payload, points[0], box, mode, &mode);
    PutVertexData(payload, points[0], points + 1, points + n, width, escapes);
  }
  payload[0] = char(TableByte(tail));
  payload[1] = char(code);
  // The point count takes the low 13 bits, the mode bits 13 and 14, and the corner mark bit 15.
  // Five points in mode 2 give 0x4005. A count of 8192 or more would run into the mode.
  const uint16_t count = uint16_t(n | mode << 13 | (corner ? 0x8000 : 0));
  payload[2] = char(count & 0xFF);
  payload[3] = char(count >> 8);
  PutTail(payload, tail);
  return Add(box, payload);
}

int LayerWriter::AddArea(const AreaSpec& area) {
  std::vector<RingView> rings;
  rings.reserve(area.rings.size());
  // The views point into the caller's rings and are used only during this call, so no vertices are
  // copied.
  for (const RingSpec& ring : area.rings) rings.push_back({&ring.vertices, ring.mode, ring.width, &ring.edgeFlags});
  return AddArea(rings, area.code, area.tail, area.storeEdgeFlags);
}

int LayerWriter::AddArea(const std::vector<std::vector<IntPoint>>& rings, uint8_t code, const IdTail& tail) {
  std::vector<RingView> views;
  views.reserve(rings.size());
  for (const std::vector<IntPoint>& ring : rings) views.push_back({&ring, -1, 0, nullptr});
  return AddArea(views, code, tail, false);
}

int LayerWriter::AddArea(const std::vector<RingView>& area, uint8_t code, const IdTail& tail, bool storeEdgeFlags) {
  const size_t rings = area.size();
  if (rings < 1 || rings > kAreaRingsMax) Fail("an area holds 1 to " + Count(kAreaRingsMax) + " rings, not " + Count(rings));
  size_t vertices = 0;
  for (const RingView& ring : area) {
    if (ring.vertices->size() < 2) Fail("a ring holds at least two vertices");
    vertices += ring.vertices->size();
  }
  // One box spans the rings together, and each ring's first point is stored relative to it, not to
  // the ring's own box.
  IntBox box = BoxOf(area[0].vertices->data(), area[0].vertices->size());
  for (const RingView& ring : area) {
    const IntBox b = BoxOf(ring.vertices->data(), ring.vertices->size());
    box = {std::min(box.minX, b.minX), std::min(box.minY, b.minY), std::max(box.maxX, b.maxX), std::max(box.maxY, b.maxY)};
  }
  const bool escapes = header_.version != 0 && !SinglePoint(box);
  std::vector<uint32_t> starts{0};
  // Each ring counts one closing point more than its vertices: rings of 4 and 5 vertices start at
  // 0 and 5. The entry after the last ring is not stored.
  for (const RingView& ring : area) starts.push_back(starts.back() + uint32_t(ring.vertices->size()) + 1);
  if (vertices > kAreaVerticesMax) {
    Fail("an area holds at most " + Count(kAreaVerticesMax) + " vertices, not " + Count(vertices));
  }
  if (starts[rings - 1] > kAreaRingStartMax) {
    Fail("an area's last ring starts at most at vertex " + Count(kAreaRingStartMax) + " (its vertices and one closing point per ring before it), not " + Count(starts[rings - 1]));
  }
  // The table byte, the code, the counts and the ring starts go first, once
  // the rings are coded (a ring's refusal comes before the tail's).
  std::string& payload = Scratch();
  // Six bytes cover the table byte, the code, the vertex count and the first ring's word; each
  // further ring adds a two-byte word. The head put here later must have exactly this size.
  payload.assign(6 + 2 * (rings - 1), '\0');
  std::vector<int> modes;
  for (const RingView& ring : area) {
    int mode = 0;
    const std::vector<IntPoint>& v = *ring.vertices;
    PutFirstPoint(payload, v[0], box, ring.mode, &mode);
    PutVertexData(payload, v[0], v.data() + 1, v.data() + v.size(), ring.width, escapes);
    modes.push_back(mode);
  }
  std::string head;
  head.push_back(char(TableByte(tail)));
  head.push_back(char(code));
  PutU16(head, uint16_t(vertices));
  // The low 14 bits hold the ring count and the top two the first ring's mode, so two rings in
  // mode 3 give 0xC002. The words of later rings pair their start with their mode in the same way.
  PutU16(head, uint16_t(rings | modes[0] << 14));
  for (size_t k = 1; k < rings; ++k) PutU16(head, uint16_t(starts[k] | uint32_t(modes[k]) << 14));
  payload.replace(0, head.size(), head);
  // A 0 announces one flag byte per vertex, a 1 that none follow.
  payload.push_back(storeEdgeFlags ? '\0' : '\1');
  if (storeEdgeFlags) {
    for (const RingView& ring : area) {
      const size_t flags = ring.edgeFlags != nullptr ? ring.edgeFlags->size() : 0;
      // A ring with no flags, or fewer flags than vertices, is filled up with 1.
      for (size_t i = 0; i < ring.vertices->size(); ++i) payload.push_back(char(i < flags ? (*ring.edgeFlags)[i] : 1));
    }
  }
  if (payload.size() % 2 != 0) payload.push_back('\0');  // the payload starts at an even offset
  PutTail(payload, tail);
  return Add(box, payload);
}

// Replaces an earlier list for the same node. The slots are checked only at layout, when the
// number of records in the node is known.
void LayerWriter::SetFreeSlots(uint32_t node, std::vector<uint16_t> slots) { freeSlots_[node] = std::move(slots); }

uint32_t LayerWriter::NodeCount() const {
  const int d = header_.depth;
  if (d == 0) return 1;
  // The last shifted cell of the deepest level has the highest number: depth 1 gives 6 + 9 - 1 =
  // 14 nodes, counted from node 1.
  return uint32_t(FirstShifted(d) + (Side(d) + 1) * (Side(d) + 1) - 1);
}

uint32_t LayerWriter::NodeFor(const IntBox& b, IntBox* cellOut) const {
  const IntBox& e = header_.extent;
  if (b.minX < e.minX || b.minY < e.minY || b.maxX > e.maxX || b.maxY > e.maxY || b.minX > b.maxX || b.minY > b.maxY) {
    Fail("object outside the extent");
  }
  const int64_t w = int64_t(e.maxX) - e.minX, h = int64_t(e.maxY) - e.minY;
  auto contains = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    return b.minX >= x0 && b.maxX <= x1 && b.minY >= y0 && b.maxY <= y1;
  };
  if (header_.depth > mapwrite::kIndexDepthMax) {
    Fail("the index is at most " + Count(mapwrite::kIndexDepthMax) + " levels deep, not " + Count(header_.depth));
  }
  // Goes from the deepest level up and tries primary before shifted cells, so an object lands in
  // the smallest cell that holds it. With the extent 0..8 both ways, depth 1 and a box of 3..5,
  // the primary cell 0..4 fails, the shifted cell 2..6 fits, and the node is 6 + 1 x 3 + 1 = 10.
  for (int k = header_.depth; k >= 1; --k) {
    const int64_t cw = w >> k, ch = h >> k;
    // Also keeps the divisions below from dividing by zero.
    if (cw < 1 || ch < 1) Fail("the index cells of level " + Count(size_t(k)) + " are below one integer");
    for (int shifted = 0; shifted <= 1; ++shifted) {
      const int64_t ox = e.minX - (shifted ? cw / 2 : 0), oy = e.minY - (shifted ? ch / 2 : 0);
      const int64_t per = int64_t(Side(k)) + shifted;
      // The minimum corner alone picks the cell; contains() then tests whether the maximum corner
      // lies in it too, with the edges counted as inside.
      const int64_t c = (b.minX - ox) / cw, r = (b.minY - oy) / ch;  // 0-based; both differences are >= 0
      // A point on the extent's far edge falls past the last primary cell. In the extent 0..8 at
      // level 1, x = 8 gives column 2 of 2 and is skipped, while the shifted grid has a third
      // column for it.
      if (c >= per || r >= per) continue;
      int64_t x0 = ox + c * cw, y0 = oy + r * ch, x1 = x0 + cw, y1 = y0 + ch;
      if (shifted) {
        // Shifted cells reach half a cell beyond the extent and are clipped to it. The records are
        // stored relative to the clipped corner.
        x0 = std::max<int64_t>(x0, e.minX);
        y0 = std::max<int64_t>(y0, e.minY);
        x1 = std::min<int64_t>(x1, e.maxX);
        y1 = std::min<int64_t>(y1, e.maxY);
      }
      if (!contains(x0, y0, x1, y1)) continue;
      if (cellOut != nullptr) *cellOut = {int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)};
      const uint64_t base = shifted ? FirstShifted(k) : FirstPrimary(k);
      return uint32_t(base + uint64_t(r * per + c));
    }
  }
  // An object that no cell holds goes to node 1, whose cell is the whole extent.
  if (cellOut != nullptr) *cellOut = e;
  return 1;
}

std::string LayerWriter::Header(uint32_t contentCount, uint32_t largest, uint32_t first, uint32_t last) const {
  const LayerHeaderSpec& h = header_;
  // The override changes only the stored integer extent; the map extent below is still derived
  // from the real one.
  const IntBox e = h.storedExtent.value_or(h.extent);
  // The map extent is the integer extent on the grid, exactly.
  const double mx0 = double(h.extent.minX) * h.scaleX + h.offsetX, mx1 = double(h.extent.maxX) * h.scaleX + h.offsetX;
  const double my0 = double(h.extent.minY) * h.scaleY + h.offsetY, my1 = double(h.extent.maxY) * h.scaleY + h.offsetY;
  for (double v : {mx0, mx1, my0, my1}) {
    // The file keeps the map extent as 32-bit floats, so a value that changes on the way there and
    // back is refused unless the check is turned off.
    if (h.checkMapExtent && double(float(v)) != v) Fail("the map extent is not exact in 32-bit floats");
  }
  std::string out = h.magic.value_or("MHGO");
  // Cuts or pads an override of another length, so the fields after it keep their offsets.
  out.resize(4, '\0');
  PutU32(out, h.rawVersion.value_or(h.version | (h.layoutB ? 0x80000000u : 0)));
  auto mapExtent = [&] {
    PutF32(out, float(mx0));
    PutF32(out, float(mx1));
    PutF32(out, float(my0));
    PutF32(out, float(my1));
  };
  auto intExtent = [&] {
    PutI32(out, e.minX);
    PutI32(out, e.minY);
    PutI32(out, e.maxX);
    PutI32(out, e.maxY);
  };
  // Both layouts store the same values in a different order, and each adds up to 88 bytes with its
  // zero filling.
  if (!h.layoutB) {
    PutU16(out, h.layerId);
    mapExtent();
    PutU16(out, h.depth);
    PutU32(out, contentCount);
    PutF64(out, h.scaleX);
    PutF64(out, h.scaleY);
    PutF32(out, h.offsetX);
    PutF32(out, h.offsetY);
    intExtent();
    out.push_back(char(h.typeCode));
    out.push_back('\0');
    PutU32(out, largest);
    PutU32(out, first);
    PutU32(out, last);
    out.append(2, '\0');
  } else {
    PutF64(out, h.scaleX);
    PutF64(out, h.scaleY);
    PutF32(out, h.offsetX);
    PutF32(out, h.offsetY);
    intExtent();
    mapExtent();
    PutU32(out, contentCount);
    PutU32(out, largest);
    PutU32(out, first);
    PutU32(out, last);
    PutU16(out, h.depth);
    PutU16(out, h.layerId);
    out.push_back(char(h.typeCode));
    out.append(3, '\0');
  }
  // Lay has set aside exactly 88 bytes, and the block offsets already count on them.
  if (out.size() != 88) Fail("header size");
  return out;
}

std::vector<uint64_t> LayerWriter::ByNode(std::vector<IntBox>& cells, size_t& payloads) const {
  payloads = 0;
  for (const Object& o : objects_) {
    if (o.size == 0) Fail("a record needs a payload");
    payloads += o.size;
  }
  // Objects by node, in the order added.
  std::vector<uint64_t> byNode;  // node << 32 | object
  byNode.reserve(objects_.size());
  cells.assign(objects_.size(), IntBox{});
  // The node in the high half and the object's index in the low half let a plain sort group by
  // node and keep the order of adding within each. The cells stay in object order, not in sorted
  // order.
  for (size_t i = 0; i < objects_.size(); ++i) byNode.push_back(uint64_t(NodeFor(objects_[i].box, &cells[i])) << 32 | i);
  std::sort(byNode.begin(), byNode.end());
  for (const auto& [node, slots] : freeSlots_) {
    // Finds the first key at or above the node with object 0; if that belongs to another node, the
    // free slots have no block to stand in.
    const auto it = std::lower_bound(byNode.begin(), byNode.end(), uint64_t(node) << 32);
    if (it == byNode.end() || uint32_t(*it >> 32) != node) Fail("free slots for a node without objects");
  }
  return byNode;
}

LayerFiles LayerWriter::Build() { return Lay(true); }

// Fills placed_ and blocks_ with the same checks as Build but makes no record bytes.
void LayerWriter::PlaceObjects() { Lay(false); }

LayerFiles LayerWriter::Lay(bool bytes) {
  std::vector<IntBox> cells;
  size_t payloads = 0;
  const std::vector<uint64_t> byNode = ByNode(cells, payloads);
  const auto nodeOf = [&byNode](size_t k) { return uint32_t(byNode[k] >> 32); };
  // Positions and blocks from an earlier run are dropped, so objects may be added between two
  // layouts.
  placed_.assign(objects_.size(), PlacedObject{0, 0});
  blocks_.clear();
  LayerFiles files;
  std::string& lay = files.lay;
  if (bytes) lay.reserve(88 + payloads + 11 * objects_.size());
  lay.assign(88, '\0');  // the header's place
  size_t end = lay.size();  // of the file (its bytes made or not)
  uint32_t largest = 0;
  const std::vector<uint16_t> none;
  for (size_t from = 0; from < byNode.size();) {
    const uint32_t node = nodeOf(from);
    size_t to = from;
    while (to < byNode.size() && nodeOf(to) == node) ++to;
    const auto freeIt = freeSlots_.find(node);
    const std::vector<uint16_t>& free = freeIt != freeSlots_.end() ? freeIt->second : none;
    // Free slots count as slots of the block, so they use up its limit along with the records.
    const size_t n = (to - from) + free.size();
    if (n > kBlockSlotsMax) {
      Fail("an index node holds at most " + Count(kBlockSlotsMax) + " records, not " + Count(n) + " (node " +
           Count(node) + ")");
    }
    for (uint16_t s : free) {
      // Slots run from 1 to n, and the last one must belong to a record. Three records with free
      // slot 2 give n = 4 and take the slots 1, 3 and 4.
      if (s < 1 || s >= n) Fail("free slots lie in 1..N - 1");
    }
    const size_t offset = end;
    if (bytes) {
      PutU16(lay, uint16_t(n));
      PutU16(lay, uint16_t(free.size()));
      for (uint16_t s : free) PutU16(lay, s);
    } else {
      // The same bytes as the branch above writes: two counts and two bytes per free slot. The two
      // must change together, or the offsets from PlaceObjects differ from the file's.
      end += 4 + 2 * free.size();
    }
    uint16_t slot = 0;
    for (size_t k = from; k < to; ++k) {
      const size_t i = size_t(uint32_t(byNode[k]));
      do ++slot;
      while (std::find(free.begin(), free.end(), slot) != free.end());
      placed_[i] = {node, slot};
      const IntBox& b = objects_[i].box;
      const IntBox& c = cells[i];
      // The box is stored from the cell's minimum corner, so 3..5 in the cell 2..6 becomes 1..3.
      // Smaller numbers take shorter codes in PutRecord.
      const IntBox relative{b.minX - c.minX, b.minY - c.minY, b.maxX - c.minX, b.maxY - c.minY};
      const std::string_view payload = PayloadOf(objects_[i]);
      if (bytes) PutRecord(lay, relative, payload);
      else end += RecordSize(relative, payload);
    }
    if (bytes) end = lay.size();
    const uint32_t size = uint32_t(end - offset);
    blocks_.push_back({node, uint32_t(offset), size});
    if (bytes) {
      // One table entry per block that holds objects, in rising node order: node, offset, size.
      PutU32(files.clt, node);
      PutU32(files.clt, uint32_t(offset));
      PutU32(files.clt, size);
    }
    largest = std::max(largest, size);
    // Tested after each block, before the next one takes its offset from end.
    if (end > mapwrite::kLayerFileMaxBytes) Fail("a layer file holds less than 4 GiB");
    from = to;
  }
  // A layer without objects names node 1 as both its first and last node.
  const uint32_t first = byNode.empty() ? 1 : nodeOf(0);
  const uint32_t last = byNode.empty() ? 1 : nodeOf(byNode.size() - 1);
  const std::string header =
      Header(header_.contentCount.value_or(uint32_t(objects_.size())), header_.largestBlock.value_or(largest),
             header_.firstNode.value_or(first), header_.lastNode.value_or(last));
  // The header goes in last because it needs the largest block, known only after the loop. It
  // replaces the zero bytes held for it and moves nothing.
  lay.replace(0, header.size(), header);
  if (!bytes) files = {};
  return files;
}

mapwrite::Checked<LayerFiles> LayerWriter::Write() {
  const LayerHeaderSpec& h = header_;
  const IntBox& e = h.extent;
  const int64_t w = int64_t(e.maxX) - e.minX, height = int64_t(e.maxY) - e.minY;
  // The first broken rule is the one reported. The depth is tested before the extent is shifted by
  // it, and the scales are tested as "not above 0" so that a NaN is refused as well.
  std::string why;
  if (h.depth > mapwrite::kIndexDepthMax) {
    why = "the index is at most " + Count(mapwrite::kIndexDepthMax) + " levels deep, not " + Count(h.depth);
  } else if (w < 1 || height < 1 || w > INT32_MAX || height > INT32_MAX) {
    why = "the integer extent spans 1 to 2^31 - 1 both ways";
  } else if ((w >> h.depth) < 1 || (height >> h.depth) < 1) {
    why = "the deepest index cells (extent >> " + Count(h.depth) + ") are below one integer";
  } else if (!(h.scaleX > 0.0) || !(h.scaleY > 0.0) || !std::isfinite(h.scaleX) || !std::isfinite(h.scaleY) ||
             !std::isfinite(h.offsetX) || !std::isfinite(h.offsetY)) {
    why = "the scales are finite and above 0, the offsets finite";
  } else if (h.version > 1) {
    why = "the layer version is 0 or 1";
  } else if (h.typeCode != layer_type::kPoint && h.typeCode != layer_type::kArea && h.typeCode != layer_type::kLine &&
             h.typeCode != layer_type::kBoxed && h.typeCode != layer_type::kValued) {
    why = "no such object type " + Count(h.typeCode);
  }
  if (!why.empty()) return mapwrite::Checked<LayerFiles>::Refused("LayerWriter: " + why);
  // The limits of the objects themselves, such as slots per node and file size, are met only while
  // building, where Fail throws them.
  return mapwrite::CheckLimits([this] { return Build(); });
}

}  // namespace ostrel::mapwrite
