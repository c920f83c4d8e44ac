// The image decoding facility: a format recognised from its leading bytes, decoded in full under
// kAllocationLimit, its pixel size reported. Anything else, damaged pixel data included, fails.
#pragma once

#include <optional>

#include "image/decoded.hpp"

namespace tolvar::image {

enum class ImageFormat : std::uint8_t {
  Png, Jpeg, Gif, WebP, Tiff, Dds, Bmp, Ico, Hdr, Avif, OpenExr, Qoi, Pnm, Farbfeld,
};

std::optional<ImageFormat> recognise_format(Bytes bytes);

Decoded<ImageSize> decode_image(Bytes bytes);

// One decoder per format, each decoding the whole first image and throwing the pixels away.
// Library-backed:
Decoded<ImageSize> decode_png(Bytes bytes);
Decoded<ImageSize> decode_jpeg(Bytes bytes);
Decoded<ImageSize> decode_gif(Bytes bytes);
Decoded<ImageSize> decode_webp(Bytes bytes);
Decoded<ImageSize> decode_tiff(Bytes bytes);
Decoded<ImageSize> decode_exr(Bytes bytes);
// Our own, small and bounded:
Decoded<ImageSize> decode_pnm(Bytes bytes);
Decoded<ImageSize> decode_bmp(Bytes bytes);
Decoded<ImageSize> decode_ico(Bytes bytes);
Decoded<ImageSize> decode_dds(Bytes bytes);
Decoded<ImageSize> decode_hdr(Bytes bytes);
Decoded<ImageSize> decode_farbfeld(Bytes bytes);
Decoded<ImageSize> decode_qoi(Bytes bytes);

}  // namespace tolvar::image
