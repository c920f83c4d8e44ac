// Farbfeld: "farbfeld", big-endian 32-bit width and height, then 16-bit RGBA samples.
#include "image/byte_reader.hpp"
#include "image/decode.hpp"

namespace tolvar::image {

Decoded<ImageSize> decode_farbfeld(Bytes bytes) {
  constexpr std::string_view kFormat = "Farbfeld";
  ByteReader in(bytes);
  if (!in.accept("farbfeld")) return decode_error(kFormat, "not a Farbfeld file");
  const std::uint32_t width = in.u32be();
  const std::uint32_t height = in.u32be();
  if (!in.ok()) return decode_error(kFormat, "truncated header");
  auto size = checked_size(kFormat, width, height, 8);
  if (!size) return size;
  // Every sample value is valid, so the pixels are whole exactly when all their bytes are there.
  if (!in.has(std::uint64_t{width} * height * 8)) return decode_error(kFormat, "truncated pixel data");
  return size;
}

}  // namespace tolvar::image
