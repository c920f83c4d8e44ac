/*
 * Tests the JPEG reader on real fixtures. It checks header parsing and full decoding, header
 * errors and the frameless tables-only stream, and damage to the entropy-coded data that the
 * header read does not notice but the full decode does. It also checks frame sizes patched beyond
 * the memory limit or beyond the data. find_marker and jpeg_with_size locate and rewrite the
 * start-of-frame fields in a fixture's bytes.
 */
#include "image/jpeg.hpp"

#include <gtest/gtest.h>

#include "image/decode.hpp"
#include "image_fixtures.hpp"

namespace tolvar::image {
namespace {

using test::ByteVec;
using test::read_image_fixture;

// The offset of the first marker FF `code`, or 0.
std::size_t find_marker(const ByteVec& jpeg, std::uint8_t code) {
  // Starts after the two-byte SOI and scans byte by byte without following segment lengths. Any
  // result is therefore at least 2, which lets 0 mean not found.
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i;
  return 0;
}

ByteVec jpeg_with_size(ByteVec jpeg, std::uint16_t width, std::uint16_t height) {
  std::size_t sof = find_marker(jpeg, 0xC0);
  // Tries the baseline frame marker first, then the progressive one.
  if (sof == 0) sof = find_marker(jpeg, 0xC2);
  EXPECT_NE(sof, 0u);
  // After FF Cx come a two-byte length and a one-byte precision, so the height is at +5 and the
  // width at +7, both big-endian.
  jpeg[sof + 5] = std::uint8_t(height >> 8);
  jpeg[sof + 6] = std::uint8_t(height);
  jpeg[sof + 7] = std::uint8_t(width >> 8);
  jpeg[sof + 8] = std::uint8_t(width);
  return jpeg;
}

TEST(JpegReader, HeadersAndFullDecodesOfRealFiles) {
  const struct {
    const char* file;
    std::uint8_t components;
  } cases[] = {{"rgb.jpg", 3}, {"progressive.jpg", 3}, {"gray.jpg", 1}, {"cmyk.jpg", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ByteVec jpeg = read_image_fixture(c.file);
    // The header read gives dimensions and component count without decoding any scan data.
    auto header = read_jpeg_header(jpeg);
    ASSERT_TRUE(header) << header.error();
    EXPECT_EQ(header->width, 12);
    EXPECT_EQ(header->height, 8);
    EXPECT_EQ(header->components, c.components);
    auto size = decode_jpeg(jpeg);
    ASSERT_TRUE(size) << size.error();
    EXPECT_EQ(*size, (ImageSize{12, 8}));
  }
}

TEST(JpegReader, HeaderFailuresAndTheFramelessCase) {
  // SOI, a frame of two components, a scan header: read up to the scan, then refused.
  const ByteVec two_components = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0E, 0x08, 0x00, 0x08, 0x00,
                                  0x0C, 0x02, 0x01, 0x11, 0x00, 0x02, 0x11, 0x00, 0xFF, 0xDA,
                                  0x00, 0x0A, 0x02, 0x01, 0x00, 0x02, 0x00, 0x00, 0x3F, 0x00};
  EXPECT_EQ(read_jpeg_header(two_components).error(), "unsupported number of components: 2");

  // Tables only: no frame, which callers see as zero components.
  auto tables_only = read_jpeg_header(ByteVec{0xFF, 0xD8, 0xFF, 0xD9});
  ASSERT_TRUE(tables_only);
  EXPECT_EQ(tables_only->components, 0);
  // A stream the header read accepts can still fail the full decode: with no frame there is no
  // size.
  EXPECT_FALSE(decode_jpeg(ByteVec{0xFF, 0xD8, 0xFF, 0xD9}));

  const ByteVec rgb = read_image_fixture("rgb.jpg");
  const std::size_t sof = find_marker(rgb, 0xC0);
  // Keeping only the frame marker and its length leaves the header unreadable, and exactly this
  // message is required.
  EXPECT_EQ(read_jpeg_header(test::prefix(rgb, sof + 4)).error(), "Premature end of JPEG file");
  EXPECT_EQ(read_jpeg_header(read_image_fixture("rgb8.png")).error(),
            "Not a JPEG file: starts with 0x89 0x50");
  EXPECT_FALSE(read_jpeg_header(ByteVec{}));
  EXPECT_FALSE(decode_jpeg(ByteVec{}));
  ByteVec bad_length = rgb;
  // sof + 3 is the low byte of the frame segment's length field.
  bad_length[sof + 3] = 0x02;  // a frame header too short for its fields
  EXPECT_FALSE(read_jpeg_header(bad_length));
}

TEST(JpegReader, DamagedScanDataFailsTheFullDecode) {
  for (const char* file : {"rgb.jpg", "progressive.jpg", "cmyk.jpg"}) {
    SCOPED_TRACE(file);
    const ByteVec good = read_image_fixture(file);
    const std::size_t sos = find_marker(good, 0xDA);
    ASSERT_NE(sos, 0u);
    // The scan data begins after the SOS marker's two bytes plus the segment length, which counts
    // its own two bytes.
    const std::size_t data = sos + 2 + (std::size_t{good[sos + 2]} << 8 | good[sos + 3]);
    // Ensures the edits at data + 2 and data + 3 land inside the file with room to spare.
    ASSERT_LT(data + 8, good.size());

    // Keeps the header and two thirds of the scan data.
    const ByteVec truncated = test::prefix(good, data + (good.size() - data) * 2 / 3);
    ByteVec marker_inside = good;  // a marker where entropy-coded data should go on
    marker_inside[data + 2] = 0xFF;
    marker_inside[data + 3] = 0xD3;
    ByteVec scrambled = good;
    // Leaves the last two bytes of the file unchanged.
    for (std::size_t i = data; i < good.size() - 2; ++i) scrambled[i] = 0xFE;

    for (const ByteVec* damaged : {&truncated, static_cast<const ByteVec*>(&marker_inside), static_cast<const ByteVec*>(&scrambled)}) {
      EXPECT_TRUE(read_jpeg_header(*damaged));  // the header itself is intact
      EXPECT_FALSE(decode_jpeg(*damaged));
    }
  }
}

TEST(JpegReader, HugeDeclaredSizeFailsAtOnce) {
  const ByteVec huge = jpeg_with_size(read_image_fixture("rgb.jpg"), 65500, 65500);
  auto header = read_jpeg_header(huge);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->width, 65500);
  test::expect_bounded([&] {
    auto size = decode_jpeg(huge);
    ASSERT_FALSE(size);
    // 65500 × 65500 × 3 = 12870750000 bytes, checked against a limit of 2^29.
    EXPECT_EQ(size.error(),
              "memory limit exceeded: frame needs 12870750000 bytes, limit 536870912");
  });
  // Within the limit but far beyond the data: fails when the data runs out.
  const ByteVec big = jpeg_with_size(read_image_fixture("progressive.jpg"), 8000, 8000);
  // 8000 × 8000 × 3 = 192000000 bytes is under the limit, so this failure must come from running
  // out of data, still within the time and memory bounds.
  test::expect_bounded([&] { EXPECT_FALSE(decode_jpeg(big)); });
}

}  // namespace
}  // namespace tolvar::image
