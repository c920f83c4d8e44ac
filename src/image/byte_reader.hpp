// What our own decoders share: a bounds-checked reader over the input bytes, and the check of a
// frame's size against the allocation limit, made before anything is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "image/budget.hpp"
#include "image/decoded.hpp"

namespace tolvar::image {

// Reads never go past the end: a read beyond it gives 0 and leaves the reader failed for good,
// so a decoder may read a whole record and test ok() once. Loops whose length the input decides
// test ok() on every pass, so that a truncated file ends them at once.
class ByteReader {
 public:
  explicit ByteReader(Bytes bytes, std::size_t pos = 0) : bytes_(bytes), pos_(pos) {
    if (pos > bytes.size()) fail();
  }

  bool ok() const { return !failed_; }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }
  bool at_end() const { return remaining() == 0; }
  bool has(std::uint64_t n) const { return !failed_ && n <= bytes_.size() - pos_; }
  void fail() { failed_ = true; pos_ = bytes_.size(); }

  std::uint8_t peek() const { return has(1) ? bytes_[pos_] : 0; }
  std::uint8_t u8() {
    if (!has(1)) { fail(); return 0; }
    return bytes_[pos_++];
  }
  std::uint16_t u16le() { return static_cast<std::uint16_t>(uint_le(2)); }
  std::uint16_t u16be() { return static_cast<std::uint16_t>(uint_be(2)); }
  std::uint32_t u32le() { return static_cast<std::uint32_t>(uint_le(4)); }
  std::uint32_t u32be() { return static_cast<std::uint32_t>(uint_be(4)); }
  std::int32_t i32le() { return static_cast<std::int32_t>(u32le()); }

  // The next n bytes, consumed; empty (and failed) when fewer are left.
  Bytes take(std::uint64_t n) {
    if (!has(n)) { fail(); return {}; }
    Bytes b = bytes_.subspan(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return b;
  }
  void skip(std::uint64_t n) { take(n); }
  // Whether the next bytes are `s`; consumes them only when they are.
  bool accept(std::string_view s) {
    if (!has(s.size())) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
      if (bytes_[pos_ + i] != static_cast<std::uint8_t>(s[i])) return false;
    pos_ += s.size();
    return true;
  }

 private:
  std::uint64_t uint_le(int n) {
    if (!has(static_cast<std::uint64_t>(n))) { fail(); return 0; }
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | bytes_[pos_ + static_cast<std::size_t>(i)];
    pos_ += static_cast<std::size_t>(n);
    return v;
  }
  std::uint64_t uint_be(int n) {
    if (!has(static_cast<std::uint64_t>(n))) { fail(); return 0; }
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | bytes_[pos_ + static_cast<std::size_t>(i)];
    pos_ += static_cast<std::size_t>(n);
    return v;
  }

  Bytes bytes_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// A failure of `format` saying what is wrong: "BMP: truncated pixel data".
inline std::unexpected<std::string> decode_error(std::string_view format, std::string_view what) {
  std::string m(format);
  m += ": ";
  m += what;
  return std::unexpected(std::move(m));
}

// Checks the frame that a decoder would produce, width × height × bytes per pixel, against the
// allocation limit, and refuses an image without pixels. Every decoder counts its whole frame,
// even where it works row by row, so that where images start to fail does not depend on how a
// decoder works.
inline Decoded<ImageSize> checked_size(std::string_view format, std::uint64_t width,
                                       std::uint64_t height, std::uint64_t bytes_per_pixel) {
  if (width == 0 || height == 0) return decode_error(format, "image without pixels");
  if (width > UINT32_MAX || height > UINT32_MAX ||
      !product_within({width, height, bytes_per_pixel}, kAllocationLimit))
    return decode_error(format, limit_exceeded({width, height, bytes_per_pixel}, kAllocationLimit));
  return ImageSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

}  // namespace tolvar::image
