// PNG through libpng, under a caller's memory limit: the header alone, or the first frame's
// samples exactly as stored (no transformations), rows without filter bytes.
#pragma once

#include <optional>
#include <vector>

#include "image/decoded.hpp"

namespace tolvar::image {

struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bit_depth = 0;
  std::uint8_t color_type = 0;  // 0 grey, 2 RGB, 3 indexed, 4 grey + alpha, 6 RGB + alpha
};

Decoded<PngHeader> read_png_header(Bytes bytes, std::size_t memory_limit);

// The byte size of one decoded frame, or nothing when it does not fit a size_t.
std::optional<std::size_t> png_frame_size(const PngHeader& header);

// The first frame, png_frame_size(header) bytes; damaged pixel data fails.
Decoded<std::vector<std::uint8_t>> decode_png_frame(Bytes bytes, std::size_t memory_limit);

}  // namespace tolvar::image
