// Fuzz target: the dds decoder over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "image/decode.hpp"
#include "decoded_size_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tolvar::image::fuzz::check(tolvar::image::decode_dds({data, size}));
  return 0;
}
