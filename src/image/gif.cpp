// GIF through giflib: the first image, line by line into one reused row. DGifSlurp is not used,
// as it would decode every frame of an animation.
#include <gif_lib.h>

#include <memory>
#include <new>
#include <vector>

#include "image/budget.hpp"
#include "image/decode.hpp"
#include "image/memory_source.hpp"

namespace tolvar::image {
namespace {

int gif_read(GifFileType* gif, GifByteType* out, int n) {
  auto* source = static_cast<MemorySource*>(gif->UserData);
  return static_cast<int>(source->read(out, n > 0 ? static_cast<std::size_t>(n) : 0));
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

std::string gif_error(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "GIF error";
}

// Skips extension records until the first image descriptor, reads every line of that image so
// damaged or missing pixel data fails, then reports the logical screen size rather than the
// image's own size.
Decoded<ImageSize> read_first_image(GifFileType* gif) {
  const ImageSize screen{static_cast<std::uint32_t>(gif->SWidth),
                         static_cast<std::uint32_t>(gif->SHeight)};
  if (gif->SWidth <= 0 || gif->SHeight <= 0) return std::unexpected("empty logical screen");
  // The screen is checked as four bytes per pixel, e.g. 1000 by 1000 gives 4,000,000 bytes against
  // the limit.
  if (!product_within({screen.width, screen.height, 4}, kAllocationLimit))
    return std::unexpected(limit_exceeded({screen.width, screen.height, 4}, kAllocationLimit));
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
    if (type == TERMINATE_RECORD_TYPE) return std::unexpected("no image");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* extension = nullptr;
      if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR)
        return std::unexpected(gif_error(gif->Error));
      // Each extension's sub-blocks must be drained until giflib hands back null, or the next
      // record type would be read from inside the extension.
      while (extension)
        if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR)
          return std::unexpected(gif_error(gif->Error));
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
    const int w = gif->Image.Width, h = gif->Image.Height;
    if (w <= 0 || h <= 0) return std::unexpected("empty image");
    // One byte per colour index: the single reused row is far smaller, but this bounds the work of
    // reading all h lines.
    if (!product_within({std::uint64_t(w), std::uint64_t(h)}, kAllocationLimit))
      return std::unexpected(limit_exceeded({std::uint64_t(w), std::uint64_t(h)}, kAllocationLimit));
    std::vector<GifPixelType> row(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y)  // interlaced images deliver h lines as well
      if (DGifGetLine(gif, row.data(), w) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
    return screen;
  }
}

}  // namespace

Decoded<ImageSize> decode_gif(Bytes bytes) {
  try {
    MemorySource source{bytes};
    int error = 0;
    // The handle is declared after source, so it is closed before source goes away, on every
    // return path.
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, gif_read, &error));
    if (!gif) return std::unexpected(gif_error(error));
    return read_first_image(gif.get());
  } catch (const std::bad_alloc&) {
    return std::unexpected("out of memory");
  }
}

}  // namespace tolvar::image
