/*
 * Decodes the variable parts of an object record: the first point, the vertex run and the closing
 * identifier or label data. The decoders share one PayloadReader and start where the previous one
 * stopped, so they must be called in the record's stored order. A read that finds too few bytes
 * returns false and leaves the position alone. Point and vertex decoding report this to the
 * caller, while the identifier tail falls back to kNoRecordId.
 */
#include "mapdb/vector/payload_coding.h"

#include <cstring>

#include "frame/base/byte_order.h"
#include "mapdb/vector/vector_object.h"

namespace ostrel {
namespace {

enum VertexWidth { kByteDeltas, kShortDeltas, kAbsolutePoints };

VertexWidth ReadEscape(PayloadReader& reader) {
  const uint8_t* p = reader.Here();
  const uint32_t left = reader.Remaining();
  if (left < 2 || p[0] != 0 || p[1] != 0) return kByteDeltas;
  // Tested before the two-byte escape is accepted, because six zero bytes begin with the same two.
  // Without an escape nothing is consumed, and those bytes are the first deltas.
  if (left >= 6 && p[2] == 0 && p[3] == 0 && p[4] == 0 && p[5] == 0) {
    reader.Skip(6);
    return kAbsolutePoints;
  }
  reader.Skip(2);
  return kShortDeltas;
}

void DecodeLabelExtension(VectorObject* object, uint8_t flags, PayloadReader& reader, int32_t* id) {
  PointLabelExtension& label = object->label;
  *id = kNoRecordId;
  // Cleared first, so a record that ends early shows no label data left in a reused object.
  label.textPresent = label.levelPresent = 0;
  if (flags & 1) {
    uint32_t whole;
    if (!reader.U32(&whole)) return;
    *id = int32_t(whole);
  }
  if (flags & 2) {
    // Checked for both bytes at once, so that the levels are set together or not at all.
    if (reader.Remaining() < 2) return;
    reader.U8(&label.levelMin);
    reader.U8(&label.levelMax);
    label.levelPresent = 1;
  }
  if (flags & 4) {
    // The text has no length of its own and takes all that remains; an empty or overlong one is
    // left unread and textPresent stays 0.
    const uint32_t n = reader.Remaining();
    if (n >= 1 && n <= kLabelTextLimit) {
      std::memcpy(label.text, reader.Here(), n);
      label.textLength = uint8_t(n);
      label.textPresent = 1;
      reader.Skip(n);
    }
  }
}

}  // namespace

bool PayloadReader::Skip(uint32_t n) {
  if (Remaining() < n) return false;
  pos_ += n;
  return true;
}

bool PayloadReader::U8(uint8_t* v) {
  if (Remaining() < 1) return false;
  *v = record_[pos_++];
  return true;
}

bool PayloadReader::U16(uint16_t* v) {
  if (Remaining() < 2) return false;
  *v = LoadU16Le(record_ + pos_);
  pos_ += 2;
  return true;
}

bool PayloadReader::I16(int16_t* v) {
  uint16_t u;
  if (!U16(&u)) return false;
  *v = int16_t(u);
  return true;
}

bool PayloadReader::U32(uint32_t* v) {
  if (Remaining() < 4) return false;
  *v = LoadU32Le(record_ + pos_);
  pos_ += 4;
  return true;
}

bool PayloadReader::I32(int32_t* v) {
  uint32_t u;
  if (!U32(&u)) return false;
  *v = int32_t(u);
  return true;
}

void DecodeIdentifierTail(VectorObject* object, uint8_t t, PayloadReader& reader, int32_t* id) {
  if (t >= kFirstExtensionTable && t <= kLastExtensionTable) {
    // Turns the table byte into flag bits: 248 gives 1, identifier only, and 254 gives 7, all
    // three parts.
    DecodeLabelExtension(object, uint8_t(t - (kFirstExtensionTable - 1)), reader, id);
    return;
  }
  // The table byte becomes the top byte of the identifier. With t = 2, the four-byte value
  // 0x05001234 and the two-byte value 0x1234 both give 0x02001234; three remaining bytes use the
  // two-byte form.
  const uint32_t top = uint32_t(t) << 24;
  if (reader.Remaining() >= 4) {
    uint32_t v;
    reader.U32(&v);
    *id = int32_t(top | (v & 0xFFFFFF));
  } else if (reader.Remaining() >= 2) {
    uint16_t v;
    reader.U16(&v);
    *id = int32_t(top | v);
  } else {
    *id = kNoRecordId;
  }
}

bool DecodeFirstPoint(const VectorObject* object, PayloadReader& reader, int mode, LayerPoint* out) {
  const LayerPoint origin{object->box.minX, object->box.minY};
  switch (mode) {
    case 0:
      return reader.I32(&out->x) && reader.I32(&out->y);
    case 1: {
      // Offsets from the box minimum are unsigned: in mode 2, byte 200 on a minimum of 1000 gives
      // 1200.
      uint16_t x, y;
      if (!reader.U16(&x) || !reader.U16(&y)) return false;
      *out = {WrapAdd(origin.x, x), WrapAdd(origin.y, y)};
      return true;
    }
    case 2: {
      uint8_t x, y;
      if (!reader.U8(&x) || !reader.U8(&y)) return false;
      *out = {WrapAdd(origin.x, x), WrapAdd(origin.y, y)};
      return true;
    }
    default:
      *out = origin;
      return true;
  }
}

bool DecodeVertexData(const VectorObject* object, PayloadReader& reader, LayerPoint from, uint32_t count, bool examine,
                      LayerPoint* out) {
  const CellRect& b = object->box;
  const bool singlePoint = b.minX == b.maxX && b.minY == b.maxY;
  VertexWidth width = kByteDeltas;
  // In a single-point box leading zeros can be plain deltas, so no escape is looked for.
  if (examine && object->version != 0 && !singlePoint) width = ReadEscape(reader);
  const uint32_t bytesPerPoint = width == kByteDeltas ? 2 : width == kShortDeltas ? 4 : 8;
  // Checks the whole run in 64 bits, so count cannot overflow the product and the reads below need
  // no tests of their own.
  if (uint64_t(count) * bytesPerPoint > reader.Remaining()) return false;
  LayerPoint p = from;
  for (uint32_t i = 0; i < count; ++i) {
    if (width == kAbsolutePoints) {
      reader.I32(&p.x);
      reader.I32(&p.y);
    } else if (width == kShortDeltas) {
      int16_t dx = 0, dy = 0;
      reader.I16(&dx);
      reader.I16(&dy);
      p = {WrapAdd(p.x, dx), WrapAdd(p.y, dy)};
    } else {
      uint8_t dx = 0, dy = 0;
      reader.U8(&dx);
      reader.U8(&dy);
      // Each delta applies to the previous point, not to from: after (100,100), the bytes 05 FF
      // give (105,99).
      p = {WrapAdd(p.x, int8_t(dx)), WrapAdd(p.y, int8_t(dy))};
    }
    out[i] = p;
  }
  return true;
}

}  // namespace ostrel
