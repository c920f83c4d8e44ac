// OpenEXR through its C++ library over an in-memory stream, every channel read as float.
// OpenEXR reports failures by exceptions, all of which end here as a failed decode.
#include <Iex.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfThreading.h>

#include <cstring>
#include <exception>
#include <vector>

#include "image/budget.hpp"
#include "image/decode.hpp"
#include "image/memory_source.hpp"

namespace tolvar::image {
namespace {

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
    std::vector<float> pixels(static_cast<std::size_t>(w * h * n));
    Imf::FrameBuffer buffer;
    std::size_t k = 0;
    for (auto it = channels.begin(); it != channels.end(); ++it, ++k)
      buffer.insert(it.name(),
                    Imf::Slice::Make(Imf::FLOAT, pixels.data() + k, window, n * sizeof(float),
                                     w * n * sizeof(float), it.channel().xSampling,
                                     it.channel().ySampling));
    file.setFrameBuffer(buffer);
    file.readPixels(window.min.y, window.max.y);
    return ImageSize{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  } catch (...) {
    return std::unexpected("OpenEXR error");
  }
}

}  // namespace tolvar::image
