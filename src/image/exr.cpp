// OpenEXR through its C++ library over an in-memory stream, every channel read as float.
// OpenEXR reports failures by exceptions, all of which end here as a failed decode.
#include <Iex.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfThreading.h>

#include <algorithm>
#include <exception>

#include "image/budget.hpp"
#include "image/decode.hpp"
#include "image/memory_source.hpp"

namespace tolvar::image {
namespace {

constexpr std::uint64_t kBandRows = 64;

// OpenEXR expects a short read to throw.
class MemoryStream : public Imf::IStream {
 public:
  explicit MemoryStream(Bytes bytes) : Imf::IStream("memory"), source_{bytes} {}
  bool read(char c[], int n) override {
    if (n < 0 || source_.read(c, static_cast<std::size_t>(n)) != static_cast<std::size_t>(n))
      throw Iex::InputExc("unexpected end of file");
    return source_.pos < source_.bytes.size();
  }
  std::uint64_t tellg() override { return source_.pos; }
  void seekg(std::uint64_t pos) override {
    source_.pos = pos < source_.bytes.size() ? static_cast<std::size_t>(pos) : source_.bytes.size();
  }

 private:
  MemorySource source_;
};

// No pool thread may outlive a decode: the global pool gets none.
void without_threads() {
  static const bool done = [] {
    Imf::setGlobalThreadCount(0);
    return true;
  }();
  (void)done;
}

}  // namespace

Decoded<ImageSize> decode_exr(Bytes bytes) {
  try {
    without_threads();
    MemoryStream stream(bytes);
    Imf::InputFile file(stream, 0);
    const Imath::Box2i window = file.header().dataWindow();
    const std::int64_t w64 = std::int64_t{window.max.x} - window.min.x + 1;
    const std::int64_t h64 = std::int64_t{window.max.y} - window.min.y + 1;
    if (w64 <= 0 || h64 <= 0) return std::unexpected("empty data window");
    const std::uint64_t w = static_cast<std::uint64_t>(w64), h = static_cast<std::uint64_t>(h64);
    const Imf::ChannelList& channels = file.header().channels();
    std::uint64_t n = 0;
    for (auto it = channels.begin(); it != channels.end(); ++it) ++n;
    if (n == 0) return std::unexpected("no channels");
    if (!product_within({w, h, n, 4}, kAllocationLimit))
      return std::unexpected(limit_exceeded({w, h, n, 4}, kAllocationLimit));
    // Rows go through one band buffer; channels stored at a coarser vertical sampling are
    // read in one band, so that every band starts on a sampled row.
    bool subsampled = false;
    for (auto it = channels.begin(); it != channels.end(); ++it)
      subsampled |= it.channel().ySampling != 1;
    const std::uint64_t band = subsampled ? h : std::min<std::uint64_t>(h, kBandRows);
    const std::size_t pixel_bytes = static_cast<std::size_t>(n) * sizeof(float);
    const std::size_t row_bytes = static_cast<std::size_t>(w) * pixel_bytes;
    auto pixels = scratch_buffer(row_bytes * static_cast<std::size_t>(band));
    if (!pixels) return std::unexpected("out of memory");
    for (std::int64_t y0 = window.min.y; y0 <= window.max.y; y0 += static_cast<std::int64_t>(band)) {
      const int y1 = static_cast<int>(std::min<std::int64_t>(window.max.y, y0 + band - 1));
      const Imath::Box2i rows(Imath::V2i(window.min.x, static_cast<int>(y0)),
                              Imath::V2i(window.max.x, y1));
      Imf::FrameBuffer buffer;
      std::size_t k = 0;
      for (auto it = channels.begin(); it != channels.end(); ++it, ++k)
        buffer.insert(it.name(), Imf::Slice::Make(Imf::FLOAT, pixels.get() + k * sizeof(float),
                                                  rows, pixel_bytes, row_bytes,
                                                  it.channel().xSampling, it.channel().ySampling));
      file.setFrameBuffer(buffer);
      file.readPixels(static_cast<int>(y0), y1);
    }
    return ImageSize{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  } catch (...) {
    return std::unexpected("OpenEXR error");
  }
}

}  // namespace tolvar::image
