// The device-independent bitmap inside BMP files and icons, shared by the two decoders.
#pragma once

#include <optional>

#include "image/decoded.hpp"

namespace tolvar::image {

// Decodes the bitmap whose header starts `dib`. A BMP file gives the pixel data's offset from
// the start of `dib`; an icon leaves it out (the pixels follow the colour table), stores twice
// the height and follows the colour pixels with a 1-bit transparency mask.
Decoded<ImageSize> decode_dib(Bytes dib, std::optional<std::uint64_t> pixel_offset, bool icon);

}  // namespace tolvar::image
