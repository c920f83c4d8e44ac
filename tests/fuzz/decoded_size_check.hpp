// What every decoder's result must satisfy, whatever the input: a success names pixels, and no
// more of them than the allocation limit allows at one byte each.
#pragma once

#include <cstdlib>

#include "image/decoded.hpp"

namespace tolvar::image::fuzz {

inline void check(const Decoded<ImageSize>& r) {
  if (!r) {
    if (r.error().empty()) std::abort();
    return;
  }
  const std::uint64_t pixels = std::uint64_t{r->width} * r->height;
  if (pixels == 0 || pixels > kAllocationLimit) std::abort();
}

}  // namespace tolvar::image::fuzz
