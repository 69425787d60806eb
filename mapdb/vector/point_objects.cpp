// Points (11), valued points (16) and boxed points (15).
#include "frame/base/byte_order.h"
#include "mapdb/vector/object_types.h"
#include "mapdb/vector/payload_coding.h"

namespace ostrel {

namespace {

// Level 1 of every point type: the position is the box minimum.
void DecodePosition(VectorObject* o) { o->position = {o->box.minX, o->box.minY}; }

bool PointWindowTest(VectorObject* o, const MapWindow& w, uint16_t* inside) {
  const MapUnitPoint p = PointObject::GetMapPosition(o);
  const bool hit = w.minX <= p.x && p.x <= w.maxX && w.minY <= p.y && p.y <= w.maxY;
  if (inside != nullptr) *inside = (w.minX < p.x && p.x < w.maxX && w.minY < p.y && p.y < w.maxY) ? 1 : 0;
  return hit;
}

// The position is set before the payload is looked at, so it holds even when the record is too
// short. In that case the code and identifier get their "none" values and readPos stays where it
// was.
void DecodePoint(VectorObject* o) {
  DecodePosition(o);
  PayloadReader reader(o->record, o->readPos, o->recordSize);
  uint8_t t = 0;
  if (reader.Remaining() < 2) {
    o->semanticCode = kNoSemanticCode;
    o->recordId = kNoRecordId;
    return;
  }
  reader.U8(&t);
  reader.U8(&o->semanticCode);
  DecodeIdentifierTail(o, t, reader, &o->recordId);
  o->readPos = uint16_t(reader.Position());
}

// Four bytes are the minimum: the value, the semantic code and the shortest identifier form of two
// bytes.
void DecodeValuedPoint(VectorObject* o) {
  DecodePosition(o);
  PayloadReader reader(o->record, o->readPos, o->recordSize);
  if (reader.Remaining() < 4) {
    o->valueByte = 255;
    o->semanticCode = kNoSemanticCode;
    o->recordId = kNoRecordId;
    return;
  }
  reader.U8(&o->valueByte);
  reader.U8(&o->semanticCode);
  const uint8_t* b = reader.Here();
  const uint32_t left = reader.Remaining();
  if (left >= 4) {
    // The identifier's form follows from the bytes left. Four or more are read as a plain
    // little-endian u32.
    o->recordId = int32_t(LoadU32Le(b));
    reader.Skip(4);
  } else if (left == 3) {
    // In the short forms the first byte is the top byte and the rest fill the low end: 01 02 03
    // gives 0x01000203.
    o->recordId = int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 8 | b[2]);
    reader.Skip(3);
  } else {
    // Exactly two bytes are left here, because four were required at the start: 01 02 gives
    // 0x01000002.
    o->recordId = int32_t(uint32_t(b[0]) << 24 | b[1]);
    reader.Skip(2);
  }
  o->readPos = uint16_t(reader.Position());
}

void DecodeBoxedPoint(VectorObject* o) {
  DecodePosition(o);
  PayloadReader reader(o->record, o->readPos, o->recordSize);
  if (reader.Remaining() < 5) {
    o->nameId = kNoRecordId;
    o->alignment = 0;
    o->boxValue = 0;
    return;
  }
  uint16_t a = 0, c = 0;
  reader.U8(&o->alignment);
  reader.U16(&a);
  reader.U16(&o->boxValue);
  // The name's high half comes before boxValue and its low half after it. With a = 1 and c = 2 the
  // name is 0x00010002; when the record ends before c, a alone is the name, unshifted.
  o->nameId = reader.U16(&c) ? int32_t(uint32_t(a) << 16 | c) : int32_t(a);
  o->readPos = uint16_t(reader.Position());
}

MapWindow BoxInMapUnits(const VectorObject* o) { return o->GetBoundsMapUnits(); }

// Unlike the point test, both results include the borders, so a box equal to the window counts as
// inside.
bool BoxWindowTest(VectorObject* o, const MapWindow& w, uint16_t* inside) {
  const MapWindow b = BoxInMapUnits(o);
  const bool hit = b.maxX >= w.minX && b.minX <= w.maxX && b.minY <= w.maxY && b.maxY >= w.minY;
  if (inside != nullptr)
    *inside = (b.minX >= w.minX && b.maxX <= w.maxX && b.minY >= w.minY && b.maxY <= w.maxY) ? 1 : 0;
  return hit;
}

bool BoxPointTest(VectorObject* o, const MapUnitPoint& p) {
  const MapWindow b = BoxInMapUnits(o);
  return b.minX <= p.x && p.x <= b.maxX && b.minY <= p.y && p.y <= b.maxY;
}

// The entries are positional and must keep the order of the VectorObjectOps members. Plain and
// valued points differ only in their decoder.
const VectorObjectOps kPointOps = {BaseReset,    BaseFree,      DecodePoint,     PointWindowTest,
                                   BaseCellTest, BasePointTest, BaseNearestPoint};
const VectorObjectOps kValuedPointOps = {BaseReset,    BaseFree,      DecodeValuedPoint, PointWindowTest,
                                         BaseCellTest, BasePointTest, BaseNearestPoint};
const VectorObjectOps kBoxedPointOps = {BaseReset,    BaseFree,     DecodeBoxedPoint, BoxWindowTest,
                                        BaseCellTest, BoxPointTest, BaseNearestPoint};

}  // namespace

// The window is converted to layer units once, so the stored box is compared as it is. Containment
// is tested first because a contained box would also pass the overlap test. A box that merely
// touches the window overlaps it.
BoxAgainstWindow CompareBoxWithWindow(const VectorObject* o, const MapWindow& w) {
  const CellRect iw{MapToLayer(w.minX, o->scaleX, o->offsetX), MapToLayer(w.minY, o->scaleY, o->offsetY),
                    MapToLayer(w.maxX, o->scaleX, o->offsetX), MapToLayer(w.maxY, o->scaleY, o->offsetY)};
  const CellRect& b = o->box;
  if (b.minX >= iw.minX && b.maxX <= iw.maxX && b.minY >= iw.minY && b.maxY <= iw.maxY)
    return BoxAgainstWindow::kInside;
  if (b.maxX >= iw.minX && b.minX <= iw.maxX && b.maxY >= iw.minY && b.minY <= iw.maxY)
    return BoxAgainstWindow::kOverlaps;
  return BoxAgainstWindow::kMisses;
}

MapUnitPoint PointObject::GetMapPosition(const VectorObject* o) { return o->ToMap(o->position.x, o->position.y); }

const VectorObjectOps* ObjectTypeOps(uint8_t typeCode) {
  switch (typeCode) {
    case kObjectPoint:
      return &kPointOps;
    case kObjectArea:
      return &kAreaOps;
    case kObjectLine:
      return &kLineOps;
    case kObjectBoxedPoint:
      return &kBoxedPointOps;
    case kObjectValuedPoint:
      return &kValuedPointOps;
    default:
      return nullptr;
  }
}

// An unknown code leaves ops null, so ops must be tested before it is called through.
void InitObjectType(VectorObject* o, uint8_t typeCode) {
  o->ops = ObjectTypeOps(typeCode);
  o->typeCode = typeCode;
  switch (typeCode) {
    case kObjectBoxedPoint:
      // This value lasts until DecodeBoxedPoint replaces it, with 0 if the payload is too short.
      o->alignment = 10;  // the payload starts one byte later: reserved byte stays 1
      break;
    case kObjectLine:
      o->reservedByte = 0;
      InitLineType(o);
      break;
    case kObjectArea:
      o->reservedByte = 0;
      InitAreaType(o);
      break;
    default:
      o->reservedByte = 0;
      break;
  }
}

}  // namespace ostrel
