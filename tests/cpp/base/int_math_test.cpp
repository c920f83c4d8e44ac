/*
 * Tests the integer helpers for int32 wrapping arithmetic, for division that never traps, for
 * saturating and truncating conversions from double to five integer types, for rounding half away
 * from zero, and for saturating integer arithmetic in signed and unsigned types. Each test pins
 * the exact result at the limits of the type, including NaN and the infinities. The closing
 * static_asserts need wadd and saturate_cast to be usable in constant expressions.
 */
#include "base/int_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolvar::base {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(IntMath, WrappingArithmeticIsTwosComplement) {
  EXPECT_EQ(wadd(kMax, 1), kMin);
  EXPECT_EQ(wadd(kMin, -1), kMax);
  EXPECT_EQ(wadd(1000, -250), 750);
  EXPECT_EQ(wsub(kMin, 1), kMax);
  EXPECT_EQ(wsub(0, kMin), kMin);
  EXPECT_EQ(wsub(kMax, -1), kMin);
  // Modulo 2^32: 30000 * (2^31 - 1) = 15000 * 2^32 - 30000, and the first term vanishes, leaving
  // -30000.
  EXPECT_EQ(wmul(2147483647, 30000), -30000);  // a huge row span times the row height
  // 2^16 * 2^16 = 2^32, which wraps to exactly 0.
  EXPECT_EQ(wmul(65536, 65536), 0);
  EXPECT_EQ(wmul(-7, 6), -42);
  // +2^31 does not fit in int32, so negating kMin wraps back to kMin.
  EXPECT_EQ(wneg(kMin), kMin);
  EXPECT_EQ(wneg(5), -5);
  // A difference of wrapped prefix sums equals the wrapped direct sum.
  const int32_t w[] = {kMax, kMax, 12345, kMin};
  // The prefix sums overflow twice along the way, yet modular arithmetic makes prefix[4] -
  // prefix[1] equal to w[1] + w[2] + w[3], so range sums stay correct even after wrapping.
  int32_t prefix[5] = {0};
  for (int i = 0; i < 4; ++i) prefix[i + 1] = wadd(prefix[i], w[i]);
  EXPECT_EQ(wsub(prefix[4], prefix[1]), wadd(wadd(w[1], w[2]), w[3]));
}

TEST(IntMath, DivisionTruncatesAndNeverTraps) {
  EXPECT_EQ(div_i32(100000, 3), 33333);
  EXPECT_EQ(div_i32(-100000, 3), -33333);
  EXPECT_EQ(div_i32(7, -2), -3);
  // A zero divisor gives 0 for any dividend, including kMin.
  EXPECT_EQ(div_i32(5, 0), 0);
  EXPECT_EQ(div_i32(kMin, 0), 0);
  // The true quotient 2^31 does not fit in int32, so it is clamped to kMax rather than trapping.
  EXPECT_EQ(div_i32(kMin, -1), kMax);
  EXPECT_EQ(div_i32(kMax, -1), -kMax);
  EXPECT_EQ(div_i32(kMin, 1), kMin);
}

TEST(IntMath, FloatToIntegerSaturatesAndTruncates) {
  struct Case { double x; int32_t i32; int64_t i64; uint32_t u32; uint64_t u64; int16_t i16; };
  // Each row gives one input and its expected result in every target type. Truncation is toward
  // zero (-2.7 gives -2 and -0.9 gives 0), unsigned targets take 0 for any negative input, and NaN
  // of either sign gives 0 everywhere.
  const Case cases[] = {
      {0.0, 0, 0, 0, 0, 0},
      {-0.0, 0, 0, 0, 0, 0},
      {2.9999999999999996, 2, 2, 2, 2, 2},
      {-2.7, -2, -2, 0, 0, -2},
      {-0.9, 0, 0, 0, 0, 0},
      {-1.0, -1, -1, 0, 0, -1},
      {2147483647.9, kMax, 2147483647, 2147483647u, 2147483647u, 32767},
      {2147483648.0, kMax, 2147483648LL, 2147483648u, 2147483648u, 32767},
      {-2147483648.9, kMin, -2147483648LL, 0, 0, -32768},
      {-2147483649.0, kMin, -2147483649LL, 0, 0, -32768},
      {4294967295.5, kMax, 4294967295LL, 4294967295u, 4294967295u, 32767},
      {4294967296.0, kMax, 4294967296LL, 4294967295u, 4294967296u, 32767},
      {9223372036854775807.0, kMax, std::numeric_limits<int64_t>::max(), 4294967295u,
       9223372036854775808u, 32767},
      {-9223372036854775808.0, kMin, std::numeric_limits<int64_t>::min(), 0, 0, -32768},
      {1.8446744073709552e19, kMax, std::numeric_limits<int64_t>::max(), 4294967295u,
       std::numeric_limits<uint64_t>::max(), 32767},
      {1e300, kMax, std::numeric_limits<int64_t>::max(), 4294967295u,
       std::numeric_limits<uint64_t>::max(), 32767},
      {kInf, kMax, std::numeric_limits<int64_t>::max(), 4294967295u,
       std::numeric_limits<uint64_t>::max(), 32767},
      {-kInf, kMin, std::numeric_limits<int64_t>::min(), 0, 0, -32768},
      {kNaN, 0, 0, 0, 0, 0},
      {-kNaN, 0, 0, 0, 0, 0},
      {32767.5, 32767, 32767, 32767, 32767, 32767},
      {-32768.5, -32768, -32768, 0, 0, -32768},
  };
  // sat_i32 and trunc_sat_i32 must agree on every row. The row written as 9223372036854775807.0 is
  // really 2^63 as a double, so int64 saturates to its maximum while uint64 holds
  // 9223372036854775808 exactly.
  for (const auto& c : cases) {
    EXPECT_EQ(sat_i32(c.x), c.i32) << c.x;
    EXPECT_EQ(trunc_sat_i32(c.x), c.i32) << c.x;
    EXPECT_EQ(sat_i64(c.x), c.i64) << c.x;
    EXPECT_EQ(sat_u32(c.x), c.u32) << c.x;
    EXPECT_EQ(sat_u64(c.x), c.u64) << c.x;
    EXPECT_EQ(sat_i16(c.x), c.i16) << c.x;
  }
}

TEST(IntMath, RoundingHalvesAwayFromZeroBeforeSaturating) {
  struct Case { double x; int32_t want; };
  const Case cases[] = {
      {0.5, 1}, {1.5, 2}, {2.5, 3}, {-0.5, -1}, {-2.5, -3}, {0.49999999999999994, 0},
      {2147483646.5, kMax}, {2147483647.5, kMax}, {-2147483648.5, kMin}, {-2147483647.5, kMin},
      {kNaN, 0}, {kInf, kMax}, {-kInf, kMin},
  };
  for (const auto& c : cases) EXPECT_EQ(round_sat_i32(c.x), c.want) << c.x;
  EXPECT_EQ(round_sat_i64(-9.5), -10);
  EXPECT_EQ(round_sat_i64(1e19), std::numeric_limits<int64_t>::max());
}

TEST(IntMath, SaturatingIntegerArithmetic) {
  EXPECT_EQ(saturating_add(kMax, 1), kMax);
  EXPECT_EQ(saturating_add(kMin, -1), kMin);
  // kMin + kMax is -1, which is in range, so it must not be clamped.
  EXPECT_EQ(saturating_add(kMin, kMax), -1);
  EXPECT_EQ(saturating_sub(kMin, 1), kMin);
  EXPECT_EQ(saturating_sub(0, kMin), kMax);
  EXPECT_EQ(saturating_sub(-2, kMax), kMin);
  EXPECT_EQ(saturating_mul(kMax, 2), kMax);
  EXPECT_EQ(saturating_mul(kMin, -1), kMax);
  EXPECT_EQ(saturating_mul(kMin, 2), kMin);
  // -2^16 * 2^16 = -2^32 lies below the range, so the result is kMin.
  EXPECT_EQ(saturating_mul(-65536, 65536), kMin);
  EXPECT_EQ(saturating_mul(-6, 7), -42);
  const int64_t big = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(saturating_add(big, 1), big);   // the 1 takes the type of the first argument
  // Explicit template arguments select the unsigned forms: 3 - 5 clamps to 0, and 2^40 * 2^30 =
  // 2^70 exceeds 2^64 - 1, so it clamps to the maximum.
  EXPECT_EQ(saturating_add<uint64_t>(~0ull, 1), ~0ull);
  EXPECT_EQ(saturating_sub<uint32_t>(3, 5), 0u);
  EXPECT_EQ(saturating_mul<uint64_t>(1ull << 40, 1ull << 30), ~0ull);
  // clamp_to_i32 narrows an int64 to the int32 range by clamping at each end.
  EXPECT_EQ(clamp_to_i32(int64_t(kMax) + 1), kMax);
  EXPECT_EQ(clamp_to_i32(int64_t(kMin) - 1), kMin);
  EXPECT_EQ(clamp_to_i32(-5), -5);
}

static_assert(wadd(kMax, 1) == kMin);
// saturate_cast truncates toward zero, so 3.9 becomes 3.
static_assert(saturate_cast<int32_t>(3.9) == 3);

}  // namespace
}  // namespace tolvar::base
