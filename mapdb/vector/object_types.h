// The five object types of the vector layers and their payloads (offsets
// from the start of the in-memory record; payloads start at 20, at 21 for
// boxed points):
//
// 11 point: t (table byte, or 248..254 for a label extension), semantic
//    code, then the record identifier (2 or 4 bytes) or the extension.
// 16 valued point: value byte, semantic code, identifier (4, 3 or 2 bytes).
// 15 boxed point (a box holding a name): alignment byte, u16 a, u16 value,
//    optional u16 c; name identifier a << 16 | c, or a.
// 13 line: t, semantic code, u16 w (point count N = w & 0x1FFF, end-point
//    mode (w >> 13) & 3, corner flag bit 15), the first point (or, with the
//    corner flag, two box corners), the vertex data, then the identifier or
//    the extension.
// 12 area: t, semantic code, u16 A (vertices of all rings), u16 b (ring
//    count R = b & 0x3FFF, first-point mode of ring 0 = b >> 14), the starts
//    of rings 1..R-1 (low 14 bits; their modes in the top 2), the ring data,
//    an edge flag byte (0: one flag byte per vertex follows), padding to an
//    even offset, then the identifier or the extension.
//
// Points, valued points and boxed points sit at the box minimum. An area's
// outline is one path through all rings (each closed, then back through the
// first vertices of the middle rings), so that even-odd filling gives the
// area with its holes.
#pragma once
#include <cstdint>

#include "mapdb/vector/vector_object.h"

namespace ostrel {

// The operations of a type code, or null for a code without a type.
const VectorObjectOps* ObjectTypeOps(uint8_t typeCode);
// Installs the type's operations and fields on an initialised object.
void InitObjectType(VectorObject* object, uint8_t typeCode);

// The operation tables of lines and areas and their field set-up (the
// point types live with the factory).
extern const VectorObjectOps kLineOps;
extern const VectorObjectOps kAreaOps;
void InitLineType(VectorObject* object);
void InitAreaType(VectorObject* object);

// How an object's bounding box lies against a window taken to layer
// integers: the first step of the line and area window tests.
enum class BoxAgainstWindow { kInside, kOverlaps, kMisses };
BoxAgainstWindow CompareBoxWithWindow(const VectorObject* object, const MapWindow& window);

// The position of a point or a valued point in map units.
struct PointObject {
  static MapUnitPoint GetMapPosition(const VectorObject* object);
};
struct ValuedPointObject {
  static MapUnitPoint GetMapPosition(const VectorObject* object) { return PointObject::GetMapPosition(object); }
};

}  // namespace ostrel
