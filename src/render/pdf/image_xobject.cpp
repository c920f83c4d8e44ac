/*
 * Builds PDF image records from inspected images, choosing the path by format. A JPEG keeps its
 * bytes unchanged under DCTDecode, with its colour space taken from the component count. A PNG is
 * checked by its header, decoded to raw 8-bit samples, stripped of alpha, size-checked and
 * deflated into a FlateDecode stream by append_zlib_level6. Each failure returns a Generic error
 * carrying the decoder's or zlib's text.
 */
#include "render/pdf/image_xobject.hpp"

#include <zlib.h>

#include <climits>
#include <span>

#include "base/number_text.hpp"
#include "image/jpeg.hpp"
#include "image/png.hpp"

namespace tolvar::render::pdf {

namespace {

using model::TolvarError;

std::unexpected<TolvarError> fail(std::string message) {
  return model::fail(TolvarError::generic(std::move(message)));
}

// Prefers the message zlib left in the stream, falling back to the generic text for the return
// code.
std::string zlib_text(const z_stream& z, int rc) { return z.msg ? z.msg : zError(rc); }

image::Bytes bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

model::Result<PdfImage> jpeg_xobject(const ImageInfo& info) {
  auto header = image::read_jpeg_header(bytes_of(info.data));
  if (!header) return fail("Failed to read JPEG info: " + header.error());
  PdfImage img;
  switch (header->components) {
    case 1: img.color_space = "DeviceGray"; break;
    case 3: img.color_space = "DeviceRGB"; break;
    case 4: img.color_space = "DeviceCMYK"; break;
    default: return fail("JPEG decoder info not available");  // tables only, no frame
  }
  img.filter = "DCTDecode";
  img.data = info.data;
  img.width = header->width;
  img.height = header->height;
  img.bits_per_component = 8;
  return img;
}

model::Result<PdfImage> png_xobject(const ImageInfo& info) {
  const image::Bytes bytes = bytes_of(info.data);
  auto header = image::read_png_header(bytes, kPngMemoryLimit);
  if (!header) return fail("PNG decode error: " + header.error());
  // Depths other than 8 are refused before decoding, so every sample is exactly one byte.
  if (header->bit_depth != 8) return fail("Only 8-bit PNG images are supported");
  PdfImage img;
  std::uint64_t channels = 0;
  switch (header->color_type) {
    case 0: case 4: img.color_space = "DeviceGray"; channels = 1; break;
    case 2: case 6: img.color_space = "DeviceRGB"; channels = 3; break;
    case 3: return fail("Indexed PNG images are not supported");
    default: return fail("PNG decode error: invalid color type");  // libpng refuses these first
  }
  // The output size is checked from the header before the frame is decoded.
  if (!image::png_frame_size(*header)) return fail("PNG: could not determine output buffer size");
  auto frame = image::decode_png_frame(bytes, kPngMemoryLimit);
  if (!frame) return fail("PNG frame error: " + frame.error());
  const std::string_view raw(reinterpret_cast<const char*>(frame->data()), frame->size());
  std::string stripped;
  std::string_view samples = raw;
  // Gray-alpha (type 4) and RGBA (type 6) lose their alpha bytes; types 0 and 2 are used as
  // decoded.
  if (header->color_type == 4) {
    stripped = gray_alpha_to_gray(raw, header->width, header->height);
    samples = stripped;
  } else if (header->color_type == 6) {
    stripped = rgba_to_rgb(raw, header->width, header->height);
    samples = stripped;
  }
  // Width times height times channels, in 64 bits. A 10 by 2 RGBA image decodes to 80 bytes and
  // must leave 60 after stripping.
  const std::uint64_t expected = std::uint64_t{header->width} * header->height * channels;
  if (samples.size() != expected) {
    std::string m = "Unexpected PNG data size: got ";
    base::append_uint(m, samples.size());
    m += ", expected ";
    base::append_uint(m, expected);
    return fail(std::move(m));
  }
  if (auto z = append_zlib_level6(img.data, samples); !z) return model::fail(std::move(z.error()));
  img.filter = "FlateDecode";
  img.width = header->width;
  img.height = header->height;
  img.bits_per_component = 8;
  return img;
}

}  // namespace

model::Result<void> append_zlib_level6(std::string& out, std::string_view data) {
  z_stream z{};
  // Level 6, with the zlib wrapper.
  int rc = deflateInit(&z, 6);
  if (rc != Z_OK) return fail("Compression error: " + zlib_text(z, rc));
  const std::size_t from = out.size();
  // Room for the whole stream at once; frames stay far below the 4 GiB that one call takes.
  out.resize(from + deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data() + from);
  z.avail_out = static_cast<uInt>(out.size() - from);
  // One Z_NO_FLUSH call consumes the input into the bound-sized buffer, then Z_FINISH ends the
  // stream. Anything but Z_STREAM_END means the output did not fit or the stream failed.
  rc = deflate(&z, Z_NO_FLUSH);
  if (rc != Z_OK && rc != Z_BUF_ERROR) {  // Z_BUF_ERROR: nothing to do before finishing
    std::string text = zlib_text(z, rc);
    deflateEnd(&z);
    // Each failure after the resize cuts out back to its old length, so a failed call leaves it as
    // it was.
    out.resize(from);
    return fail("Compression error: " + text);
  }
  rc = deflate(&z, Z_FINISH);
  if (rc != Z_STREAM_END) {
    std::string text = zlib_text(z, rc);
    deflateEnd(&z);
    out.resize(from);
    return fail("Compression finish error: " + text);
  }
  // Trims the bound-sized reserve to the bytes actually produced.
  out.resize(from + z.total_out);
  deflateEnd(&z);
  return {};
}

model::Result<PdfImage> make_image_xobject(const ImageInfo& info) {
  return info.format == ImageFormat::Jpeg ? jpeg_xobject(info) : png_xobject(info);
}

}  // namespace tolvar::render::pdf
