/*
 * Tests ImageInfo::from_bytes, which recognises PNG and JPEG data and reports its colour space,
 * size and format, keeping the input bytes as the data. On failure it returns a Generic error
 * whose message names the cause. Also tests the helpers that strip alpha samples from raw pixel
 * rows.
 */
#include "render/image_info.hpp"

#include <gtest/gtest.h>

#include "../image/image_fixtures.hpp"

namespace tolvar::render {
namespace {

using test::ByteVec;
using test::read_image_fixture;

// Gives "(ok)" for bytes that are accepted; otherwise gives the Generic error's message.
std::string message_of(const ByteVec& bytes) {
  auto info = ImageInfo::from_bytes(bytes);
  if (info) return "(ok)";
  EXPECT_TRUE(info.error().is<model::TolvarError::Generic>());
  return info.error().get_if<model::TolvarError::Generic>()->message;
}

TEST(ImageInfo, DescribesPngAndJpegFiles) {
  const struct {
    const char* file;
    const char* color_space;
    std::uint32_t width, height;
    ImageFormat format;
  } cases[] = {
      {"rgb8.png", "DeviceRGB", 12, 8, ImageFormat::Png},
      {"rgb16.png", "DeviceRGB", 6, 4, ImageFormat::Png},  // the depth is not tested here
      {"gray1.png", "DeviceGray", 5, 3, ImageFormat::Png},
      {"gray8.png", "DeviceGray", 12, 8, ImageFormat::Png},
      {"rgba8-2x1.png", "DeviceRGB", 2, 1, ImageFormat::Png},
      {"gray-alpha-2x1.png", "DeviceGray", 2, 1, ImageFormat::Png},
      {"interlaced.png", "DeviceRGB", 9, 7, ImageFormat::Png},
      {"rgb.jpg", "DeviceRGB", 12, 8, ImageFormat::Jpeg},
      {"progressive.jpg", "DeviceRGB", 12, 8, ImageFormat::Jpeg},
      {"gray.jpg", "DeviceGray", 12, 8, ImageFormat::Jpeg},
      {"cmyk.jpg", "DeviceCMYK", 12, 8, ImageFormat::Jpeg},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ByteVec bytes = read_image_fixture(c.file);
    auto info = ImageInfo::from_bytes(bytes);
    ASSERT_TRUE(info) << info.error().to_string();
    EXPECT_EQ(info->color_space, c.color_space);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->format, c.format);
    // Every case reports 8 bits per component, the 16-bit and 1-bit PNGs included.
    EXPECT_EQ(info->bits_per_component, 8);
    // The data is the file's bytes unchanged, for PNG as well as JPEG.
    EXPECT_EQ(info->data, std::string(bytes.begin(), bytes.end()));
  }
}

TEST(ImageInfo, EveryFailureMessage) {
  const ByteVec png = read_image_fixture("rgb8.png");
  const ByteVec jpeg = read_image_fixture("rgb.jpg");
  const ByteVec two_components = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0E, 0x08, 0x00, 0x08, 0x00,
                                  0x0C, 0x02, 0x01, 0x11, 0x00, 0x02, 0x11, 0x00, 0xFF, 0xDA,
                                  0x00, 0x0A, 0x02, 0x01, 0x00, 0x02, 0x00, 0x00, 0x3F, 0x00};
  const struct {
    ByteVec bytes;
    const char* message;
  } cases[] = {
      {test::prefix(png, 7), "Unknown image format"},
      {{}, "Unknown image format"},
      {{0xFF, 0xD8, 0xFF, 0xD9}, "Unknown image format"},  // fewer than 8 bytes
      {read_image_fixture("still.gif"), "Unknown image format"},
      {{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, "Unknown image format"},
      {test::prefix(png, 8), "PNG decode error: unexpected end of data"},
      {read_image_fixture("indexed8.png"), "Indexed PNG images are not supported"},
      {read_image_fixture("indexed4.png"), "Indexed PNG images are not supported"},
      {test::png_with_size(png, 10000, 10000),
       "PNG decode error: memory limit exceeded: frame needs 300000000 bytes, limit 67108864"},
      {test::prefix(jpeg, 8), "Failed to read JPEG info: Premature end of JPEG file"},
      {two_components, "Failed to read JPEG info: unsupported number of components: 2"},
      {{0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 'h', 'i', 0xFF, 0xD9}, "JPEG decoder info not available"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(message_of(c.bytes), c.message);
  }
  // The decoder's own text follows the prefix whatever it is.
  ByteVec bad_ihdr = png;
  bad_ihdr[29] ^= 0xFF;  // the header's CRC
  // rfind with position 0 only matches at the start, so this checks the prefix alone.
  EXPECT_EQ(message_of(bad_ihdr).rfind("PNG decode error: ", 0), 0u);
}

TEST(ImageInfo, AlphaSamplesAreDropped) {
  // The fourth byte of each pixel is dropped, so two RGBA pixels give six bytes.
  EXPECT_EQ(rgba_to_rgb(std::string{10, 20, 30, 40, 50, 60, 70, 80}, 2, 1),
            (std::string{10, 20, 30, 50, 60, 70}));
  // For gray with alpha, every second byte is dropped.
  EXPECT_EQ(gray_alpha_to_gray(std::string{7, char(255), 9, 0}, 2, 1), (std::string{7, 9}));
  // A zero width or height gives an empty result.
  EXPECT_EQ(rgba_to_rgb("", 0, 5), "");
  EXPECT_EQ(gray_alpha_to_gray("", 7, 0), "");
  // A short input gives a short result, never a read past its end.
  EXPECT_EQ(rgba_to_rgb(std::string{1, 2, 3, 4, 5}, 2, 1), (std::string{1, 2, 3}));
  // Only whole pixels present in the input are kept: three bytes hold one gray-alpha pair.
  EXPECT_EQ(gray_alpha_to_gray(std::string{1, 2, 3}, 100, 100), (std::string{1}));
  // The pixel count is a 32-bit product: 65536 x 65536 wraps to 0.
  EXPECT_EQ(gray_alpha_to_gray(std::string{1, 2}, 65536, 65536), "");
}

}  // namespace
}  // namespace tolvar::render
