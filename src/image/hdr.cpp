// Radiance HDR: text header lines up to a blank line, the resolution line (any of the eight
// orientations), then RGBE scanlines, each flat (with the old run code) or run-length encoded
// channel by channel.
#include <string>

#include "image/byte_reader.hpp"
#include "image/decode.hpp"

namespace tolvar::image {

namespace {

constexpr std::string_view kFormat = "HDR";

// One header line without its line feed; none when the input ends first.
std::optional<std::string_view> read_line(ByteReader& in) {
  const std::size_t start = in.pos();
  while (in.has(1) && in.peek() != '\n') in.u8();
  if (!in.has(1)) return std::nullopt;
  const std::size_t end = in.pos();
  in.u8();
  return std::string_view(reinterpret_cast<const char*>(in.data()) + start, end - start);
}

// "-Y 480 +X 640" and the other seven forms: the first axis counts the scanlines, the second
// the pixels in each. The picture is X wide and Y high whichever comes first.
struct Resolution {
  std::uint32_t scanlines = 0, length = 0, width = 0, height = 0;
};

std::optional<std::uint32_t> parse_count(std::string_view& s) {
  std::uint64_t v = 0;
  std::size_t i = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + static_cast<std::uint64_t>(s[i] - '0');
    if (v > UINT32_MAX) return std::nullopt;
  }
  if (i == 0) return std::nullopt;
  s.remove_prefix(i);
  return static_cast<std::uint32_t>(v);
}

std::optional<Resolution> parse_resolution(std::string_view s) {
  char axes[2];
  std::uint32_t counts[2];
  for (int k = 0; k < 2; ++k) {
    if (k == 1) {
      if (s.empty() || s[0] != ' ') return std::nullopt;
      s.remove_prefix(1);
    }
    if (s.size() < 3 || (s[0] != '-' && s[0] != '+') || (s[1] != 'X' && s[1] != 'Y') || s[2] != ' ')
      return std::nullopt;
    axes[k] = s[1];
    s.remove_prefix(3);
    auto n = parse_count(s);
    if (!n) return std::nullopt;
    counts[k] = *n;
  }
  if (!s.empty() || axes[0] == axes[1]) return std::nullopt;
  Resolution r{counts[0], counts[1], 0, 0};
  r.width = axes[0] == 'X' ? counts[0] : counts[1];
  r.height = axes[0] == 'Y' ? counts[0] : counts[1];
  return r;
}

// A scanline whose four channels are each run-length encoded: runs of one value (a count above
// 128) and literal stretches, which must fill the line exactly.
bool check_rle_scanline(ByteReader& in, std::uint32_t length) {
  for (int channel = 0; channel < 4; ++channel) {
    std::uint32_t x = 0;
    while (x < length) {
      const std::uint8_t count = in.u8();
      if (!in.ok()) return false;
      if (count > 128) {
        if (count - 128u > length - x) return false;
        in.u8();
        x += count - 128u;
      } else {
        if (count == 0 || count > length - x) return false;
        in.skip(count);
        x += count;
      }
      if (!in.ok()) return false;
    }
  }
  return true;
}

// A flat scanline of four-byte pixels, where a pixel 1, 1, 1, n repeats the one before it n
// times (and consecutive repeat pixels multiply by 256 in turn).
bool check_flat_scanline(ByteReader& in, std::uint32_t length, Bytes first) {
  std::uint32_t x = 0;
  int shift = 0;
  bool have_previous = false;
  Bytes pixel = first;
  for (;;) {
    if (pixel[0] == 1 && pixel[1] == 1 && pixel[2] == 1) {
      if (!have_previous || shift > 24) return false;
      const std::uint64_t repeat = std::uint64_t{pixel[3]} << shift;
      if (repeat > length - x) return false;
      x += static_cast<std::uint32_t>(repeat);
      shift += 8;
    } else {
      ++x;
      shift = 0;
      have_previous = true;
    }
    if (x >= length) return true;
    pixel = in.take(4);
    if (!in.ok()) return false;
  }
}

}  // namespace

Decoded<ImageSize> decode_hdr(Bytes bytes) {
  ByteReader in(bytes);
  auto magic = read_line(in);
  if (!magic || (*magic != "#?RADIANCE" && *magic != "#?RGBE")) return decode_error(kFormat, "not a Radiance file");
  for (;;) {
    auto line = read_line(in);
    if (!line) return decode_error(kFormat, "truncated header");
    if (line->empty()) break;
    if (line->starts_with("FORMAT=") && *line != "FORMAT=32-bit_rle_rgbe" &&
        *line != "FORMAT=32-bit_rle_xyze")
      return decode_error(kFormat, "unsupported pixel format");
  }
  auto line = read_line(in);
  if (!line) return decode_error(kFormat, "truncated header");
  auto res = parse_resolution(*line);
  if (!res) return decode_error(kFormat, "bad resolution line");
  auto size = checked_size(kFormat, res->width, res->height, 12);
  if (!size) return size;

  const std::uint32_t length = res->length;
  for (std::uint32_t y = 0; y < res->scanlines; ++y) {
    const Bytes start = in.take(4);
    if (!in.ok()) return decode_error(kFormat, "truncated pixel data");
    const bool rle = length >= 8 && length < 0x8000 && start[0] == 2 && start[1] == 2 &&
                     (std::uint32_t{start[2]} << 8 | start[3]) == length;
    const bool whole = rle ? check_rle_scanline(in, length) : check_flat_scanline(in, length, start);
    if (!whole) return decode_error(kFormat, "damaged or truncated scanline");
  }
  return size;
}

}  // namespace tolvar::image
