// Image XObjects: JPEG embedded whole, PNG decoded, alpha dropped and compressed at level 6.
#include "render/pdf/image_xobject.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include "../../image/image_fixtures.hpp"

namespace tolvar::render::pdf {
namespace {

using test::ByteVec;
using test::read_image_fixture;

// Copies the fixture bytes into a string so they can be compared with PdfImage::data.
std::string as_string(const ByteVec& b) { return std::string(b.begin(), b.end()); }

// The XObject of bytes as the renderer makes it: inspection, then conversion.
model::Result<PdfImage> xobject(const ByteVec& bytes) {
  // Inspection errors are returned unchanged, so the messages in RefusedImages come from either
  // inspection or conversion.
  auto info = ImageInfo::from_bytes(bytes);
  if (!info) return model::fail(info.error());
  return make_image_xobject(*info);
}

// Returns "(ok)" on success so that a failed ASSERT prints something useful. Every failure must be
// a Generic error.
std::string message(const model::Result<PdfImage>& r) {
  if (r) return "(ok)";
  EXPECT_TRUE(r.error().is<model::TolvarError::Generic>());
  return r.error().to_string();
}

std::string inflate(const std::string& z) {
  // Output is capped at 1 MiB, and a larger inflation fails the Z_OK expectation. The largest
  // input used here is the 100000-byte stream.
  std::string out(1 << 20, '\0');
  uLongf n = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &n,
                       reinterpret_cast<const Bytef*>(z.data()), z.size()),
            Z_OK);
  out.resize(n);
  return out;
}

TEST(ImageXObject, JpegIsEmbeddedWhole) {
  const struct { const char* file; const char* color_space; } cases[] = {
      {"gray.jpg", "DeviceGray"}, {"rgb.jpg", "DeviceRGB"}, {"progressive.jpg", "DeviceRGB"},
      {"cmyk.jpg", "DeviceCMYK"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ByteVec bytes = read_image_fixture(c.file);
    // Each JPEG fixture is 12 by 8 with 8-bit samples. The colour space follows the file, and the
    // data must be the input bytes untouched.
    auto img = xobject(bytes);
    ASSERT_TRUE(img) << message(img);
    EXPECT_EQ(img->color_space, c.color_space);
    EXPECT_EQ(img->filter, "DCTDecode");
    EXPECT_EQ(img->data, as_string(bytes));
    EXPECT_EQ(img->width, 12u);
    EXPECT_EQ(img->height, 8u);
    EXPECT_EQ(img->bits_per_component, 8);
  }
}

TEST(ImageXObject, PngSamplesWithoutAlpha) {
  auto rgba = xobject(read_image_fixture("rgba8-2x1.png"));
  ASSERT_TRUE(rgba) << message(rgba);
  EXPECT_EQ(rgba->color_space, "DeviceRGB");
  EXPECT_EQ(rgba->filter, "FlateDecode");
  EXPECT_EQ(rgba->width, 2u);
  EXPECT_EQ(rgba->height, 1u);
  EXPECT_EQ(rgba->data.substr(0, 2), "\x78\x9C");  // level 6
  // Six bytes: two pixels of three samples each, with the alpha sample removed. There is no
  // leading PNG row-filter byte, so the data holds raw samples.
  EXPECT_EQ(inflate(rgba->data), std::string("\xFF\x00\x00\x00\xFF\x00", 6));

  auto ga = xobject(read_image_fixture("gray-alpha-2x1.png"));
  ASSERT_TRUE(ga) << message(ga);
  EXPECT_EQ(ga->color_space, "DeviceGray");
  // Two pixels, one grey sample each, once alpha is dropped.
  EXPECT_EQ(inflate(ga->data), "\x07\x09");

  auto rgb = xobject(read_image_fixture("rgb8.png"));
  ASSERT_TRUE(rgb) << message(rgb);
  // 12 × 8 pixels × 3 samples = 288 bytes.
  EXPECT_EQ(inflate(rgb->data).size(), 12u * 8 * 3);
  auto gray = xobject(read_image_fixture("gray8.png"));
  ASSERT_TRUE(gray) << message(gray);
  EXPECT_EQ(gray->color_space, "DeviceGray");
  EXPECT_EQ(inflate(gray->data).size(), 12u * 8);

  // An interlaced file gives the samples of its plain twin.
  auto a = xobject(read_image_fixture("interlaced.png"));
  auto b = xobject(read_image_fixture("interlaced-twin.png"));
  ASSERT_TRUE(a && b);
  // Interlacing must be undone: the samples match those of the non-interlaced file.
  EXPECT_EQ(inflate(a->data), inflate(b->data));
}

TEST(ImageXObject, RefusedImages) {
  const ByteVec rgb = read_image_fixture("rgb8.png");
  // Cut inside the pixel data: the header reads, the frame does not.
  const std::size_t idat = test::find_png_chunk(rgb, "IDAT");
  // The chunk offset plus 8 skips the length and type fields, and half the data length places the
  // cut in the middle of the IDAT data.
  const ByteVec cut = test::prefix(rgb, idat + 8 + test::get_be32(rgb, idat) / 2);
  // Inspection still succeeds, so the expected error must come from the conversion stage.
  ASSERT_TRUE(ImageInfo::from_bytes(cut));
  const ByteVec jpeg = read_image_fixture("rgb.jpg");
  // For the memory-limit case, 8192 × 8192 × 3 = 201326592 bytes against a limit of 67108864
  // bytes. Seven bytes is shorter than the PNG signature, so the format is unknown, while eight
  // bytes pass inspection and fail in the decoder. An empty `want` means only the JPEG message
  // prefix is checked.
  const struct { const char* name; ByteVec bytes; std::string want; } cases[] = {
      {"16-bit", read_image_fixture("rgb16.png"), "Only 8-bit PNG images are supported"},
      {"1-bit grey", read_image_fixture("gray1.png"), "Only 8-bit PNG images are supported"},
      {"8-bit indexed", read_image_fixture("indexed8.png"), "Indexed PNG images are not supported"},
      {"damaged pixel data", cut, "PNG frame error: unexpected end of data"},
      {"over the memory limit", test::png_with_size(rgb, 8192, 8192),
       "PNG decode error: memory limit exceeded: frame needs 201326592 bytes, limit 67108864"},
      {"signature only", test::prefix(rgb, 8), "PNG decode error: unexpected end of data"},
      {"seven bytes", test::prefix(rgb, 7), "Unknown image format"},
      {"GIF", read_image_fixture("still.gif"), "Unknown image format"},
      {"truncated JPEG", test::prefix(jpeg, 30), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string m = message(xobject(c.bytes));
    // rfind at position 0 checks for a prefix, since the rest of the message comes from the
    // decoder.
    if (c.want.empty()) EXPECT_EQ(m.rfind("Failed to read JPEG info: ", 0), 0u) << m;
    else EXPECT_EQ(m, c.want);
  }
  // The conversion tests the depth before the colour type (inspection refuses indexed files
  // before either).
  ImageInfo indexed4;
  // Built by hand, bypassing inspection, to reach the conversion's own order of checks.
  indexed4.format = ImageFormat::Png;
  indexed4.data = as_string(read_image_fixture("indexed4.png"));
  EXPECT_EQ(message(make_image_xobject(indexed4)), "Only 8-bit PNG images are supported");

  // At the limit exactly it passes the header: 4096 x 4096 RGBA is 2^26 bytes.
  ImageInfo big;
  big.format = ImageFormat::Png;
  big.data = as_string(test::png_with_size(read_image_fixture("rgba8-2x1.png"), 4096, 4096));
  // 4096 × 4096 × 4 = 2^26 bytes, exactly the limit, so the memory check passes and the failure
  // moves on to the frame.
  EXPECT_EQ(message(make_image_xobject(big)).rfind("PNG frame error: ", 0), 0u);

  // A JPEG without a frame (tables only).
  ImageInfo tables;
  tables.format = ImageFormat::Jpeg;
  // Only a start-of-image and an end-of-image marker.
  tables.data = "\xFF\xD8\xFF\xD9";
  EXPECT_EQ(message(make_image_xobject(tables)), "JPEG decoder info not available");
}

TEST(ImageXObject, ZlibStreamInflatesToItsInput) {
  std::string data;
  // A repeating byte pattern of 100000 bytes, which stays under the 1 MiB inflate cap.
  for (int i = 0; i < 100000; ++i) data += static_cast<char>(i * 7 % 251);
  std::string out = "prefix";
  // The stream is appended after the existing bytes, which must stay in front.
  ASSERT_TRUE(append_zlib_level6(out, data));
  EXPECT_EQ(out.substr(0, 6), "prefix");
  EXPECT_EQ(inflate(out.substr(6)), data);
  std::string empty;
  // Even empty input gives a complete zlib stream that inflates to nothing.
  ASSERT_TRUE(append_zlib_level6(empty, ""));
  EXPECT_EQ(inflate(empty), "");
}

}  // namespace
}  // namespace tolvar::render::pdf
