// The JPEG frame header through libjpeg-turbo: the markers up to the first scan, no pixels.
#pragma once

#include "image/decoded.hpp"

namespace tolvar::image {

struct JpegHeader {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t components = 0;  // 1, 3 or 4; other counts are refused; 0: tables only, no frame
};

Decoded<JpegHeader> read_jpeg_header(Bytes bytes);

}  // namespace tolvar::image
