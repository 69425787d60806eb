#include "comm/receiver/messages/receiver_checksums.h"

#include <cstdint>

namespace ostrel {
namespace {

// The first data byte of a binary frame, after the 10-character header and
// its comma.
constexpr size_t kBinaryDataStart = 11;
// '$', CR and LF around the shortest text; "*hh" needs five bytes at the end.
constexpr size_t kShortestTextFrame = 6;
constexpr size_t kShortestBinaryFrame = 4;

uint8_t Byte(const char* frame, size_t i) { return static_cast<uint8_t>(frame[i]); }

// Value of an upper-case hexadecimal digit, -1 for anything else.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool CheckTextChecksum(const char* frame, size_t length) {
  if (frame == nullptr || length < kShortestTextFrame) return false;
  if (frame[length - 5] != '*') return true;
  int high = HexDigit(frame[length - 4]);
  int low = HexDigit(frame[length - 3]);
  if (high < 0 || low < 0) return false;
  uint8_t sum = 0;
  for (size_t i = 1; i < length - 5; ++i) sum ^= Byte(frame, i);
  return sum == high * 16 + low;
}

bool CheckBinaryXor(const char* frame, size_t length) {
  if (frame == nullptr || length < kShortestBinaryFrame) return false;
  if (frame[length - 2] != '\r' || frame[length - 1] != '\n') return false;
  uint8_t sum = 0;
  for (size_t i = kBinaryDataStart; i + 4 <= length; ++i) sum ^= Byte(frame, i);
  return sum == Byte(frame, length - 3);
}

bool CheckBinarySum(const char* frame, size_t length) {
  if (frame == nullptr || length < kShortestBinaryFrame) return false;
  uint16_t total = 0;
  for (size_t i = kBinaryDataStart; i < length - 4; i += 2) {
    total = static_cast<uint16_t>(total + (Byte(frame, i) << 8 | Byte(frame, i + 1)));
  }
  return Byte(frame, length - 4) == (total >> 8) && Byte(frame, length - 3) == (total & 0xFF);
}

}  // namespace ostrel
