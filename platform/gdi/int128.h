// A signed 128-bit integer for the exact sums of products that the
// rasteriser, the map geometry, the contours and the job layer's hit test
// evaluate wide enough that no product wraps. GCC's __int128 where the
// target has it (x86-64, arm64); a 32-bit target (armhf) has none, and
// takes WideInt128, two's complement in two 64-bit halves, with the same
// results: C's truncating division and remainder, an arithmetic right
// shift, wrapping at 128 bits.
#pragma once
#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>

namespace ostrel {

class WideInt128 {
 public:
  constexpr WideInt128() = default;
  template <std::integral T>
  constexpr WideInt128(T v) : low_(uint64_t(v)) {  // NOLINT: converts as a built-in integer does
    if constexpr (std::signed_integral<T>) high_ = v < 0 ? -1 : 0;
  }

  template <std::integral T>
  explicit constexpr operator T() const {
    return T(low_);
  }
  // Rounded to the nearest double (ties to even), as GCC converts __int128:
  // the leading 64 bits with a sticky bit for those below, which the
  // hardware rounds once, then scaled exactly.
  explicit operator double() const {
    if (high_ == INT64_MIN && low_ == 0) return -0x1p127;  // has no positive twin
    if (IsNegative()) return -double(-*this);
    if (high_ == 0) return double(low_);
    int shift = 64;
    for (uint64_t h = uint64_t(high_); h != 0; h >>= 1) ++shift;
    shift -= 64;  // the bits past the leading 64
    const WideInt128 top = *this >> shift;
    const bool sticky = (*this - (top << shift)) != 0;
    return std::ldexp(double(top.low_ | (sticky ? 1 : 0)), shift);
  }

  friend constexpr WideInt128 operator+(WideInt128 a, WideInt128 b) {
    WideInt128 r;
    r.low_ = a.low_ + b.low_;
    r.high_ = int64_t(uint64_t(a.high_) + uint64_t(b.high_) + (r.low_ < a.low_ ? 1 : 0));
    return r;
  }
  friend constexpr WideInt128 operator-(WideInt128 a) { return ~a + WideInt128(1); }
  friend constexpr WideInt128 operator~(WideInt128 a) {
    WideInt128 r;
    r.low_ = ~a.low_;
    r.high_ = ~a.high_;
    return r;
  }
  friend constexpr WideInt128 operator-(WideInt128 a, WideInt128 b) { return a + -b; }
  friend constexpr WideInt128 operator*(WideInt128 a, WideInt128 b) {
    WideInt128 r = MultiplyHalves(a.low_, b.low_);
    r.high_ = int64_t(uint64_t(r.high_) + a.low_ * uint64_t(b.high_) + uint64_t(a.high_) * b.low_);
    return r;
  }
  friend constexpr WideInt128 operator/(WideInt128 a, WideInt128 b) {
    WideInt128 q, r;
    DivideSigned(a, b, q, r);
    return q;
  }
  friend constexpr WideInt128 operator%(WideInt128 a, WideInt128 b) {
    WideInt128 q, r;
    DivideSigned(a, b, q, r);
    return r;
  }
  friend constexpr WideInt128 operator<<(WideInt128 a, int n) {
    if (n <= 0) return a;
    if (n >= 128) return WideInt128();
    WideInt128 r;
    if (n >= 64) {
      r.high_ = int64_t(a.low_ << (n - 64));
      r.low_ = 0;
    } else {
      r.high_ = int64_t((uint64_t(a.high_) << n) | (a.low_ >> (64 - n)));
      r.low_ = a.low_ << n;
    }
    return r;
  }
  // Arithmetic: the sign is copied in, as GCC's shift of a negative value.
  friend constexpr WideInt128 operator>>(WideInt128 a, int n) {
    if (n <= 0) return a;
    const int64_t fill = a.high_ < 0 ? -1 : 0;
    if (n >= 128) return Of(fill, uint64_t(fill));
    if (n >= 64) return Of(fill, uint64_t(a.high_ >> (n - 64)));
    return Of(a.high_ >> n, (a.low_ >> n) | (uint64_t(a.high_) << (64 - n)));
  }
  constexpr WideInt128& operator+=(WideInt128 b) { return *this = *this + b; }
  constexpr WideInt128& operator-=(WideInt128 b) { return *this = *this - b; }
  constexpr WideInt128& operator*=(WideInt128 b) { return *this = *this * b; }
  constexpr WideInt128& operator/=(WideInt128 b) { return *this = *this / b; }
  constexpr WideInt128& operator--() { return *this -= 1; }
  constexpr WideInt128& operator++() { return *this += 1; }

  friend constexpr bool operator==(WideInt128 a, WideInt128 b) { return a.high_ == b.high_ && a.low_ == b.low_; }
  friend constexpr std::strong_ordering operator<=>(WideInt128 a, WideInt128 b) {
    if (a.high_ != b.high_) return a.high_ <=> b.high_;
    return a.low_ <=> b.low_;
  }

 private:
  static constexpr WideInt128 Of(int64_t high, uint64_t low) {
    WideInt128 r;
    r.high_ = high;
    r.low_ = low;
    return r;
  }
  constexpr bool IsNegative() const { return high_ < 0; }

  // The full product of two 64-bit halves, from four 32-bit products.
  static constexpr WideInt128 MultiplyHalves(uint64_t a, uint64_t b) {
    const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return Of(int64_t(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32)), (middle << 32) | (p00 & 0xFFFFFFFFu));
  }

  // Unsigned division of a by b (not zero), quotient and remainder; one
  // 64-bit division when both fit in 64 bits, else bit by bit.
  static constexpr void DivideUnsigned(WideInt128 a, WideInt128 b, WideInt128& q, WideInt128& r) {
    if (a.high_ == 0 && b.high_ == 0) {
      q = Of(0, a.low_ / b.low_);
      r = Of(0, a.low_ % b.low_);
      return;
    }
    q = WideInt128();
    r = WideInt128();
    for (int bit = 127; bit >= 0; --bit) {
      r = ShiftLeftLogical(r);
      const uint64_t in = bit >= 64 ? (uint64_t(a.high_) >> (bit - 64)) & 1 : (a.low_ >> bit) & 1;
      r.low_ |= in;
      if (!LessUnsigned(r, b)) {
        r = r - b;
        if (bit >= 64) {
          q.high_ = int64_t(uint64_t(q.high_) | (uint64_t(1) << (bit - 64)));
        } else {
          q.low_ |= uint64_t(1) << bit;
        }
      }
    }
  }
  static constexpr WideInt128 ShiftLeftLogical(WideInt128 a) {
    return Of(int64_t((uint64_t(a.high_) << 1) | (a.low_ >> 63)), a.low_ << 1);
  }
  static constexpr bool LessUnsigned(WideInt128 a, WideInt128 b) {
    if (a.high_ != b.high_) return uint64_t(a.high_) < uint64_t(b.high_);
    return a.low_ < b.low_;
  }
  // C's division: the quotient truncated toward zero, the remainder with
  // the dividend's sign.
  static constexpr void DivideSigned(WideInt128 a, WideInt128 b, WideInt128& q, WideInt128& r) {
    const bool negativeA = a.IsNegative(), negativeB = b.IsNegative();
    DivideUnsigned(negativeA ? -a : a, negativeB ? -b : b, q, r);
    if (negativeA != negativeB) q = -q;
    if (negativeA) r = -r;
  }

  uint64_t low_ = 0;
  int64_t high_ = 0;
};

#if defined(__SIZEOF_INT128__)
using Int128 = __int128;
#else
using Int128 = WideInt128;
#endif

}  // namespace ostrel
