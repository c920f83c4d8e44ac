// Our own decoders over real files made by image tools, and the ways damaged files fail.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/byte_reader.hpp"
#include "image/decode.hpp"

namespace tolvar::image {
namespace {

using Buffer = std::vector<std::uint8_t>;
using Decoder = Decoded<ImageSize> (*)(Bytes);

// Reads a whole fixture from the images directory; a missing file fails the expectation and yields
// an empty buffer.
Buffer fixture(const std::string& name) {
  std::ifstream f(std::string(TOLVAR_FIXTURES_DIR) + "/images/" + name, std::ios::binary);
  EXPECT_TRUE(f) << name;
  return Buffer(std::istreambuf_iterator<char>(f), {});
}

// Writes the low n bytes of v least significant first. at() throws if a patch runs past the
// buffer, so a wrong offset fails the test instead of writing beyond the end.
void put_le(Buffer& b, std::size_t at, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}
// Same, most significant byte first: put_be(b, 12, 4, 4) writes 00 00 00 04 at offsets 12 to 15.
void put_be(Buffer& b, std::size_t at, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * (n - 1 - i)));
}
// The buffer with the first `from` replaced by `to` (text headers).
Buffer replaced(Buffer b, std::string_view from, std::string_view to) {
  // Round-trips through std::string to use find; if from is absent, the buffer comes back
  // unchanged and the expectation fails.
  std::string s(b.begin(), b.end());
  const auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return Buffer(s.begin(), s.end());
}

struct Sample {
  const char* file;
  Decoder decode;
  ImageSize size;
  // binary sets how far TruncatedFilesFail cuts: every prefix up to one byte short, or for text
  // formats only up to two thirds.
  bool binary;  // every byte counts: any shorter prefix must fail
};

// Every sample must decode through its own decoder and through decode_image, so each file here
// must also be recognised from its bytes.
const Sample kSamples[] = {
    {"own-p1.pbm", decode_pnm, {5, 3}, false},
    {"own-p2.pgm", decode_pnm, {5, 3}, false},
    {"own-p3.ppm", decode_pnm, {5, 3}, false},
    {"own-p4.pbm", decode_pnm, {5, 3}, true},
    {"own-p5.pgm", decode_pnm, {5, 3}, true},
    {"own-p5-16.pgm", decode_pnm, {5, 3}, true},
    {"own-p6.ppm", decode_pnm, {5, 3}, true},
    {"own-p6-16.ppm", decode_pnm, {5, 3}, true},
    {"own-p7-rgba.pam", decode_pnm, {5, 3}, true},
    {"own-p7-bw.pam", decode_pnm, {5, 3}, true},
    {"own-1.bmp", decode_bmp, {5, 3}, true},
    {"own-4.bmp", decode_bmp, {5, 3}, true},
    {"own-8.bmp", decode_bmp, {3, 20}, true},
    {"own-16-565.bmp", decode_bmp, {5, 3}, true},
    {"own-24.bmp", decode_bmp, {5, 3}, true},
    {"own-24-topdown.bmp", decode_bmp, {5, 3}, true},
    {"own-32-v4.bmp", decode_bmp, {5, 3}, true},
    {"own-32-v5.bmp", decode_bmp, {5, 3}, true},
    {"own-core.bmp", decode_bmp, {5, 3}, true},
    {"own-rle8.bmp", decode_bmp, {40, 3}, true},
    {"own-rle4.bmp", decode_bmp, {6, 2}, true},
    {"own-16.ico", decode_ico, {16, 16}, true},
    {"own-dxt1.dds", decode_dds, {5, 3}, true},
    {"own-dxt3.dds", decode_dds, {5, 3}, true},
    {"own-dxt5.dds", decode_dds, {5, 3}, true},
    {"own-rgba.dds", decode_dds, {5, 3}, true},
    {"own-flat.hdr", decode_hdr, {5, 3}, true},
    {"own-rle.hdr", decode_hdr, {40, 3}, true},
    {"own.ff", decode_farbfeld, {5, 3}, true},
    {"own-rgb.qoi", decode_qoi, {5, 3}, true},
    {"own-rgba.qoi", decode_qoi, {5, 3}, true},
    {"graphic-96x48.qoi", decode_qoi, {96, 48}, true},
};

TEST(OwnDecoders, RealFilesGiveTheirSizeDirectlyAndThroughRecognition) {
  for (const Sample& s : kSamples) {
    const Buffer b = fixture(s.file);
    auto direct = s.decode(b);
    ASSERT_TRUE(direct) << s.file << ": " << direct.error();
    EXPECT_EQ(*direct, s.size) << s.file;
    // decode_image picks the decoder from the bytes alone; matching the direct result checks that
    // recognition.
    auto dispatched = decode_image(b);
    ASSERT_TRUE(dispatched) << s.file << ": " << dispatched.error();
    EXPECT_EQ(*dispatched, s.size) << s.file;
  }
}

TEST(OwnDecoders, TruncatedFilesFail) {
  for (const Sample& s : kSamples) {
    const Buffer b = fixture(s.file);
    // Text rasters may lose a line end or a digit and stay whole; two thirds never do.
    const std::size_t longest = s.binary ? b.size() - 1 : b.size() * 2 / 3;
    for (std::size_t n = 0; n <= longest; ++n)
      EXPECT_FALSE(s.decode(Bytes(b).first(n))) << s.file << " cut to " << n << " bytes";
  }
}

// A header announcing more pixels than the data holds.
TEST(OwnDecoders, DimensionsLargerThanTheDataFail) {
  struct Case { const char* name; Buffer bytes; Decoder decode; };
  // Copies a fixture and applies an edit lambda to it, so each case fits on one line.
  auto patched = [](const char* file, auto edit) { Buffer b = fixture(file); edit(b); return b; };
  // The offsets are standard header fields: BMP width at 18 and height at 22, DDS height at 12 and
  // width at 16, QOI width at 4 and height at 8, and Farbfeld height at 12. The icon directory
  // starts at 6 and its single bitmap at 22. The icon bitmap height 34 is one row more than 2 ×
  // 16, since that height counts the image and its mask. The lowered QOI height must fail too, so
  // leftover data is not accepted.
  const Case cases[] = {
      {"P6 height", replaced(fixture("own-p6.ppm"), "5 3", "5 4"), decode_pnm},
      {"P3 width", replaced(fixture("own-p3.ppm"), "5 3", "6 3"), decode_pnm},
      {"P1 height", replaced(fixture("own-p1.pbm"), "5 3", "5 4"), decode_pnm},
      {"PAM width", replaced(fixture("own-p7-rgba.pam"), "WIDTH 5", "WIDTH 6"), decode_pnm},
      {"BMP 24 width", patched("own-24.bmp", [](Buffer& b) { put_le(b, 18, 6, 4); }), decode_bmp},
      {"BMP 8 height", patched("own-8.bmp", [](Buffer& b) { put_le(b, 22, 21, 4); }), decode_bmp},
      {"BMP RLE8 width", patched("own-rle8.bmp", [](Buffer& b) { put_le(b, 18, 39, 4); }), decode_bmp},
      {"ICO directory width", patched("own-16.ico", [](Buffer& b) { b[6] = 17; }), decode_ico},
      {"ICO bitmap height", patched("own-16.ico", [](Buffer& b) { put_le(b, 22 + 8, 34, 4); }), decode_ico},
      {"DDS height", patched("own-dxt1.dds", [](Buffer& b) { put_le(b, 12, 5, 4); }), decode_dds},
      {"DDS width", patched("own-rgba.dds", [](Buffer& b) { put_le(b, 16, 6, 4); }), decode_dds},
      {"HDR scanlines", replaced(fixture("own-rle.hdr"), "-Y 3 +X 40", "-Y 4 +X 40"), decode_hdr},
      {"HDR length", replaced(fixture("own-rle.hdr"), "-Y 3 +X 40", "-Y 3 +X 41"), decode_hdr},
      {"Farbfeld height", patched("own.ff", [](Buffer& b) { put_be(b, 12, 4, 4); }), decode_farbfeld},
      {"QOI width", patched("own-rgb.qoi", [](Buffer& b) { put_be(b, 4, 6, 4); }), decode_qoi},
      {"QOI height lower", patched("own-rgb.qoi", [](Buffer& b) { put_be(b, 8, 2, 4); }), decode_qoi},
  };
  for (const Case& c : cases) EXPECT_FALSE(c.decode(c.bytes)) << c.name;
}

// Whole files whose pixel data says something impossible.
TEST(OwnDecoders, DamagedPixelDataFails) {
  struct Case { const char* name; Buffer bytes; Decoder decode; };
  auto patched = [](const char* file, auto edit) { Buffer b = fixture(file); edit(b); return b; };
  const Case cases[] = {
      {"P2 sample above maxval", replaced(fixture("own-p2.pgm"), "255\n", "255\n999 "), decode_pnm},
      {"P5 sample above maxval", replaced(fixture("own-p5.pgm"), "255\n", "200\n"), decode_pnm},
      {"P1 sample not a bit", replaced(fixture("own-p1.pbm"), "1 0 1", "1 2 1"), decode_pnm},
      {"PAM depth against tuple type", replaced(fixture("own-p7-rgba.pam"), "RGB_ALPHA", "RGB"), decode_pnm},
      // A 2-colour table for indices up to 255.
      {"BMP index beyond the table", patched("own-8.bmp", [](Buffer& b) { put_le(b, 46, 2, 4); }), decode_bmp},
      // The same with no count: the table ends where the pixels begin, after 2 entries.
      {"BMP index beyond a short table", patched("own-8.bmp", [](Buffer& b) {
         // Clearing the colour count and moving the pixel offset to 14 + 40 + 8 = 62 (file header,
         // info header, two 4-byte entries) leaves room for two colours only.
         put_le(b, 46, 0, 4);
         put_le(b, 10, 14 + 40 + 8, 4);
       }), decode_bmp},
      {"BMP RLE8 run past the row", patched("own-rle8.bmp", [](Buffer& b) {
         // The pixel data offset is read little-endian from byte 10; only its low two bytes are
         // used.
         const std::size_t data = b[10] | b[11] << 8;
         b[data] = 41;  // the first run, one pixel wider than the row
       }), decode_bmp},
      {"BMP RLE8 without end of bitmap", patched("own-rle8.bmp", [](Buffer& b) {
         // In BMP run-length data, 00 00 ends a row and 00 01 ends the bitmap, so zeroing the last
         // byte turns the final escape into a row end.
         b[b.size() - 1] = 0;  // end of bitmap becomes a row end
       }), decode_bmp},
      {"BMP RLE4 index beyond the table", patched("own-rle4.bmp", [](Buffer& b) { put_le(b, 46, 4, 4); }), decode_bmp},
      {"BMP bit field with a gap", patched("own-16-565.bmp", [](Buffer& b) { put_le(b, 54, 0xF00F, 4); }), decode_bmp},
      {"DDS with a DX10 header", patched("own-dxt5.dds", [](Buffer& b) { std::copy_n("DX10", 4, b.begin() + 84); }), decode_dds},
      {"HDR run code of 0", patched("own-rle.hdr", [](Buffer& b) {
         const std::string s(b.begin(), b.end());
         // Each run-length scanline opens with a 4-byte header, so + 4 past the end of the size
         // line is the first count byte.
         b[s.find("+X 40\n") + 6 + 4] = 0;  // the first count of the first scanline
       }), decode_hdr},
      {"HDR repeat with nothing to repeat", patched("own-flat.hdr", [](Buffer& b) {
         const std::string s(b.begin(), b.end());
         const std::size_t at = s.find("+X 5\n") + 5;
         // Red, green and blue all equal to 1 is the old-style repeat code, placed before any
         // pixel exists to repeat.
         b[at] = b[at + 1] = b[at + 2] = 1;
       }), decode_hdr},
      {"HDR unknown pixel format", replaced(fixture("own-rle.hdr"), "32-bit_rle_rgbe", "32-bit_rle_rgbx"), decode_hdr},
      {"QOI bad end marker", patched("own-rgba.qoi", [](Buffer& b) { b.back() = 2; }), decode_qoi},
      {"QOI run past the last pixel", patched("graphic-96x48.qoi", [](Buffer& b) {
         // The last 8 bytes are the end marker, so size − 9 is the final chunk; 0xFD is the run
         // code with the greatest length, 62.
         b[b.size() - 9] = 0xFD;  // the last run, made the longest
       }), decode_qoi},
      {"QOI with five channels", patched("own-rgb.qoi", [](Buffer& b) { b[12] = 5; }), decode_qoi},
  };
  for (const Case& c : cases) EXPECT_FALSE(c.decode(c.bytes)) << c.name;
}

TEST(OwnDecoders, HeadersBeyondTheLimitFailAtOnce) {
  struct Case { const char* name; Buffer bytes; Decoder decode; };
  auto patched = [](const char* file, auto edit) { Buffer b = fixture(file); edit(b); return b; };
  // kHuge × kHuge is 10^10 pixels, far past the frame limit, while each side still fits every
  // format's field.
  constexpr std::uint32_t kHuge = 100000;
  // The icon bitmap's height is given as 2 × kHuge because that field counts the image and its
  // mask.
  const Case cases[] = {
      {"PNM", replaced(fixture("own-p6.ppm"), "5 3", "100000 100000"), decode_pnm},
      {"PNM ASCII", replaced(fixture("own-p1.pbm"), "5 3", "100000 100000"), decode_pnm},
      {"PAM", replaced(replaced(fixture("own-p7-bw.pam"), "WIDTH 5", "WIDTH 100000"), "HEIGHT 3",
                       "HEIGHT 100000"), decode_pnm},
      {"BMP", patched("own-24.bmp", [](Buffer& b) { put_le(b, 18, kHuge, 4); put_le(b, 22, kHuge, 4); }), decode_bmp},
      {"BMP RLE", patched("own-rle8.bmp", [](Buffer& b) { put_le(b, 18, kHuge, 4); put_le(b, 22, kHuge, 4); }), decode_bmp},
      {"ICO bitmap", patched("own-16.ico", [](Buffer& b) { put_le(b, 22 + 4, kHuge, 4); put_le(b, 22 + 8, 2 * kHuge, 4); }), decode_ico},
      {"DDS", patched("own-dxt1.dds", [](Buffer& b) { put_le(b, 12, kHuge, 4); put_le(b, 16, kHuge, 4); }), decode_dds},
      {"HDR", replaced(fixture("own-rle.hdr"), "-Y 3 +X 40", "-Y 100000 +X 100000"), decode_hdr},
      {"Farbfeld", patched("own.ff", [](Buffer& b) { put_be(b, 8, kHuge, 4); put_be(b, 12, kHuge, 4); }), decode_farbfeld},
      {"QOI", patched("own-rgb.qoi", [](Buffer& b) { put_be(b, 4, kHuge, 4); put_be(b, 8, kHuge, 4); }), decode_qoi},
  };
  for (const Case& c : cases) {
    auto r = c.decode(c.bytes);
    ASSERT_FALSE(r) << c.name;
    // find rather than a prefix test, since the message begins with something before the colon.
    EXPECT_NE(r.error().find(": memory limit exceeded"), std::string::npos) << c.name << ": " << r.error();
  }
}

TEST(OwnDecoders, FrameSizeCheckStopsAtTheLimit) {
  // 16384 × 8192 × 4 = 536870912 = 2^29 passes, so the limit is inclusive; one more column fails.
  EXPECT_TRUE(checked_size("X", 16384, 8192, 4));  // exactly 2^29 bytes
  EXPECT_FALSE(checked_size("X", 16385, 8192, 4));
  // (2^32 − 1)² × 16 is larger than 2^64, so a product that wrapped to a small number would
  // wrongly pass.
  EXPECT_FALSE(checked_size("X", 0xFFFFFFFF, 0xFFFFFFFF, 16));  // the product overflows 64 bits
  // A zero side fails too, so an empty frame is never accepted.
  EXPECT_FALSE(checked_size("X", 0, 3, 4));
  EXPECT_FALSE(checked_size("X", 3, 0, 4));
}

TEST(OwnDecoders, IconDecodesItsLargestEntryWhateverTheOrder) {
  // 8 x 8 and 16 x 16 bitmaps and a 24 x 24 PNG, listed 8, 24, 16.
  Buffer b = fixture("own-multi.ico");
  auto r = decode_ico(b);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (ImageSize{24, 24}));
  EXPECT_EQ(decode_image(b), r);
  // Only the largest entry is decoded, and its PNG must be whole: cut its IDAT data.
  const std::size_t png_at = b[22 + 12] | b[22 + 13] << 8;
  const std::string s(b.begin(), b.end());
  const std::size_t idat = s.find("IDAT", png_at);
  ASSERT_NE(idat, std::string::npos);
  // Flipping a byte of the IDAT data makes the icon fail although both bitmaps are intact.
  b[idat + 8] ^= 0xFF;
  EXPECT_FALSE(decode_ico(b));
  // A directory byte of 0 stands for 256 and matches a 256 or larger image only.
  Buffer listed_as_256 = fixture("own-multi.ico");
  // 6 + 16 is entry 1's width byte; 0 claims 256 for the 24-pixel PNG.
  listed_as_256[6 + 16] = 0;
  EXPECT_FALSE(decode_ico(listed_as_256));
}

TEST(OwnDecoders, RadianceOrientations) {
  // 2 scanlines of 8 flat pixels: the picture is X wide and Y high whichever axis comes first.
  const std::string pixels(2 * 8 * 4, '\x80');
  struct Case { const char* line; ImageSize size; };
  const Case cases[] = {
      {"-Y 2 +X 8", {8, 2}}, {"+Y 2 -X 8", {8, 2}}, {"-X 2 +Y 8", {2, 8}}, {"+X 2 -Y 8", {2, 8}},
  };
  for (const Case& c : cases) {
    // The first axis counts scanlines and the second counts pixels in each, so -Y 2 +X 8 and -X 2
    // +Y 8 both hold 16 pixels but differ in shape.
    const std::string file = std::string("#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n") + c.line + "\n" + pixels;
    auto r = decode_hdr(Bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    ASSERT_TRUE(r) << c.line << ": " << r.error();
    EXPECT_EQ(*r, c.size) << c.line;
  }
  // These fail because of the same axis twice, a double space, a missing sign, a trailing space
  // and a missing number.
  for (const char* bad : {"-Y 2 -Y 8", "-Y 2  +X 8", "Y 2 +X 8", "-Y 2 +X 8 ", "-Y +X 8"}) {
    const std::string file = std::string("#?RGBE\n\n") + bad + "\n" + pixels;
    EXPECT_FALSE(decode_hdr(Bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()))) << bad;
  }
}

}  // namespace
}  // namespace tolvar::image
