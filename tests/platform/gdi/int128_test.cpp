#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "platform/gdi/int128.h"

namespace ostrel {
namespace {

using W = WideInt128;

// Operands of every size: small, near 2^31, 2^32, 2^63, full 128 bits, of
// both signs.
W Operand(std::mt19937_64& random) {
  const int bits = int(random() % 127) + 1;
  W v = (W(uint64_t(random())) << 64) + W(uint64_t(random()));
  v = v >> (127 - bits + 1);
  return random() % 2 ? -v : v;
}

TEST(WideInt128, TableOfEdgeCases) {
  const W max = (W(1) << 127) - 1, min = -max - 1;
  EXPECT_EQ(W(-1) >> 5, W(-1));
  EXPECT_EQ(W(-7) / 2, W(-3));  // truncates toward zero
  EXPECT_EQ(W(-7) % 2, W(-1));  // the dividend's sign
  EXPECT_EQ(W(7) % -2, W(1));
  EXPECT_EQ(W(INT64_MIN) * -1, W(uint64_t(INT64_MAX)) + 1);
  EXPECT_EQ(int64_t(W(INT64_MAX) * INT64_MAX / INT64_MAX), INT64_MAX);
  EXPECT_EQ(W(UINT64_MAX) + 1, W(1) << 64);
  EXPECT_EQ((W(1) << 64) - 1, W(UINT64_MAX));
  EXPECT_EQ(max + 1, min);  // wraps
  EXPECT_LT(min, max);
  EXPECT_LT(W(-1), W(0));
  EXPECT_GT(W(1) << 64, W(UINT64_MAX));
  EXPECT_EQ(int32_t(W(0x1'2345'6789)), int32_t(0x2345'6789));
  // To double: rounded once, to the nearest (ties to even).
  EXPECT_EQ(double(W(1) << 100), 0x1p100);
  EXPECT_EQ(double(min), -0x1p127);
  EXPECT_EQ(double((W(1) << 64) + (W(1) << 11)), 0x1p64);                    // a tie: to even
  EXPECT_EQ(double((W(1) << 64) + (W(1) << 11) + 1), 0x1p64 + 0x1p12);       // past the tie
  EXPECT_EQ(double((W(1) << 80) + (W(3) << 27)), 0x1p80 + 0x1p29);           // a tie: to even, up
  EXPECT_EQ(double(-((W(1) << 90) + 1)), -0x1p90);
}

// a = (a / b) b + a % b, |a % b| < |b| with a's sign, and a product divided
// by one factor gives the other, for operands of every size.
TEST(WideInt128, DivisionAndProductsHoldTheirIdentities) {
  std::mt19937_64 random(116);
  for (int n = 0; n < 100000; ++n) {
    const W a = Operand(random), b = Operand(random);
    if (b == 0) continue;
    const W q = a / b, r = a % b;
    ASSERT_EQ(q * b + r, a);
    const W absR = r < 0 ? -r : r, absB = b < 0 ? -b : b;
    ASSERT_LT(absR, absB);
    ASSERT_TRUE(r == 0 || (r < 0) == (a < 0));
    const W small = W(int64_t(random()) >> (random() % 64));
    const W factor = W(int64_t(random()) >> (random() % 64));
    if (factor != 0) {
      ASSERT_EQ(small * factor / factor, small);
    }
  }
}

#if defined(__SIZEOF_INT128__)
// Where the compiler has __int128, every operation gives its results.
TEST(WideInt128, AgreesWithTheCompilersInt128) {
  std::mt19937_64 random(2038);
  auto native = [](W v) {
    return (static_cast<__int128>(int64_t(v >> 64)) << 64) | static_cast<__int128>(uint64_t(v));
  };
  for (int n = 0; n < 100000; ++n) {
    const W a = Operand(random), b = Operand(random);
    const __int128 x = native(a), y = native(b);
    const int shift = int(random() % 128);
    ASSERT_EQ(native(a + b), __int128(static_cast<unsigned __int128>(x) + static_cast<unsigned __int128>(y)));
    ASSERT_EQ(native(a - b), __int128(static_cast<unsigned __int128>(x) - static_cast<unsigned __int128>(y)));
    ASSERT_EQ(native(a * b), __int128(static_cast<unsigned __int128>(x) * static_cast<unsigned __int128>(y)));
    ASSERT_EQ(native(a >> shift), x >> shift);
    ASSERT_EQ(native(a << shift), __int128(static_cast<unsigned __int128>(x) << shift));
    ASSERT_EQ(a < b, x < y);
    ASSERT_EQ(a == b, x == y);
    ASSERT_EQ(double(a), double(x));
    if (b != 0 && !(x == std::numeric_limits<__int128>::min() && y == -1)) {
      ASSERT_EQ(native(a / b), x / y);
      ASSERT_EQ(native(a % b), x % y);
    }
  }
}
#endif

}  // namespace
}  // namespace ostrel
