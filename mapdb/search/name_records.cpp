/*
 * Turns the little-endian bytes of stored search records into plain values: range and main records
 * are decoded whole into structs, while a category record keeps its bytes and is read field by
 * field.
 */
#include "mapdb/search/name_records.h"

#include <cstring>

#include "frame/base/byte_order.h"

namespace ostrel {

RangeRecord RangeRecord::Decode(const uint8_t* data) {
  RangeRecord r{};
  r.count = LoadU32Le(data);
  r.first = LoadU32Le(data + 4);
  r.last = LoadU32Le(data + 8);
  // The 39 starts fill bytes 12 to 167, so kept follows at 168.
  for (size_t c = 0; c < kInitialClassCount; ++c) r.starts[c] = LoadU32Le(data + 12 + 4 * c);
  r.kept = LoadU32Le(data + 168);
  std::memcpy(r.keptBytes, data + 172, sizeof r.keptBytes);
  r.kind = data[197];
  return r;
}

uint32_t CategoryRecord::FirstWord() const { return LoadU32Le(bytes); }
uint32_t CategoryRecord::SecondWord() const { return LoadU32Le(bytes + kSecondWord); }

void CategoryRecord::Name(char (&out)[kNameBytes]) const {
  // At most 24 bytes are taken, which leaves room for the zero.
  size_t n = strnlen(reinterpret_cast<const char*>(bytes + kNameOffset), kNameBytes - 1);
  std::memcpy(out, bytes + kNameOffset, n);
  out[n] = 0;
}

MainRecord MainRecord::Decode(const uint8_t* data) {
  return MainRecord{NameId{LoadU32Le(data)}, LoadU32Le(data + 4), LoadU16Le(data + 8), data[10], data[11]};
}

}  // namespace ostrel
