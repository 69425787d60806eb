/*
 * Folds the even-offset and odd-offset bytes separately, so the data needs no alignment and the
 * result does not depend on the host's byte order.
 */
#include "frame/settings/word_xor_checksum.h"

namespace ostrel {

uint16_t WordXorChecksum(const void* data, uint16_t halfwords) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint8_t low = 0;
  uint8_t high = 0;
  for (size_t i = 0; i < halfwords; ++i) {
    low ^= bytes[2 * i];
    high ^= bytes[2 * i + 1];
  }
  // Bytes 01 02 03 04 fold to low 0x02 and high 0x06, giving 0x0603.
  return static_cast<uint16_t>(((high << 8) | low) + 1);
}

uint16_t UpdateWordXorChecksum(uint16_t checksum, size_t byteOffset, const void* oldBytes,
                               const void* newBytes, size_t n) {
  const auto* before = static_cast<const uint8_t*>(oldBytes);
  const auto* after = static_cast<const uint8_t*>(newBytes);
  uint8_t fold[2] = {0, 0};  // [0] low byte (even addresses), [1] high byte
  for (size_t i = 0; i < n; ++i) fold[(byteOffset + i) & 1] ^= before[i] ^ after[i];
  // A checksum of 0 wraps back to 0xFFFF here.
  uint16_t xorOfWords = static_cast<uint16_t>(checksum - 1);
  xorOfWords ^= static_cast<uint16_t>((fold[1] << 8) | fold[0]);
  return static_cast<uint16_t>(xorOfWords + 1);
}

}  // namespace ostrel
