// DatumRecord: one datum as the program stores it (88 bytes, little-endian,
// saved in MEMORY.DAT for the two user datums). The seven parameters describe
// the transformation from WGS 84 to the datum in the coordinate-frame
// convention: X_datum = (dx, dy, dz) + (1 + scale 1e-6) R(rx, ry, rz) X_wgs84.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct DatumRecord {
  char name[8];            // five characters, blank padded, then NUL bytes
  double flattening;       // f itself, not 1/f
  double semiMajorAxis;    // metres
  double dx;               // metres
  double dy;
  double dz;
  double rx;               // arc-seconds
  double ry;
  double rz;
  double scalePpm;         // parts per million
  uint32_t mgrsLetteringMask;  // bit 0/1/2: standard 100-km lettering for MGRS style 0/1/other
  uint32_t zero;
};
static_assert(sizeof(DatumRecord) == 88);
static_assert(offsetof(DatumRecord, flattening) == 8);
static_assert(offsetof(DatumRecord, semiMajorAxis) == 16);
static_assert(offsetof(DatumRecord, dx) == 24);
static_assert(offsetof(DatumRecord, rx) == 48);
static_assert(offsetof(DatumRecord, scalePpm) == 72);
static_assert(offsetof(DatumRecord, mgrsLetteringMask) == 80);
static_assert(offsetof(DatumRecord, zero) == 84);

constexpr int kDatumNameLength = 5;

}  // namespace ostrel
