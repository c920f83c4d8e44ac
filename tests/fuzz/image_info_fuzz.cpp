// Image inspection and, for a PNG it accepts, the frame decode and alpha dropping that the PDF
// image conversion does next.
#include <cstddef>
#include <cstdint>

#include "image/png.hpp"
#include "render/image_info.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvar;
  const image::Bytes bytes(data, size);
  auto info = render::ImageInfo::from_bytes(bytes);
  if (!info || info->format != render::ImageFormat::Png) return 0;
  auto frame = image::decode_png_frame(bytes, render::kPngMemoryLimit);
  if (!frame) return 0;
  const std::string_view samples(reinterpret_cast<const char*>(frame->data()), frame->size());
  (void)render::rgba_to_rgb(samples, info->width, info->height);
  (void)render::gray_alpha_to_gray(samples, info->width, info->height);
  return 0;
}
