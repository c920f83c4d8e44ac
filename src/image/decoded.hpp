// What every image decoder returns: a value, or the decoder's own readable text of what is wrong.
// The facility knows nothing of documents; callers wrap the text into their own errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace tolvar::image {

template <class T>
using Decoded = std::expected<T, std::string>;

using Bytes = std::span<const std::uint8_t>;

// No decoder allocates more than this for one image; a header announcing more fails at once.
inline constexpr std::size_t kAllocationLimit = std::size_t{1} << 29;  // 512 MiB

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ImageSize&) const = default;
};

}  // namespace tolvar::image
