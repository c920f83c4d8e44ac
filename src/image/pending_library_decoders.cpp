// Stand-ins for the library-backed decoders until they land: each refuses its input.
#include "image/decode.hpp"

namespace tolvar::image {

namespace {
Decoded<ImageSize> pending(Bytes) { return std::unexpected(std::string("decoder not built yet")); }
}  // namespace

Decoded<ImageSize> decode_png(Bytes b) { return pending(b); }
Decoded<ImageSize> decode_jpeg(Bytes b) { return pending(b); }
Decoded<ImageSize> decode_gif(Bytes b) { return pending(b); }
Decoded<ImageSize> decode_webp(Bytes b) { return pending(b); }
Decoded<ImageSize> decode_tiff(Bytes b) { return pending(b); }
Decoded<ImageSize> decode_exr(Bytes b) { return pending(b); }

}  // namespace tolvar::image
