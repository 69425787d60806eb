// Little-endian fields of the files the device keeps (MEMORY.DAT, map
// containers, dictionaries, record files), read and written byte by byte
// whatever the host's order. The one set of byte-order helpers.
#pragma once
#include <cstdint>

namespace ostrel {

inline uint16_t LoadU16Le(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline int16_t LoadI16Le(const uint8_t* p) { return int16_t(LoadU16Le(p)); }
inline uint32_t LoadU32Le(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t LoadI32Le(const uint8_t* p) { return int32_t(LoadU32Le(p)); }

inline void StoreU32Le(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace ostrel
