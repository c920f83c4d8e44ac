// TIFF through libtiff 4.5: directory 0, every strip or tile decoded into one reused buffer.
// Error and warning handlers belong to the handle (the process-wide ones would print), and the
// open options cap every single allocation; the whole frame is checked by hand.
#include <tiffio.h>

#include <cstdarg>
#include <memory>
#include <new>

#include "image/budget.hpp"
#include "image/decode.hpp"
#include "image/memory_source.hpp"

namespace tolvar::image {
namespace {

// Reads from the in-memory source; a non-positive request reads nothing, and the source's byte
// count goes back to libtiff.
tmsize_t tiff_read(thandle_t h, void* out, tmsize_t n) {
  return static_cast<tmsize_t>(
      static_cast<MemorySource*>(h)->read(out, n > 0 ? static_cast<std::size_t>(n) : 0));
}
tmsize_t tiff_write(thandle_t, void*, tmsize_t) { return -1; }
toff_t tiff_seek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<MemorySource*>(h);
  // Whence picks the base: the start, the current position or the end of the bytes.
  const std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->bytes.size();
  m->pos = static_cast<std::size_t>(base + offset);  // unsigned: a negative offset wraps back
  return m->pos;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<MemorySource*>(h)->bytes.size(); }
// Never gives a mapping; the handle is opened with "m", so libtiff reads through tiff_read.
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}

// Shared by both handlers through their user-data pointer; read_directory turns a set failed flag
// into an error result.
struct Reports {
  bool failed = false;
  bool decoding = false;  // past the directory: a warning now means damaged pixel data
};

int tiff_on_error(TIFF*, void* reports, const char*, const char*, va_list) {
  static_cast<Reports*>(reports)->failed = true;
  return 1;  // handled: nothing reaches stderr
}
// Before decoding is set, warnings are ignored.
int tiff_on_warning(TIFF*, void* reports, const char*, const char*, va_list) {
  auto* r = static_cast<Reports*>(reports);
  if (r->decoding) r->failed = true;
  return 1;
}

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

// Decodes every strip or tile of the current directory and discards the pixels, so only a frame
// that fully decodes returns its size.
Decoded<ImageSize> read_directory(TIFF* t, Reports& reports) {
  std::uint32_t w = 0, h = 0;
  std::uint16_t samples = 1, bits = 1;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
  // A missing width or length tag leaves it 0 and ends here.
  if (w == 0 || h == 0 || samples == 0 || bits == 0) return std::unexpected("empty image");
  // Bits round up to whole bytes: 1 bit gives 1 byte and 12 bits give 2, so for 1000 × 800 × 3
  // samples at 12 bits the limit is checked against 4,800,000 bytes.
  const std::uint64_t sample_bytes = (bits + 7u) / 8u;
  if (!product_within({w, h, samples, sample_bytes}, kAllocationLimit))
    return std::unexpected(limit_exceeded({w, h, samples, sample_bytes}, kAllocationLimit));
  const bool tiled = TIFFIsTiled(t);
  const tmsize_t chunk = tiled ? TIFFTileSize(t) : TIFFStripSize(t);
  const std::uint32_t count = tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
  // An error reported while the directory was read rejects the file before any pixel data is
  // touched.
  if (chunk <= 0 || static_cast<std::uint64_t>(chunk) > kAllocationLimit || count == 0 ||
      reports.failed)
    return std::unexpected("TIFF layout error");
  auto buffer = scratch_buffer(static_cast<std::size_t>(chunk));
  if (!buffer) return std::unexpected("out of memory");
  reports.decoding = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    const tmsize_t got = tiled ? TIFFReadEncodedTile(t, i, buffer.get(), chunk)
                               : TIFFReadEncodedStrip(t, i, buffer.get(), chunk);
    // A chunk can fail by its return value or only through a reported error or warning, so both
    // are checked.
    if (got < 0 || reports.failed) return std::unexpected("TIFF decode error");
  }
  return ImageSize{w, h};
}

}  // namespace

Decoded<ImageSize> decode_tiff(Bytes bytes) {
  try {
    MemorySource source{bytes};
    Reports reports;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return std::unexpected("out of memory");
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kAllocationLimit));
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiff_on_error, &reports);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiff_on_warning, &reports);
    // source and reports are declared before the handle, so it is closed before either is
    // destroyed.
    std::unique_ptr<TIFF, TiffCloser> t(TIFFClientOpenExt("memory", "rm", &source, tiff_read,
                                                          tiff_write, tiff_seek, tiff_close,
                                                          tiff_size, tiff_map, tiff_unmap, options));
    TIFFOpenOptionsFree(options);
    if (!t) return std::unexpected("TIFF open error");
    return read_directory(t.get(), reports);
  } catch (const std::bad_alloc&) {
    return std::unexpected("out of memory");
  }
}

}  // namespace tolvar::image
