// Reading the payload of a record: a cursor bounded by the record's size,
// and the codings the object types share (record identifiers, the label
// extension, first points and vertex data). Every read is checked against
// the record: a damaged payload fails instead of reading past it.
#pragma once
#include <cstdint>

#include "mapdb/vector/layer_types.h"

namespace ostrel {

struct VectorObject;

class PayloadReader {
 public:
  // Reads the record's bytes from pos up to end (the record's size).
  PayloadReader(const uint8_t* record, uint32_t pos, uint32_t end) : record_(record), pos_(pos), end_(end) {}

  uint32_t Remaining() const { return pos_ < end_ ? end_ - pos_ : 0; }
  uint32_t Position() const { return pos_; }
  const uint8_t* Here() const { return record_ + pos_; }
  bool Skip(uint32_t n);
  bool U8(uint8_t* v);
  bool U16(uint16_t* v);
  bool I16(int16_t* v);
  bool U32(uint32_t* v);
  bool I32(int32_t* v);

 private:
  const uint8_t* record_;
  uint32_t pos_;
  uint32_t end_;
};

inline constexpr uint8_t kFirstExtensionTable = 248;  // table bytes 248..254 announce a label extension
inline constexpr uint8_t kLastExtensionTable = 254;

// The end of a payload after its table byte t: the record identifier in its
// 2- or 4-byte form (t in the top byte), or for t in 248..254 the label
// extension with flags t - 247. The identifier goes to *id.
void DecodeIdentifierTail(VectorObject* object, uint8_t t, PayloadReader& reader, int32_t* id);

// A first point: mode 0 two i32 absolute, 1 two u16 and 2 two u8 added to
// the box minimum, 3 the box minimum itself.
bool DecodeFirstPoint(const VectorObject* object, PayloadReader& reader, int mode, LayerPoint* out);

// count further points after from, as differences from the previous point
// (signed bytes, or after an escape signed 16-bit pairs or absolute i32
// pairs). The escape is examined when examine is set, the version is not 0
// and the box is not a single point.
bool DecodeVertexData(const VectorObject* object, PayloadReader& reader, LayerPoint from, uint32_t count, bool examine,
                      LayerPoint* out);

}  // namespace ostrel
