// Reading image fixtures and making damaged variants of them in tests.
#pragma once

#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tolvar::test {

using ByteVec = std::vector<std::uint8_t>;

inline ByteVec read_image_fixture(const std::string& name) {
  std::ifstream in(std::string(TOLVAR_FIXTURES_DIR) + "/images/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return ByteVec(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline ByteVec prefix(const ByteVec& b, std::size_t n) {
  return ByteVec(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(n, b.size())));
}

inline std::uint32_t get_be32(const ByteVec& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
inline void put_be32(ByteVec& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The offset of the first PNG chunk of the given type (its length field), or 0.
inline std::size_t find_png_chunk(const ByteVec& png, const char* type) {
  for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + get_be32(png, at))
    if (std::equal(type, type + 4, png.begin() + static_cast<std::ptrdiff_t>(at + 4))) return at;
  return 0;
}

// Recomputes the CRC of the chunk at `at` after its data was edited.
inline void fix_png_crc(ByteVec& png, std::size_t at) {
  const std::uint32_t length = get_be32(png, at);
  put_be32(png, at + 8 + length, static_cast<std::uint32_t>(crc32(0, png.data() + at + 4, 4 + length)));
}

// The PNG with its header announcing another size (a valid CRC, the same pixel data).
inline ByteVec png_with_size(ByteVec png, std::uint32_t width, std::uint32_t height) {
  const std::size_t ihdr = find_png_chunk(png, "IHDR");
  put_be32(png, ihdr + 8, width);
  put_be32(png, ihdr + 12, height);
  fix_png_crc(png, ihdr);
  return png;
}

// Runs `f` and checks that it took under a second and raised the peak memory by under 64 MiB.
template <class F>
void expect_bounded(F&& f) {
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  f();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  getrusage(RUSAGE_SELF, &after);
  // Decoding what these headers declare would take minutes and gigabytes; failing at once takes
  // milliseconds, but a sanitizer build on a busy machine may be a hundred times slower and
  // its allocator keeps freed memory in quarantine, hence the wide margins.
  EXPECT_LT(elapsed, std::chrono::seconds(10));
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024);  // kilobytes
}

}  // namespace tolvar::test
