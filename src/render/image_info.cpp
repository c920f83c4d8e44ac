/*
 * Identifies a PNG or JPEG image by its leading bytes, reads only its header for size and colour
 * components, and fills an ImageInfo that also carries the whole file and 8 bits per component.
 * Unknown signatures, indexed PNGs and JPEGs with other component counts come back as errors,
 * never as partial results. The two sample helpers strip an interleaved alpha channel from decoded
 * pixels, keeping the colour samples in order.
 */
#include "render/image_info.hpp"

#include <algorithm>
#include <cstring>

#include "image/jpeg.hpp"
#include "image/png.hpp"

namespace tolvar::render {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kJpegSignature[3] = {0xFF, 0xD8, 0xFF};

model::Result<ImageInfo> inspect_png(std::span<const std::uint8_t> bytes) {
  auto header = image::read_png_header(bytes, kPngMemoryLimit);
  if (!header) return model::fail(model::TolvarError::generic("PNG decode error: " + header.error()));
  ImageInfo info;
  switch (header->color_type) {
    case 0: case 4: info.color_space = "DeviceGray"; break;
    case 2: case 6: info.color_space = "DeviceRGB"; break;
    // Two colour types map to each device space; indexed images are refused outright.
    case 3: return model::fail(model::TolvarError::generic("Indexed PNG images are not supported"));
    default:  // libpng refuses other types in the header already
      return model::fail(model::TolvarError::generic("PNG decode error: invalid color type"));
  }
  info.width = header->width;
  info.height = header->height;
  info.format = ImageFormat::Png;
  return info;
}

model::Result<ImageInfo> inspect_jpeg(std::span<const std::uint8_t> bytes) {
  auto header = image::read_jpeg_header(bytes);
  if (!header)
    return model::fail(model::TolvarError::generic("Failed to read JPEG info: " + header.error()));
  ImageInfo info;
  switch (header->components) {
    case 1: info.color_space = "DeviceGray"; break;
    case 3: info.color_space = "DeviceRGB"; break;
    case 4: info.color_space = "DeviceCMYK"; break;
    default: return model::fail(model::TolvarError::generic("JPEG decoder info not available"));
  }
  info.width = header->width;
  info.height = header->height;
  info.format = ImageFormat::Jpeg;
  return info;
}

// Keeps the first `keep` bytes of every `stride`-byte pixel.
std::string drop_alpha(std::string_view samples, std::uint32_t width, std::uint32_t height,
                       std::size_t stride, std::size_t keep) {
  const std::uint32_t pixels = width * height;  // a 32-bit product, as the callers count
  // Capped by the whole pixels the buffer holds, so a short buffer gives fewer pixels instead of a
  // read past its end: 3x2 RGBA with 20 bytes keeps 5 pixels, 15 bytes.
  const std::size_t n = std::min<std::size_t>(pixels, samples.size() / stride);
  std::string out(n * keep, '\0');
  for (std::size_t i = 0; i < n; ++i) std::memcpy(&out[i * keep], &samples[i * stride], keep);
  return out;
}

}  // namespace

model::Result<ImageInfo> ImageInfo::from_bytes(std::span<const std::uint8_t> bytes) {
  // The unknown-format error stays when neither signature matches, including every input under 8
  // bytes.
  model::Result<ImageInfo> info = model::fail(model::TolvarError::generic("Unknown image format"));
  if (bytes.size() >= 8 && std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin()))
    info = inspect_png(bytes);
  else if (bytes.size() >= 8 &&
           std::equal(std::begin(kJpegSignature), std::end(kJpegSignature), bytes.begin()))
    info = inspect_jpeg(bytes);
  if (!info) return info;
  // The data is the undecoded file, copied whole; only its header was read.
  info->data.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  info->bits_per_component = 8;
  return info;
}

std::string rgba_to_rgb(std::string_view samples, std::uint32_t width, std::uint32_t height) {
  return drop_alpha(samples, width, height, 4, 3);
}

std::string gray_alpha_to_gray(std::string_view samples, std::uint32_t width,
                               std::uint32_t height) {
  // Two-byte pixels keep their first byte, so 4 pixels in 8 bytes give 4 bytes.
  return drop_alpha(samples, width, height, 2, 1);
}

}  // namespace tolvar::render
