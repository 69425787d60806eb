// Fields of the files and frames the device keeps and exchanges, read and
// written byte by byte whatever the host's order: little-endian for the
// device's own files (MEMORY.DAT, map containers, dictionaries, record
// files), big-endian for job files and the binary configuration form. Floats
// travel as the bits of their IEEE 754 single or double. The one set of
// byte-order helpers.
#pragma once
#include <bit>
#include <cstdint>

namespace ostrel {

inline uint16_t LoadU16Le(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline int16_t LoadI16Le(const uint8_t* p) { return int16_t(LoadU16Le(p)); }
inline uint32_t LoadU32Le(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t LoadI32Le(const uint8_t* p) { return int32_t(LoadU32Le(p)); }
inline uint64_t LoadU64Le(const uint8_t* p) {
  return uint64_t(LoadU32Le(p)) | uint64_t(LoadU32Le(p + 4)) << 32;
}
inline float LoadF32Le(const uint8_t* p) { return std::bit_cast<float>(LoadU32Le(p)); }
inline double LoadF64Le(const uint8_t* p) { return std::bit_cast<double>(LoadU64Le(p)); }

inline void StoreU16Le(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void StoreU32Le(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void StoreU64Le(uint8_t* p, uint64_t v) {
  StoreU32Le(p, uint32_t(v));
  StoreU32Le(p + 4, uint32_t(v >> 32));
}
inline void StoreF32Le(uint8_t* p, float v) { StoreU32Le(p, std::bit_cast<uint32_t>(v)); }
inline void StoreF64Le(uint8_t* p, double v) { StoreU64Le(p, std::bit_cast<uint64_t>(v)); }

inline uint16_t LoadU16Be(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline int16_t LoadI16Be(const uint8_t* p) { return int16_t(LoadU16Be(p)); }
inline uint32_t LoadU32Be(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline int32_t LoadI32Be(const uint8_t* p) { return int32_t(LoadU32Be(p)); }
inline uint64_t LoadU64Be(const uint8_t* p) {
  return uint64_t(LoadU32Be(p)) << 32 | uint64_t(LoadU32Be(p + 4));
}
inline float LoadF32Be(const uint8_t* p) { return std::bit_cast<float>(LoadU32Be(p)); }
inline double LoadF64Be(const uint8_t* p) { return std::bit_cast<double>(LoadU64Be(p)); }

inline void StoreU16Be(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void StoreU32Be(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
inline void StoreU64Be(uint8_t* p, uint64_t v) {
  StoreU32Be(p, uint32_t(v >> 32));
  StoreU32Be(p + 4, uint32_t(v));
}
inline void StoreF32Be(uint8_t* p, float v) { StoreU32Be(p, std::bit_cast<uint32_t>(v)); }
inline void StoreF64Be(uint8_t* p, double v) { StoreU64Be(p, std::bit_cast<uint64_t>(v)); }

// The bytes of a value in the other order.
inline uint16_t SwapBytes16(uint16_t v) { return uint16_t(v >> 8 | v << 8); }
inline uint32_t SwapBytes32(uint32_t v) {
  return v >> 24 | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | v << 24;
}
inline uint64_t SwapBytes64(uint64_t v) {
  return uint64_t(SwapBytes32(uint32_t(v))) << 32 | SwapBytes32(uint32_t(v >> 32));
}

}  // namespace ostrel
