/*
 * Checks the PNG reader against fixture files and damaged copies of them. read_png_header parses
 * the header and checks it against a byte limit, and png_frame_size gives the bytes of the decoded
 * frame from that header. decode_png_frame returns the samples, and decode_png returns only the
 * image size. Damaged variants are built from a good file with helpers in the test namespace that
 * locate a chunk, patch the declared size or recompute a chunk CRC. The header and frame calls get
 * their byte limit as an argument, while decode_png applies its own larger limit, 536870912 bytes
 * as its error text shows.
 */
#include "image/png.hpp"

#include <gtest/gtest.h>

#include "image/decode.hpp"
#include "image_fixtures.hpp"

namespace tolvar::image {
namespace {

using test::ByteVec;
using test::read_image_fixture;

// 2^26 = 67108864 bytes, the limit given to every header and frame call here; a 4096 by 4096 RGBA
// frame at 4 bytes a pixel fills it exactly.
constexpr std::size_t kLimit64 = std::size_t{1} << 26;

// One fixture and what it must decode to. frame_size is packed bytes per row times height, with no
// per-row filter byte: indexed4.png has 12 pixels of 4 bits, which is 48 bits or 6 bytes a row,
// times 4 rows, giving 24.
struct HeaderCase {
  const char* file;
  std::uint32_t width, height;
  // color_type uses the PNG codes: 0 grey, 2 RGB, 3 palette indices, 4 grey with alpha and 6 RGBA.
  std::uint8_t bit_depth, color_type;
  std::size_t frame_size;
};

TEST(PngReader, HeadersAndFramesOfRealFiles) {
  const HeaderCase cases[] = {
      {"rgb8.png", 12, 8, 8, 2, 12 * 8 * 3},
      {"rgb16.png", 6, 4, 16, 2, 6 * 4 * 6},
      {"gray8.png", 12, 8, 8, 0, 12 * 8},
      {"gray1.png", 5, 3, 1, 0, 3},            // 5 bits round up to one byte a row
      {"indexed4.png", 12, 4, 4, 3, 6 * 4},
      {"indexed8.png", 24, 4, 8, 3, 24 * 4},
      {"interlaced.png", 9, 7, 8, 2, 9 * 7 * 3},
      {"rgba8-2x1.png", 2, 1, 8, 6, 8},
      {"gray-alpha-2x1.png", 2, 1, 8, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ByteVec png = read_image_fixture(c.file);
    auto header = read_png_header(png, kLimit64);
    ASSERT_TRUE(header) << header.error();
    EXPECT_EQ(header->width, c.width);
    EXPECT_EQ(header->height, c.height);
    EXPECT_EQ(header->bit_depth, c.bit_depth);
    EXPECT_EQ(header->color_type, c.color_type);
    // The size worked out from the header alone must match the length of the frame decoded next.
    EXPECT_EQ(png_frame_size(*header), c.frame_size);
    auto frame = decode_png_frame(png, kLimit64);
    ASSERT_TRUE(frame) << frame.error();
    EXPECT_EQ(frame->size(), c.frame_size);
    auto size = decode_png(png);
    ASSERT_TRUE(size) << size.error();
    EXPECT_EQ(*size, (ImageSize{c.width, c.height}));
  }
}

// Samples come back in file order, one byte per 8-bit sample, with the alpha byte kept as stored.
TEST(PngReader, FrameSamplesAreStoredOrderWithoutTransformation) {
  auto rgba = decode_png_frame(read_image_fixture("rgba8-2x1.png"), kLimit64);
  ASSERT_TRUE(rgba);
  EXPECT_EQ(*rgba, (ByteVec{0xFF, 0x00, 0x00, 0x80, 0x00, 0xFF, 0x00, 0xFF}));
  auto gray_alpha = decode_png_frame(read_image_fixture("gray-alpha-2x1.png"), kLimit64);
  ASSERT_TRUE(gray_alpha);
  EXPECT_EQ(*gray_alpha, (ByteVec{7, 255, 9, 0}));
}

TEST(PngReader, InterlacedFrameMatchesItsPlainTwin) {
  // The same pixels stored without interlacing: the rows must come out identical.
  auto interlaced = decode_png_frame(read_image_fixture("interlaced.png"), kLimit64);
  auto plain = decode_png_frame(read_image_fixture("interlaced-twin.png"), kLimit64);
  ASSERT_TRUE(interlaced && plain);
  // Whole-buffer equality means deinterlacing the seven passes puts every pixel back in plain row
  // order.
  EXPECT_EQ(*interlaced, *plain);
}

TEST(PngReader, DamagedFilesFail) {
  const ByteVec good = read_image_fixture("rgb8.png");
  // The offset where the IDAT chunk's length field starts, as get_be32 reads the length there; the
  // chunk data begins 8 bytes later, after the length and type. The signature occupies offset 0,
  // so 0 can never be a chunk start.
  const std::size_t idat = test::find_png_chunk(good, "IDAT");
  ASSERT_NE(idat, 0u);
  const std::uint32_t idat_length = test::get_be32(good, idat);

  ByteVec bad_crc = good;
  // Flips bits halfway through the IDAT data, leaving the stored CRC stale.
  bad_crc[idat + 8 + idat_length / 2] ^= 0x55;

  ByteVec bad_zlib = bad_crc;  // the same damage behind a valid CRC
  // Because the CRC is recomputed, this variant can only fail while inflating the data.
  test::fix_png_crc(bad_zlib, idat);

  ByteVec bad_adler = good;
  // Changes only the last data byte of the chunk and recomputes the CRC, so the damage sits at the
  // very end of the compressed stream.
  bad_adler[idat + 8 + idat_length - 1] ^= 0x01;
  test::fix_png_crc(bad_adler, idat);

  // Cuts the file halfway through the IDAT data, so the chunk and the stream both end early.
  const ByteVec truncated = test::prefix(good, idat + 8 + idat_length / 2);
  const ByteVec taller = test::png_with_size(good, 12, 9);  // one row more than the data holds

  const ByteVec* variants[] = {&bad_crc, &bad_zlib, &bad_adler, &truncated, &taller};
  for (const ByteVec* damaged : variants) {
    SCOPED_TRACE(damaged - variants[0]);
    // Each variant must still pass the header stage, so the failures below come from decoding the
    // image data.
    ASSERT_TRUE(read_png_header(*damaged, kLimit64));  // the header itself is fine
    EXPECT_FALSE(decode_png_frame(*damaged, kLimit64));
    EXPECT_FALSE(decode_png(*damaged));
  }
}

TEST(PngReader, HeaderFailuresCarryTheDecoderText) {
  const ByteVec good = read_image_fixture("rgb8.png");
  // Eight bytes are the signature alone, and the reader's own error text is passed through
  // unchanged.
  EXPECT_EQ(read_png_header(test::prefix(good, 8), kLimit64).error(), "unexpected end of data");
  // 20 bytes end inside IHDR: 8 for the signature, 8 for length and type, then 4 of the width.
  EXPECT_FALSE(read_png_header(test::prefix(good, 20), kLimit64));
  EXPECT_FALSE(read_png_header(ByteVec{}, kLimit64));
  // Seven bytes are shorter than the signature.
  EXPECT_FALSE(decode_png(test::prefix(good, 7)));
  ByteVec bad_signature = good;
  bad_signature[1] = 'Q';
  EXPECT_FALSE(read_png_header(bad_signature, kLimit64));
  // A zero width is refused even though the rest of the file is the good one.
  EXPECT_FALSE(read_png_header(test::png_with_size(good, 0, 8), kLimit64));
}

TEST(PngReader, MemoryLimitIsCheckedAtTheHeader) {
  const ByteVec rgba = read_image_fixture("rgba8-2x1.png");
  // 10000 x 10000 pixels at 4 bytes each need 400000000 bytes against 67108864, and the message
  // carries both numbers.
  EXPECT_EQ(read_png_header(test::png_with_size(rgba, 10000, 10000), kLimit64).error(),
            "memory limit exceeded: frame needs 400000000 bytes, limit 67108864");
  // Exactly 2^26 bytes pass; one row more does not.
  EXPECT_TRUE(read_png_header(test::png_with_size(rgba, 4096, 4096), kLimit64));
  // One extra row adds 16384 bytes over the limit, and the frame decoder refuses for the same
  // reason.
  EXPECT_FALSE(read_png_header(test::png_with_size(rgba, 4096, 4097), kLimit64));
  EXPECT_FALSE(decode_png_frame(test::png_with_size(rgba, 4096, 4097), kLimit64));
  // Wider than the old default of a million pixels, yet small.
  const ByteVec gray = read_image_fixture("gray1.png");
  // One-bit grey packs 1000001 pixels into 125001 bytes, far below the limit, so only the byte
  // count is checked, not the pixel count.
  EXPECT_TRUE(read_png_header(test::png_with_size(gray, 1'000'001, 1), kLimit64));
}

TEST(PngReader, HugeDeclaredSizeFailsAtOnce) {
  // 100000 x 100000 RGB at 3 bytes a pixel is 30000000000 bytes, over both kLimit64 and
  // decode_png's 536870912, so the refusal comes from the size check.
  const ByteVec huge = test::png_with_size(read_image_fixture("rgb8.png"), 100000, 100000);
  test::expect_bounded([&] {
    auto size = decode_png(huge);
    ASSERT_FALSE(size);
    EXPECT_EQ(size.error(),
              "memory limit exceeded: frame needs 30000000000 bytes, limit 536870912");
    EXPECT_FALSE(decode_png_frame(huge, kLimit64));
  });
  // Within the decoding limit but far beyond the data: fails when the data runs out.
  const ByteVec big = test::png_with_size(read_image_fixture("rgb8.png"), 10000, 10000);
  // 10000 x 10000 x 3 = 300000000 bytes stays under 536870912, so decoding passes the header and
  // has to fail when the IDAT data runs out.
  test::expect_bounded([&] { EXPECT_FALSE(decode_png(big)); });
}

TEST(PngReader, FrameSizeOverflowGivesNothing) {
  // 16-bit RGBA is 8 bytes a pixel, and 0xFFFFFFFF squared times 8 overflows a 64-bit size_t, so
  // the result is empty rather than wrapped.
  EXPECT_EQ(png_frame_size({0xFFFFFFFF, 0xFFFFFFFF, 16, 6}), std::nullopt);
  EXPECT_EQ(png_frame_size({3, 2, 8, 5}), std::nullopt);  // no such colour type
  // 0xFFFFFFFF x 1 x 8 = 34359738360 still fits, so one very wide row gets a real size.
  EXPECT_EQ(png_frame_size({0xFFFFFFFF, 1, 16, 6}), std::size_t{0xFFFFFFFF} * 8);
}

}  // namespace
}  // namespace tolvar::image
