// Netpbm: P1 to P6 (bitmap, greymap and pixmap, each ASCII or binary) and P7 (PAM).
#include <array>

#include "image/byte_reader.hpp"
#include "image/decode.hpp"

namespace tolvar::image {

namespace {

constexpr std::string_view kFormat = "PNM";

bool is_pnm_space(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Skips white space and comments ("#" to the end of the line).
void skip_space(ByteReader& in) {
  while (in.has(1)) {
    const std::uint8_t c = in.peek();
    if (c == '#') {
      while (in.has(1) && in.peek() != '\n' && in.peek() != '\r') in.u8();
    } else if (is_pnm_space(c)) {
      in.u8();
    } else {
      return;
    }
  }
}

// A decimal number after optional white space; none when there is no digit or it exceeds
// `max`. Digits beyond the limit are still consumed, one per pass, so the work stays linear.
std::optional<std::uint32_t> read_number(ByteReader& in, std::uint32_t max) {
  skip_space(in);
  if (!in.has(1) || !is_digit(in.peek())) return std::nullopt;
  std::uint64_t v = 0;
  bool over = false;
  while (in.has(1) && is_digit(in.peek())) {
    v = v * 10 + (in.u8() - '0');
    if (v > max) { over = true; v = max; }
  }
  if (over) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

struct PnmImage {
  std::uint32_t width = 0, height = 0, depth = 1, maxval = 1;
  bool ascii = false;
  bool packed_bits = false;  // P1 and P4: one bit per pixel, 1 is black
};

// P7: "WIDTH", "HEIGHT", "DEPTH", "MAXVAL" and "TUPLTYPE" lines up to "ENDHDR".
Decoded<PnmImage> read_pam_header(ByteReader& in) {
  PnmImage img;
  std::optional<std::uint32_t> width, height, depth, maxval;
  std::string_view tupltype;
  std::string tupl_storage;
  for (;;) {
    skip_space(in);
    if (!in.has(1)) return decode_error(kFormat, "truncated PAM header");
    std::string key;
    while (in.has(1) && !is_pnm_space(in.peek()) && key.size() < 16) key += static_cast<char>(in.u8());
    if (key == "ENDHDR") break;
    if (key == "WIDTH" || key == "HEIGHT" || key == "DEPTH" || key == "MAXVAL") {
      auto v = read_number(in, UINT32_MAX);
      if (!v) return decode_error(kFormat, "bad PAM header value");
      (key == "WIDTH" ? width : key == "HEIGHT" ? height : key == "DEPTH" ? depth : maxval) = *v;
    } else if (key == "TUPLTYPE") {
      while (in.has(1) && (in.peek() == ' ' || in.peek() == '\t')) in.u8();
      tupl_storage.clear();
      while (in.has(1) && in.peek() != '\n' && in.peek() != '\r') {
        const char c = static_cast<char>(in.u8());
        if (tupl_storage.size() < 32) tupl_storage += c;
      }
      while (!tupl_storage.empty() && is_pnm_space(static_cast<std::uint8_t>(tupl_storage.back())))
        tupl_storage.pop_back();
      tupltype = tupl_storage;
    } else {
      return decode_error(kFormat, "unknown PAM header line");
    }
  }
  // One line end after ENDHDR, then the raster.
  if (in.peek() == '\r') in.u8();
  if (in.u8() != '\n') return decode_error(kFormat, "truncated PAM header");
  if (!width || !height || !depth || !maxval) return decode_error(kFormat, "incomplete PAM header");
  img.width = *width;
  img.height = *height;
  img.depth = *depth;
  img.maxval = *maxval;
  struct Tuple { std::string_view name; std::uint32_t depth; bool bits; };
  static constexpr std::array<Tuple, 6> kTuples = {{
      {"BLACKANDWHITE", 1, true}, {"BLACKANDWHITE_ALPHA", 2, true}, {"GRAYSCALE", 1, false},
      {"GRAYSCALE_ALPHA", 2, false}, {"RGB", 3, false}, {"RGB_ALPHA", 4, false}}};
  if (tupltype.empty()) {
    if (img.depth < 1 || img.depth > 4) return decode_error(kFormat, "unsupported PAM depth");
  } else {
    const Tuple* t = nullptr;
    for (const Tuple& k : kTuples)
      if (k.name == tupltype) t = &k;
    if (!t) return decode_error(kFormat, "unsupported PAM tuple type");
    if (t->depth != img.depth) return decode_error(kFormat, "PAM depth does not match its tuple type");
    if (t->bits && img.maxval != 1) return decode_error(kFormat, "PAM bitmap with a maxval other than 1");
  }
  return img;
}

// Every sample of a binary raster, `bytes_per_sample` wide, at most maxval.
bool samples_within(Bytes raster, std::uint32_t bytes_per_sample, std::uint32_t maxval) {
  if (bytes_per_sample == 1) {
    if (maxval >= 0xFF) return true;
    for (std::uint8_t b : raster)
      if (b > maxval) return false;
    return true;
  }
  if (maxval >= 0xFFFF) return true;
  for (std::size_t i = 0; i + 1 < raster.size(); i += 2)
    if ((std::uint32_t{raster[i]} << 8 | raster[i + 1]) > maxval) return false;
  return true;
}

}  // namespace

Decoded<ImageSize> decode_pnm(Bytes bytes) {
  ByteReader in(bytes);
  if (!in.has(2) || in.u8() != 'P') return decode_error(kFormat, "not a PNM file");
  const std::uint8_t kind = in.u8();
  if (kind < '1' || kind > '7') return decode_error(kFormat, "not a PNM file");
  if (!is_pnm_space(in.peek())) return decode_error(kFormat, "no white space after the magic number");

  PnmImage img;
  if (kind == '7') {
    auto pam = read_pam_header(in);
    if (!pam) return std::unexpected(pam.error());
    img = *pam;
  } else {
    auto width = read_number(in, UINT32_MAX);
    auto height = read_number(in, UINT32_MAX);
    if (!width || !height) return decode_error(kFormat, "bad width or height");
    img.width = *width;
    img.height = *height;
    img.ascii = kind <= '3';
    img.packed_bits = kind == '1' || kind == '4';
    img.depth = (kind == '3' || kind == '6') ? 3 : 1;
    if (!img.packed_bits) {
      auto maxval = read_number(in, UINT32_MAX);
      if (!maxval) return decode_error(kFormat, "bad maxval");
      img.maxval = *maxval;
    }
    // Exactly one white-space character ends the header.
    if (!is_pnm_space(in.u8())) return decode_error(kFormat, "truncated header");
  }
  if (img.maxval < 1 || img.maxval > 65535) return decode_error(kFormat, "maxval outside 1..65535");
  const std::uint32_t bytes_per_sample = img.maxval > 255 ? 2 : 1;
  auto size = checked_size(kFormat, img.width, img.height, std::uint64_t{img.depth} * bytes_per_sample);
  if (!size) return size;

  const std::uint64_t samples = std::uint64_t{img.width} * img.height * img.depth;
  if (img.ascii) {
    // P1 digits need no separator; P2 and P3 numbers do. Every sample takes at least one byte,
    // so the loop ends with the input.
    for (std::uint64_t i = 0; i < samples; ++i) {
      if (img.packed_bits) {
        skip_space(in);
        const std::uint8_t c = in.u8();
        if (c != '0' && c != '1') return decode_error(kFormat, "bad or missing bitmap sample");
      } else if (!read_number(in, img.maxval)) {
        return decode_error(kFormat, "bad or missing sample");
      }
    }
    return size;
  }
  const std::uint64_t raster_bytes = img.packed_bits
      ? (std::uint64_t{img.width} + 7) / 8 * img.height
      : samples * bytes_per_sample;
  const Bytes raster = in.take(raster_bytes);
  if (!in.ok()) return decode_error(kFormat, "truncated pixel data");
  if (!img.packed_bits && !samples_within(raster, bytes_per_sample, img.maxval))
    return decode_error(kFormat, "sample above maxval");
  return size;
}

}  // namespace tolvar::image
