// QOI: a 14-byte header, a stream of pixel operations covering exactly width × height pixels,
// and an 8-byte end marker.
#include "image/byte_reader.hpp"
#include "image/decode.hpp"

namespace tolvar::image {

namespace {

constexpr std::uint8_t kOpRgb = 0xFE;
constexpr std::uint8_t kOpRgba = 0xFF;
constexpr std::uint8_t kEndMarker[8] = {0, 0, 0, 0, 0, 0, 0, 1};

}  // namespace

Decoded<ImageSize> decode_qoi(Bytes bytes) {
  constexpr std::string_view kFormat = "QOI";
  ByteReader in(bytes);
  if (!in.accept("qoif")) return decode_error(kFormat, "not a QOI file");
  const std::uint32_t width = in.u32be();
  const std::uint32_t height = in.u32be();
  const std::uint8_t channels = in.u8();
  const std::uint8_t colorspace = in.u8();
  if (!in.ok()) return decode_error(kFormat, "truncated header");
  if (channels != 3 && channels != 4) return decode_error(kFormat, "channel count not 3 or 4");
  if (colorspace > 1) return decode_error(kFormat, "unknown colour space");
  auto size = checked_size(kFormat, width, height, channels);
  if (!size) return size;

  // Every operation gives a well-defined pixel whatever its values; what can be wrong is the
  // count: operations ending before the last pixel, a run beyond it, or no end marker after it.
  std::uint64_t left = std::uint64_t{width} * height;
  while (left > 0) {
    const std::uint8_t op = in.u8();
    if (!in.ok()) return decode_error(kFormat, "truncated pixel data");
    std::uint64_t count = 1;
    if (op == kOpRgb) in.skip(3);
    else if (op == kOpRgba) in.skip(4);
    else if ((op & 0xC0) == 0x80) in.skip(1);  // luma: one more byte
    else if ((op & 0xC0) == 0xC0) count = (op & 0x3F) + 1u;  // run
    if (!in.ok()) return decode_error(kFormat, "truncated pixel data");
    if (count > left) return decode_error(kFormat, "run beyond the last pixel");
    left -= count;
  }
  const Bytes end = in.take(sizeof kEndMarker);
  if (!in.ok()) return decode_error(kFormat, "missing end marker");
  for (std::size_t i = 0; i < sizeof kEndMarker; ++i)
    if (end[i] != kEndMarker[i]) return decode_error(kFormat, "bad end marker");
  return size;
}

}  // namespace tolvar::image
