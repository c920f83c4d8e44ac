// DDS: "DDS ", a 124-byte header, then the main surface: DXT1, DXT3 or DXT5 blocks, or
// uncompressed RGB or luminance pixels. Later mipmap levels and surfaces are not read.
#include "image/byte_reader.hpp"
#include "image/decode.hpp"

namespace tolvar::image {

namespace {

constexpr std::string_view kFormat = "DDS";
constexpr std::uint32_t kPfAlphaPixels = 0x1, kPfFourCc = 0x4, kPfRgb = 0x40, kPfLuminance = 0x20000;

constexpr std::uint32_t fourcc(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

}  // namespace

Decoded<ImageSize> decode_dds(Bytes bytes) {
  ByteReader in(bytes);
  if (!in.accept("DDS ")) return decode_error(kFormat, "not a DDS file");
  if (in.u32le() != 124) return decode_error(kFormat, "bad header size");
  in.skip(4);  // flags
  const std::uint32_t height = in.u32le();
  const std::uint32_t width = in.u32le();
  in.skip(4 + 4 + 4 + 44);  // pitch or linear size, depth, mipmap count, reserved
  if (in.u32le() != 32) return decode_error(kFormat, "bad pixel format size");
  const std::uint32_t pf_flags = in.u32le();
  const std::uint32_t code = in.u32le();
  const std::uint32_t bit_count = in.u32le();
  in.skip(16 + 20);  // channel masks, capabilities, reserved
  if (!in.ok()) return decode_error(kFormat, "truncated header");

  auto size = checked_size(kFormat, width, height, 4);
  if (!size) return size;
  // Every block and every pixel value decodes to some colour, so the surface is whole exactly
  // when all its bytes are there.
  std::uint64_t surface = 0;
  if (pf_flags & kPfFourCc) {
    std::uint64_t block = 0;
    if (code == fourcc("DXT1")) block = 8;
    else if (code == fourcc("DXT3") || code == fourcc("DXT5")) block = 16;
    else return decode_error(kFormat, "unsupported compression");
    surface = (std::uint64_t{width} + 3) / 4 * ((std::uint64_t{height} + 3) / 4) * block;
  } else if (pf_flags & (kPfRgb | kPfLuminance | kPfAlphaPixels)) {
    if (bit_count == 0 || bit_count > 32 || bit_count % 8 != 0)
      return decode_error(kFormat, "unsupported bit count");
    surface = std::uint64_t{width} * height * (bit_count / 8);
  } else {
    return decode_error(kFormat, "unsupported pixel format");
  }
  if (!in.has(surface)) return decode_error(kFormat, "truncated pixel data");
  return size;
}

}  // namespace tolvar::image
