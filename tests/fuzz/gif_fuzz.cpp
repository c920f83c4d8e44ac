// The gif decoder of the decoding facility: any bytes give a size or a failure text.
#include <cstddef>
#include <cstdint>

#include "image/decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)tolvar::image::decode_gif(tolvar::image::Bytes(data, size));
  return 0;
}
