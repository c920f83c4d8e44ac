// BMP: the file header, then a bitmap with a core, info, V2 to V5 header; 1, 4, 8, 16, 24 or 32
// bits per pixel; uncompressed, RLE4, RLE8 or bit fields; rows bottom-up or top-down.
#include <algorithm>

#include "image/byte_reader.hpp"
#include "image/decode.hpp"
#include "image/dib.hpp"

namespace tolvar::image {

namespace {

constexpr std::string_view kFormat = "BMP";

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

struct DibHeader {
  std::uint32_t header_size = 0;
  std::int64_t width = 0, height = 0;  // height < 0: rows top-down
  std::uint32_t bits = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colours_used = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  std::uint32_t mask_count = 0;
};

// A mask of one run of set bits (or none) that fits the pixel.
bool valid_mask(std::uint32_t mask, std::uint32_t bits) {
  if (bits < 32 && (mask >> bits) != 0) return false;
  if (mask == 0) return true;
  const std::uint32_t low = mask & (~mask + 1);
  return ((mask + low) & mask) == 0;
}

Decoded<DibHeader> read_header(ByteReader& in) {
  DibHeader h;
  h.header_size = in.u32le();
  if (!in.ok()) return decode_error(kFormat, "truncated header");
  switch (h.header_size) {
    case 12:  // core header: 16-bit sizes, no compression
      h.width = in.u16le();
      h.height = in.u16le();
      if (in.u16le() != 1) return decode_error(kFormat, "plane count not 1");
      h.bits = in.u16le();
      break;
    case 40: case 52: case 56: case 108: case 124: {
      h.width = in.i32le();
      h.height = in.i32le();
      if (in.u16le() != 1) return decode_error(kFormat, "plane count not 1");
      h.bits = in.u16le();
      h.compression = in.u32le();
      in.skip(12);  // image size, resolution
      h.colours_used = in.u32le();
      in.skip(4);   // important colours
      // Masks sit in the header from V2 on, after it for a plain info header.
      h.mask_count = h.header_size == 52 ? 3 : h.header_size == 40 ? 0 : 4;
      for (std::uint32_t i = 0; i < h.mask_count; ++i) h.masks[i] = in.u32le();
      in.skip(h.header_size - 40 - 4 * h.mask_count);
      if (h.header_size == 40 && (h.compression == kBitFields || h.compression == kAlphaBitFields)) {
        h.mask_count = h.compression == kBitFields ? 3 : 4;
        for (std::uint32_t i = 0; i < h.mask_count; ++i) h.masks[i] = in.u32le();
      }
      break;
    }
    default:
      return decode_error(kFormat, "unsupported header size");
  }
  if (!in.ok()) return decode_error(kFormat, "truncated header");
  return h;
}

// RLE8 and RLE4: runs and literal stretches, with codes for the end of a row, the end of the
// bitmap and a jump ahead. Nothing may land outside the bitmap or name a colour beyond the
// table; the data must reach the end-of-bitmap code. Runs are counted, not walked, so the work
// follows the input.
Decoded<void> check_rle(ByteReader& in, std::uint32_t width, std::uint32_t height, bool four,
                        std::uint32_t colours) {
  std::uint64_t x = 0, y = 0;
  auto index_ok = [&](std::uint8_t byte, std::uint64_t count) {
    // In RLE4 a byte holds two indices, used alternately.
    if (!four) return byte < colours;
    return (byte >> 4) < colours && (count < 2 || (byte & 0xF) < colours);
  };
  for (;;) {
    const std::uint8_t count = in.u8();
    const std::uint8_t code = in.u8();
    if (!in.ok()) return decode_error(kFormat, "truncated RLE data");
    if (count > 0) {
      if (y >= height || x + count > width) return decode_error(kFormat, "RLE run outside the bitmap");
      if (!index_ok(code, count)) return decode_error(kFormat, "colour index beyond the table");
      x += count;
    } else if (code == 0) {  // end of row
      if (y >= height) return decode_error(kFormat, "RLE row beyond the bitmap");
      x = 0;
      ++y;
    } else if (code == 1) {  // end of bitmap
      return {};
    } else if (code == 2) {  // jump right and down
      const std::uint8_t dx = in.u8();
      const std::uint8_t dy = in.u8();
      if (!in.ok()) return decode_error(kFormat, "truncated RLE data");
      x += dx;
      y += dy;
      if (x > width || y > height || (y == height && x > 0))
        return decode_error(kFormat, "RLE jump outside the bitmap");
    } else {  // a literal stretch of `code` pixels, padded to a 16-bit boundary
      if (y >= height || x + code > width) return decode_error(kFormat, "RLE run outside the bitmap");
      const std::uint32_t data = four ? (code + 1u) / 2 : code;
      const Bytes literal = in.take(data + (data & 1));
      if (!in.ok()) return decode_error(kFormat, "truncated RLE data");
      for (std::uint32_t i = 0; i < data; ++i) {
        const std::uint64_t left = four ? code - 2u * i : 1;
        if (!index_ok(literal[i], left)) return decode_error(kFormat, "colour index beyond the table");
      }
      x += code;
    }
  }
}

// Uncompressed rows, each padded to 32 bits; with a colour table every index must name one.
Decoded<void> check_rows(Bytes pixels, std::uint32_t width, std::uint32_t height,
                         std::uint32_t bits, std::uint32_t colours) {
  const std::uint64_t stride = (std::uint64_t{width} * bits + 31) / 32 * 4;
  if (pixels.size() < stride * height) return decode_error(kFormat, "truncated pixel data");
  if (bits > 8 || colours >= (1u << bits)) return {};
  const std::uint32_t mask = (1u << bits) - 1;
  for (std::uint64_t y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels.data() + y * stride;
    for (std::uint64_t x = 0; x < width; ++x) {
      const std::uint64_t bit = x * bits;
      const std::uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
      if (index >= colours) return decode_error(kFormat, "colour index beyond the table");
    }
  }
  return {};
}

}  // namespace

Decoded<ImageSize> decode_dib(Bytes dib, std::optional<std::uint64_t> pixel_offset, bool icon) {
  ByteReader in(dib);
  auto header = read_header(in);
  if (!header) return std::unexpected(header.error());
  const DibHeader& h = *header;
  if (h.width <= 0 || h.height == 0) return decode_error(kFormat, "bad width or height");
  const bool top_down = h.height < 0;
  std::uint64_t height = top_down ? static_cast<std::uint64_t>(-h.height)
                                  : static_cast<std::uint64_t>(h.height);
  const auto width = static_cast<std::uint64_t>(h.width);
  if (icon) {
    if (top_down || height % 2 != 0) return decode_error(kFormat, "icon bitmap without its mask");
    height /= 2;
  }
  switch (h.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return decode_error(kFormat, "unsupported bit depth");
  }
  switch (h.compression) {
    case kRgb: break;
    case kRle8:
    case kRle4:
      if (h.bits != (h.compression == kRle8 ? 8u : 4u)) return decode_error(kFormat, "RLE with the wrong bit depth");
      if (top_down) return decode_error(kFormat, "RLE bitmap stored top-down");
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (h.bits != 16 && h.bits != 32) return decode_error(kFormat, "bit fields with the wrong bit depth");
      for (std::uint32_t i = 0; i < h.mask_count; ++i)
        if (!valid_mask(h.masks[i], h.bits)) return decode_error(kFormat, "bad colour mask");
      break;
    default:
      return decode_error(kFormat, "unsupported compression");
  }
  auto size = checked_size(kFormat, width, height, 4);
  if (!size) return size;

  // The colour table: 3-byte entries after a core header, 4-byte ones otherwise.
  // Without a count the table is full size, or as much of it as fits before the pixels.
  std::uint32_t colours = 0;
  if (h.bits <= 8) {
    const std::uint32_t full = 1u << h.bits;
    const std::uint32_t entry = h.header_size == 12 ? 3 : 4;
    if (h.colours_used > full) return decode_error(kFormat, "colour table larger than the bit depth allows");
    colours = h.colours_used == 0 ? full : h.colours_used;
    if (h.colours_used == 0 && pixel_offset && *pixel_offset >= in.pos())
      colours = static_cast<std::uint32_t>(std::min<std::uint64_t>(full, (*pixel_offset - in.pos()) / entry));
    in.skip(std::uint64_t{colours} * entry);
    if (!in.ok()) return decode_error(kFormat, "truncated colour table");
  }
  const std::uint64_t offset = pixel_offset.value_or(in.pos());
  if (offset < in.pos() || offset > dib.size()) return decode_error(kFormat, "pixel data offset outside the file");
  ByteReader pixels(dib, static_cast<std::size_t>(offset));
  const auto w32 = static_cast<std::uint32_t>(width);
  const auto h32 = static_cast<std::uint32_t>(height);
  if (h.compression == kRle8 || h.compression == kRle4) {
    if (auto r = check_rle(pixels, w32, h32, h.compression == kRle4, colours); !r)
      return std::unexpected(r.error());
  } else {
    const Bytes rest = pixels.take(pixels.remaining());
    if (auto r = check_rows(rest, w32, h32, h.bits, colours); !r) return std::unexpected(r.error());
    pixels = ByteReader(rest, 0);
    pixels.skip((std::uint64_t{w32} * h.bits + 31) / 32 * 4 * h32);
  }
  if (icon) {
    // The transparency mask: 1 bit per pixel, rows padded to 32 bits.
    if (!pixels.has((width + 31) / 32 * 4 * height)) return decode_error(kFormat, "truncated icon mask");
  }
  return size;
}

Decoded<ImageSize> decode_bmp(Bytes bytes) {
  ByteReader in(bytes);
  if (!in.accept("BM")) return decode_error(kFormat, "not a BMP file");
  in.skip(8);  // file size, reserved
  const std::uint32_t offset = in.u32le();
  if (!in.ok()) return decode_error(kFormat, "truncated file header");
  if (offset < 14) return decode_error(kFormat, "pixel data offset outside the file");
  return decode_dib(bytes.subspan(14), std::uint64_t{offset} - 14, false);
}

}  // namespace tolvar::image
