/*
 * Stores known values and compares the raw bytes, so a swapped order shows up even on a path where
 * store and load would cancel each other's mistake. Integers are covered first, then floats by
 * their IEEE 754 bit patterns.
 */
#include "frame/base/byte_order.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ostrel {
namespace {

TEST(ByteOrderTest, FieldsLandInTheirFileOrder) {
  uint8_t le[8], be[8];
  StoreU32Le(le, 0x11223344u);
  StoreU32Be(be, 0x11223344u);
  EXPECT_EQ(0, std::memcmp(le, "\x44\x33\x22\x11", 4));
  EXPECT_EQ(0, std::memcmp(be, "\x11\x22\x33\x44", 4));
  StoreU16Be(be, 0xA1B2);
  EXPECT_EQ(be[0], 0xA1);
  // The sign must survive the load: 0xA1B2 read as a signed 16-bit value is -24142, not 41394.
  EXPECT_EQ(LoadI16Be(be), int16_t(0xA1B2));
  StoreU64Be(be, 0x0102030405060708ull);
  EXPECT_EQ(0, std::memcmp(be, "\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  EXPECT_EQ(LoadU64Le(be), 0x0807060504030201ull);
  EXPECT_EQ(SwapBytes64(0x0102030405060708ull), 0x0807060504030201ull);
  EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
}

TEST(ByteOrderTest, FloatsTravelAsTheirIeeeBits) {
  uint8_t b[8];
  StoreF64Be(b, -1.5);  // 0xBFF8000000000000
  EXPECT_EQ(b[0], 0xBF);
  EXPECT_EQ(b[1], 0xF8);
  EXPECT_EQ(LoadF64Be(b), -1.5);
  StoreF32Le(b, 0.15625f);  // 0x3E200000
  EXPECT_EQ(b[3], 0x3E);
  EXPECT_EQ(b[2], 0x20);
  EXPECT_EQ(LoadF32Le(b), 0.15625f);
  StoreF32Be(b, 3.0e38f);
  EXPECT_EQ(LoadF32Be(b), 3.0e38f);
}

}  // namespace
}  // namespace ostrel
