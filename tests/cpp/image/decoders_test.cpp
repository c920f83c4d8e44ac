// The library-backed decoders of the decoding facility over real files and damaged variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "image/decode.hpp"
#include "image_fixtures.hpp"

namespace tolvar::image {
namespace {

using test::ByteVec;
using test::read_image_fixture;

using Decoder = Decoded<ImageSize> (*)(Bytes);

struct Case {
  const char* file;
  Decoder decode;
  ImageSize size;
  bool detects_damage;  // false where the coding has no check: any bytes decode to some pixels
  std::size_t cut = 0;  // where to truncate it; 0 for two thirds of the file
};

const Case kCases[] = {
    {"rgb8.png", decode_png, {12, 8}, true},
    {"interlaced.png", decode_png, {9, 7}, true},
    {"indexed4.png", decode_png, {12, 4}, true},
    {"rgb16.png", decode_png, {6, 4}, true},
    {"rgb.jpg", decode_jpeg, {12, 8}, true},
    {"progressive.jpg", decode_jpeg, {12, 8}, true},
    {"gray.jpg", decode_jpeg, {12, 8}, true},
    {"cmyk.jpg", decode_jpeg, {12, 8}, true},
    {"still.gif", decode_gif, {12, 8}, true},
    {"interlaced.gif", decode_gif, {12, 8}, true},
    {"animated.gif", decode_gif, {12, 8}, true, 60},  // cut after the first frame, it decodes
    {"lossy.webp", decode_webp, {12, 8}, false},
    {"lossless.webp", decode_webp, {12, 8}, true},
    {"animated.webp", decode_webp, {12, 8}, true},
    {"tiff-none.tif", decode_tiff, {12, 8}, false},
    {"tiff-lzw.tif", decode_tiff, {12, 8}, true},
    {"tiff-zip.tif", decode_tiff, {12, 8}, true},
    {"tiff-jpeg.tif", decode_tiff, {12, 8}, true},
    {"tiff-g4.tif", decode_tiff, {16, 8}, true},
    {"tiff-tiled.tif", decode_tiff, {40, 24}, true},
    {"tiff-dir-first.tif", decode_tiff, {12, 8}, true},
    {"exr-none.exr", decode_exr, {12, 8}, false},
    {"exr-zip.exr", decode_exr, {12, 8}, true},
    {"exr-piz.exr", decode_exr, {12, 8}, false},
    {"exr-b44.exr", decode_exr, {12, 8}, false},  // fixed-size blocks: any bytes decode
    {"exr-dwaa.exr", decode_exr, {12, 8}, false},
    {"exr-tiled.exr", decode_exr, {12, 8}, true},
    {"exr-tall.exr", decode_exr, {3, 150}, true},  // several bands of rows
    {"exr-yc.exr", decode_exr, {8, 6}, true},      // chroma sampled every second row
};

TEST(LibraryDecoders, RealFilesGiveTheirSize) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    auto size = c.decode(read_image_fixture(c.file));
    ASSERT_TRUE(size) << size.error();
    EXPECT_EQ(*size, c.size);
  }
}

TEST(LibraryDecoders, TruncatedFilesFail) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    const ByteVec good = read_image_fixture(c.file);
    const std::size_t cut = c.cut ? c.cut : good.size() * 2 / 3;
    for (std::size_t keep : {cut, good.size() / 3, std::size_t{1}, std::size_t{0}}) {
      SCOPED_TRACE(keep);
      EXPECT_FALSE(c.decode(test::prefix(good, keep)));
    }
  }
}

// Overwrites the middle of the stretch between 40% and 90% of the file, where the pixel data
// of every fixture lies (its directory or header is elsewhere).
ByteVec damaged(const ByteVec& good) {
  ByteVec bad = good;
  const std::size_t from = good.size() * 4 / 10, to = good.size() * 9 / 10;
  for (std::size_t i = from; i < to; ++i) bad[i] = static_cast<std::uint8_t>(0xA5 ^ i);
  return bad;
}

TEST(LibraryDecoders, DamagedPixelDataFails) {
  for (const Case& c : kCases) {
    if (!c.detects_damage) continue;
    SCOPED_TRACE(c.file);
    EXPECT_FALSE(c.decode(damaged(read_image_fixture(c.file))));
  }
}

TEST(LibraryDecoders, NothingOrGarbageFails) {
  const ByteVec garbage(300, 0x5A);
  for (Decoder decode : {decode_png, decode_jpeg, decode_gif, decode_webp, decode_tiff, decode_exr}) {
    EXPECT_FALSE(decode(ByteVec{}));
    EXPECT_FALSE(decode(garbage));
  }
  // One format's file given to another's decoder.
  EXPECT_FALSE(decode_tiff(read_image_fixture("rgb8.png")));
  EXPECT_FALSE(decode_exr(read_image_fixture("rgb.jpg")));
  EXPECT_FALSE(decode_gif(read_image_fixture("lossy.webp")));
}

std::size_t find_text(const ByteVec& b, const char* text);

TEST(LibraryDecoders, OpenExrHeadersMustHoldTogether) {
  const ByteVec good = read_image_fixture("exr-zip.exr");
  // An attribute whose declared size differs from its type's, or runs past the file.
  ByteVec longer = good;
  longer[find_text(good, "compression") + 24] = 2;  // name, type "compression", then the size
  ByteVec beyond = good;
  beyond[find_text(good, "compression") + 27] = 0x70;
  for (const ByteVec* bad : {&longer, &beyond})
    EXPECT_EQ(decode_exr(*bad).error(), "OpenEXR header error");
}

void put_le(ByteVec& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::size_t find_text(const ByteVec& b, const char* text) {
  const std::size_t n = std::strlen(text);
  auto it = std::search(b.begin(), b.end(), text, text + n);
  EXPECT_NE(it, b.end()) << text;
  return static_cast<std::size_t>(it - b.begin());
}

TEST(LibraryDecoders, HugeDeclaredSizesFailAtOnce) {
  // GIF: the logical screen, at most 65535 a side.
  ByteVec gif = read_image_fixture("still.gif");
  put_le(gif, 6, 65535, 2);
  put_le(gif, 8, 65535, 2);
  // WebP: the extended header's canvas, 24 bits a side less one.
  ByteVec webp = read_image_fixture("animated.webp");
  const std::size_t vp8x = find_text(webp, "VP8X");
  put_le(webp, vp8x + 12, 16384 - 1, 3);
  put_le(webp, vp8x + 15, 16384 - 1, 3);
  ByteVec webp_beyond = webp;  // beyond the format's own area limit
  put_le(webp_beyond, vp8x + 12, 100000 - 1, 3);
  put_le(webp_beyond, vp8x + 15, 100000 - 1, 3);
  // WebP lossy: 14 bits a side.
  ByteVec lossy = read_image_fixture("lossy.webp");
  const std::size_t vp8 = find_text(lossy, "VP8 ");
  put_le(lossy, vp8 + 14, 16383, 2);
  put_le(lossy, vp8 + 16, 16383, 2);
  // TIFF: the width and height entries of the first directory.
  ByteVec tiff = read_image_fixture("tiff-dir-first.tif");
  tiff[10 + 2] = 4;  // LONG, so 100000 fits
  put_le(tiff, 10 + 8, 100000, 4);
  tiff[22 + 2] = 4;
  put_le(tiff, 22 + 8, 100000, 4);
  // OpenEXR: the data window's corners.
  ByteVec exr = read_image_fixture("exr-zip.exr");
  const std::size_t window = find_text(exr, "dataWindow") + std::strlen("dataWindow") + 1 + 6 + 4;
  put_le(exr, window + 8, 5000000, 4);  // as wide as that, as few rows as before
  ByteVec exr_tall = exr;
  put_le(exr_tall, window + 12, 99999, 4);  // more rows than the file has chunk offsets for

  const std::pair<Decoder, const ByteVec*> huge[] = {
      {decode_gif, &gif}, {decode_webp, &webp}, {decode_webp, &lossy}, {decode_tiff, &tiff},
      {decode_exr, &exr}};
  for (const auto& [decode, bytes] : huge) {
    SCOPED_TRACE(&decode - &huge[0].first);
    test::expect_bounded([&] {
      auto size = decode(*bytes);
      ASSERT_FALSE(size);
      EXPECT_EQ(size.error().rfind("memory limit exceeded", 0), 0u) << size.error();
    });
  }
  test::expect_bounded([&] {
    EXPECT_FALSE(decode_webp(webp_beyond));
    EXPECT_FALSE(decode_exr(exr_tall));
  });
}

}  // namespace
}  // namespace tolvar::image
