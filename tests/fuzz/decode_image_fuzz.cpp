// Fuzz target: format recognition and dispatch over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "image/decode.hpp"
#include "decoded_size_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tolvar::image::fuzz::check(tolvar::image::decode_image({data, size}));
  return 0;
}
