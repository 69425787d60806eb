/*
 * XORs a range of sentence text and writes the result as a tail behind it, moving the caller's end
 * only on success.
 */
#include "comm/nmea/sentence_checksum.h"

namespace ostrel {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

uint8_t SentenceXor(const char* bytes, size_t n) {
  uint8_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum ^= static_cast<uint8_t>(bytes[i]);
  return sum;
}

void PutHexPair(uint8_t value, char* out) {
  out[0] = kHexDigits[value >> 4];
  out[1] = kHexDigits[value & 0x0F];
}

bool AppendSentenceChecksum(char* buffer, size_t start, size_t& end, size_t capacity) {
  // The extra 1 is the NUL: with a capacity of 601, end may be at most 595, since 595 + 5 + 1 =
  // 601.
  if (start > end || end + kSentenceChecksumTail + 1 > capacity) return false;
  uint8_t sum = SentenceXor(buffer + start, end - start);
  char* out = buffer + end;
  out[0] = '*';
  PutHexPair(sum, out + 1);
  out[3] = '\r';
  out[4] = '\n';
  out[5] = '\0';
  end += kSentenceChecksumTail;
  return true;
}

}  // namespace ostrel
