// The allocation budget every decoder checks before it allocates a frame.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>

#include "base/number_text.hpp"

namespace tolvar::image {

// True when the product of the factors is at most `limit`; never overflows.
inline bool product_within(std::initializer_list<std::uint64_t> factors, std::uint64_t limit) {
  std::uint64_t p = 1;
  for (std::uint64_t f : factors) {
    if (f != 0 && p > limit / f) return false;
    p *= f;
  }
  return p <= limit;
}

// The text of a failed budget check.
inline std::string limit_exceeded(std::uint64_t needed, std::uint64_t limit) {
  std::string s = "memory limit exceeded: frame needs ";
  base::append_uint(s, needed);
  s += " bytes, limit ";
  base::append_uint(s, limit);
  return s;
}

// As limit_exceeded, for a product that may not fit 64 bits.
inline std::string limit_exceeded(std::initializer_list<std::uint64_t> factors,
                                  std::uint64_t limit) {
  std::uint64_t p = 1;
  bool overflow = false;
  for (std::uint64_t f : factors) overflow |= __builtin_mul_overflow(p, f, &p);
  if (overflow) {
    std::string s = "memory limit exceeded: frame size overflows, limit ";
    base::append_uint(s, limit);
    return s;
  }
  return limit_exceeded(p, limit);
}

// A buffer the decoder only writes into, left uninitialised so that a frame that fails early
// costs no more than the pages it touched. Null when the memory is not there.
inline std::unique_ptr<std::uint8_t[]> scratch_buffer(std::size_t size) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]);
}

}  // namespace tolvar::image
