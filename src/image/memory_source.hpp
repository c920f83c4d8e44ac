// A read cursor over an in-memory file, for libraries that pull their input through callbacks.
#pragma once

#include <algorithm>
#include <cstring>

#include "image/decoded.hpp"

namespace tolvar::image {

struct MemorySource {
  Bytes bytes;
  std::size_t pos = 0;  // may lie past the end after a seek; reads then give nothing

  // Copies up to n bytes to out and returns how many it copied.
  std::size_t read(void* out, std::size_t n) {
    const std::size_t left = pos < bytes.size() ? bytes.size() - pos : 0;
    const std::size_t k = std::min(n, left);
    if (k == 0) return 0;
    std::memcpy(out, bytes.data() + pos, k);
    pos += k;
    return k;
  }
};

}  // namespace tolvar::image
