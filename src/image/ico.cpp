// ICO: a directory of images, each a bitmap (without file header, twice its height, followed by
// a transparency mask) or a PNG file. The largest entry is decoded and its size reported.
#include <algorithm>

#include "image/byte_reader.hpp"
#include "image/decode.hpp"
#include "image/dib.hpp"

namespace tolvar::image {

namespace {

constexpr std::string_view kFormat = "ICO";
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

struct Entry {
  std::uint32_t width = 0, height = 0, bits = 0;
  std::uint32_t size = 0, offset = 0;
};

// A directory size byte: 0 stands for 256.
std::uint32_t dimension(std::uint8_t b) { return b == 0 ? 256 : b; }

bool larger(const Entry& a, const Entry& b) {
  const std::uint64_t pa = std::uint64_t{a.width} * a.height, pb = std::uint64_t{b.width} * b.height;
  return pa != pb ? pa > pb : a.bits > b.bits;
}

// The directory's byte stands for the stored size; 0 also for sizes above 256, which it cannot
// hold.
bool agrees(std::uint32_t stored, std::uint32_t listed) {
  return stored == listed || (listed == 256 && stored > 256);
}

}  // namespace

Decoded<ImageSize> decode_ico(Bytes bytes) {
  ByteReader in(bytes);
  if (in.u16le() != 0 || in.u16le() != 1) return decode_error(kFormat, "not an icon file");
  const std::uint16_t count = in.u16le();
  if (!in.ok()) return decode_error(kFormat, "truncated header");
  if (count == 0) return decode_error(kFormat, "icon without images");
  std::optional<Entry> best;
  for (std::uint16_t i = 0; i < count; ++i) {
    Entry e;
    e.width = dimension(in.u8());
    e.height = dimension(in.u8());
    in.skip(4);  // colour count, reserved, planes
    e.bits = in.u16le();
    e.size = in.u32le();
    e.offset = in.u32le();
    if (!in.ok()) return decode_error(kFormat, "truncated directory");
    if (std::uint64_t{e.offset} + e.size > bytes.size()) return decode_error(kFormat, "image data outside the file");
    if (!best || larger(e, *best)) best = e;
  }
  const Bytes data = bytes.subspan(best->offset, best->size);
  const bool png = data.size() >= sizeof kPngSignature &&
                   std::equal(std::begin(kPngSignature), std::end(kPngSignature), data.begin());
  auto size = png ? decode_png(data) : decode_dib(data, std::nullopt, true);
  if (!size) return size;
  if (!agrees(size->width, best->width) || !agrees(size->height, best->height))
    return decode_error(kFormat, "image size differs from the directory's");
  return size;
}

}  // namespace tolvar::image
