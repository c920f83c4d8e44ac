// Format recognition by the leading bytes, and what the facility does with what it cannot decode.
#include <gtest/gtest.h>

#include <string>

#include "image/decode.hpp"

namespace tolvar::image {
namespace {

using namespace std::string_literals;

// The size comes from the std::string, so the zero bytes kept by the s literals below stay in the
// data.
Bytes bytes_of(const std::string& s) {
  return Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Each case pairs the start of a buffer with the expected format, or nullopt where it must not be
// recognised. The cases one byte short show that the whole signature is required, and near-miss
// signatures are refused.
TEST(RecogniseFormat, LeadingBytesOfEachFormat) {
  struct Case { std::string head; std::optional<ImageFormat> format; };
  const Case cases[] = {
      {"\x89PNG\r\n\x1A\n rest"s, ImageFormat::Png},
      {"\x89PNG\r\n\x1A"s, std::nullopt},  // one byte short
      {"\xFF\xD8\xFF\xE0"s, ImageFormat::Jpeg},
      {"\xFF\xD8\xFE"s, std::nullopt},
      {"GIF87a"s, ImageFormat::Gif},
      {"GIF89a"s, ImageFormat::Gif},
      {"GIF88a"s, std::nullopt},
      {"RIFF\0\0\0\0WEBPVP8 "s, ImageFormat::WebP},
      {"RIFF\0\0\0\0WAVE"s, std::nullopt},
      {"II*\0"s, ImageFormat::Tiff},
      {"MM\0*"s, ImageFormat::Tiff},
      {"II+\0"s, ImageFormat::Tiff},
      {"MM\0+"s, ImageFormat::Tiff},
      {"DDS |"s, ImageFormat::Dds},
      {"BM"s, ImageFormat::Bmp},
      {"\0\0\x01\0\x01\0"s, ImageFormat::Ico},
      {"\0\0\x02\0"s, std::nullopt},  // a cursor
      {"#?RADIANCE\n"s, ImageFormat::Hdr},
      {"#?RGBE\n"s, ImageFormat::Hdr},
      {"#?RAD"s, std::nullopt},
      {"\0\0\0\x1C" "ftypavif"s, ImageFormat::Avif},
      {"\0\0\0\x1C" "ftypavis"s, ImageFormat::Avif},
      {"\0\0\x01\0" "ftypavif"s, ImageFormat::Avif},  // box size 256: not an icon
      {"\0\0\0\x1C" "ftypheic"s, std::nullopt},
      {"\x76\x2F\x31\x01"s, ImageFormat::OpenExr},
      {"qoif"s, ImageFormat::Qoi},
      {"P1"s, ImageFormat::Pnm},
      {"P7\n"s, ImageFormat::Pnm},
      {"P0"s, std::nullopt},
      {"P8"s, std::nullopt},
      {"farbfeld"s, ImageFormat::Farbfeld},
      {"farbfel"s, std::nullopt},
      {""s, std::nullopt},
      {"<svg/>"s, std::nullopt},
  };
  // Streaming c.head names the failing case in the test output.
  for (const Case& c : cases) EXPECT_EQ(recognise_format(bytes_of(c.head)), c.format) << c.head;
}

TEST(DecodeImage, FailsForAvifUnknownAndEmptyInput) {
  // A well-formed AVIF start is recognised, yet decoding it still gives no image.
  EXPECT_FALSE(decode_image(bytes_of("\0\0\0\x1C" "ftypavif\0\0\0\0mif1avif"s)));
  EXPECT_FALSE(decode_image(bytes_of("plain text, not an image\n")));
  EXPECT_FALSE(decode_image(Bytes()));
  // Recognised, then refused by the format's decoder.
  EXPECT_FALSE(decode_image(bytes_of("BM")));
  // Like "BM", this is only a signature with nothing after it.
  EXPECT_FALSE(decode_image(bytes_of("P6\n")));
}

}  // namespace
}  // namespace tolvar::image
