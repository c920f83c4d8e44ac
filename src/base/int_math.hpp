// Integer arithmetic without undefined behaviour. Millipoint geometry is signed 32-bit and wraps
// (two's complement) where sums may overflow; every float-to-integer conversion saturates at the
// target type's limits, with NaN giving 0.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace tolvar::base {

// Wrapping int32 arithmetic, done in uint32_t (modular); the conversion back is modular too.
constexpr int32_t wadd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wsub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t wmul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t wneg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// Truncating division without the two traps of `/`: a divisor of 0 gives 0, and
// INT32_MIN / -1 gives INT32_MAX.
constexpr int32_t div_i32(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return a == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                               : -a;
  return a / b;
}

// Converts a double to integer type T, truncating toward zero and saturating at T's limits;
// NaN gives 0. Range checks come before the cast, which would otherwise be undefined.
template <std::integral T>
constexpr T saturate_cast(double x) {
  if (x != x) return 0;  // NaN
  // 2^digits is the first value beyond T's maximum and is exact as a double.
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
  if (x >= hi) return std::numeric_limits<T>::max();
  if constexpr (std::is_signed_v<T>) {
    if (x <= -hi) return std::numeric_limits<T>::min();
  } else {
    if (x <= -1.0) return 0;
  }
  return static_cast<T>(x);
}

inline int32_t sat_i32(double x) { return saturate_cast<int32_t>(x); }
inline int64_t sat_i64(double x) { return saturate_cast<int64_t>(x); }
inline uint32_t sat_u32(double x) { return saturate_cast<uint32_t>(x); }
inline uint64_t sat_u64(double x) { return saturate_cast<uint64_t>(x); }
inline int16_t sat_i16(double x) { return saturate_cast<int16_t>(x); }
inline int32_t trunc_sat_i32(double x) { return saturate_cast<int32_t>(x); }

// Rounds halves away from zero (std::round; never rint/lrint/nearbyint, which follow the
// rounding mode), then saturates. Rounding first matters: 2147483647.5 rounds beyond the range.
template <std::integral T>
inline T round_saturate_cast(double x) { return saturate_cast<T>(std::round(x)); }
inline int32_t round_sat_i32(double x) { return round_saturate_cast<int32_t>(x); }
inline int64_t round_sat_i64(double x) { return round_saturate_cast<int64_t>(x); }

// Saturating integer arithmetic: the exact result clamped to T's range.
template <std::integral T>
constexpr T saturating_add(T a, std::type_identity_t<T> b) {
  T r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  if constexpr (std::is_signed_v<T>) return b < 0 ? std::numeric_limits<T>::min()
                                                  : std::numeric_limits<T>::max();
  else return std::numeric_limits<T>::max();
}
template <std::integral T>
constexpr T saturating_sub(T a, std::type_identity_t<T> b) {
  T r;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  if constexpr (std::is_signed_v<T>) return b > 0 ? std::numeric_limits<T>::min()
                                                  : std::numeric_limits<T>::max();
  else return 0;
}
template <std::integral T>
constexpr T saturating_mul(T a, std::type_identity_t<T> b) {
  T r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  if constexpr (std::is_signed_v<T>) return (a < 0) != (b < 0) ? std::numeric_limits<T>::min()
                                                               : std::numeric_limits<T>::max();
  else return std::numeric_limits<T>::max();
}

// Narrows a 64-bit value to int32, clamping at the limits.
constexpr int32_t clamp_to_i32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace tolvar::base
