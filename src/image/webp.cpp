// WebP through libwebp: still images decoded whole, animations through the demuxing decoder,
// which composes the first frame on its canvas. No worker threads.
#include <webp/decode.h>
#include <webp/demux.h>

#include <new>

#include "image/budget.hpp"
#include "image/decode.hpp"

namespace tolvar::image {
namespace {

// Decodes the whole still image into a scratch RGBA buffer of w × h × 4 bytes, which is checked
// against kAllocationLimit first; 4000 × 3000 gives 48,000,000. The pixels are discarded.
Decoded<ImageSize> decode_still(Bytes bytes, std::uint64_t w, std::uint64_t h) {
  if (!product_within({w, h, 4}, kAllocationLimit))
    return std::unexpected(limit_exceeded({w, h, 4}, kAllocationLimit));
  const std::size_t size = static_cast<std::size_t>(w * h * 4);
  auto pixels = scratch_buffer(size);
  if (!pixels) return std::unexpected("out of memory");
  // The stride is one row of 4-byte pixels; a null result from libwebp means the data did not
  // decode into the buffer.
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), pixels.get(), size, static_cast<int>(w * 4)))
    return std::unexpected("WebP decode error");
  return ImageSize{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

// The decoder keeps two canvases.
Decoded<ImageSize> decode_animation(Bytes bytes, std::uint64_t w, std::uint64_t h) {
  // Twice the RGBA canvas: 1000 × 1000 × 4 × 2 = 8,000,000 bytes.
  if (!product_within({w, h, 4, 2}, kAllocationLimit))
    return std::unexpected(limit_exceeded({w, h, 4, 2}, kAllocationLimit));
  WebPAnimDecoderOptions options;
  // Init fails when the libwebp headers and library disagree on version.
  if (!WebPAnimDecoderOptionsInit(&options)) return std::unexpected("WebP version mismatch");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);  // null when invalid
  if (!decoder) return std::unexpected("WebP animation error");
  WebPAnimInfo info;
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  // The first frame is requested only when the info was read; the frame itself is not kept.
  const bool ok = WebPAnimDecoderGetInfo(decoder, &info) &&
                  WebPAnimDecoderGetNext(decoder, &frame, &timestamp);
  // Deleted before the result is checked so both paths free it; frame points into the decoder and
  // is not read afterwards.
  WebPAnimDecoderDelete(decoder);
  if (!ok) return std::unexpected("WebP frame error");
  return ImageSize{info.canvas_width, info.canvas_height};
}

}  // namespace

Decoded<ImageSize> decode_webp(Bytes bytes) {
  try {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
      return std::unexpected("WebP header error");
    // Rejects non-positive sizes before they are converted to unsigned.
    if (features.width <= 0 || features.height <= 0) return std::unexpected("WebP header error");
    const std::uint64_t w = static_cast<std::uint64_t>(features.width);
    const std::uint64_t h = static_cast<std::uint64_t>(features.height);
    return features.has_animation ? decode_animation(bytes, w, h) : decode_still(bytes, w, h);
  } catch (const std::bad_alloc&) {
    return std::unexpected("out of memory");
  }
}

}  // namespace tolvar::image
