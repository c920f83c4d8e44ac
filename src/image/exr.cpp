// OpenEXR through its C++ library over an in-memory stream, every channel read as float.
// OpenEXR reports failures by exceptions, all of which end here as a failed decode.
#include <Iex.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfThreading.h>
#include <openexr.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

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

// The C++ library reads most attribute values by their type, not by their declared size, and
// allocates for some (an unknown type's size, a preview's pixels) before reading. So every
// attribute must lie inside the file and be exactly as long as its type makes it; anything else
// could lead the C++ reader astray.
std::uint32_t read_u32(Bytes bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
         std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// The size a value of this type has, 0 where it is given by the declared size.
std::size_t fixed_size(std::string_view type) {
  static constexpr std::pair<std::string_view, std::size_t> kSizes[] = {
      {"box2i", 16}, {"box2f", 16}, {"chromaticities", 32}, {"compression", 1},
      {"double", 8}, {"envmap", 1}, {"float", 4}, {"int", 4}, {"keycode", 28},
      {"lineOrder", 1}, {"m33f", 36}, {"m33d", 72}, {"m44f", 64}, {"m44d", 128},
      {"rational", 8}, {"tiledesc", 9}, {"timecode", 8}, {"v2i", 8}, {"v2f", 8},
      {"v2d", 16}, {"v3i", 12}, {"v3f", 12}, {"v3d", 24}, {"deepImageState", 1},
  };
  for (const auto& [name, size] : kSizes)
    if (name == type) return size;
  return 0;
}

// The bytes a value takes as the C++ reader reads it, or nothing when it would leave the value.
std::optional<std::size_t> value_length(Bytes value, std::string_view type) {
  if (type == "chlist") {  // entries of a name and 16 bytes, up to an empty name
    std::size_t pos = 0;
    for (;;) {
      if (pos >= value.size()) return std::nullopt;
      if (value[pos] == 0) return pos + 1;
      std::size_t end = pos;
      while (end < value.size() && end - pos < 256 && value[end] != 0) ++end;
      if (end >= value.size() || value[end] != 0) return std::nullopt;
      pos = end + 1 + 16;
    }
  }
  if (type == "preview") {  // width, height and four bytes a pixel
    if (value.size() < 8) return std::nullopt;
    const std::uint64_t pixels = std::uint64_t{read_u32(value, 0)} * read_u32(value, 4);
    if (pixels > (value.size() - 8) / 4) return std::nullopt;
    return static_cast<std::size_t>(8 + pixels * 4);
  }
  const std::size_t fixed = fixed_size(type);
  return fixed ? fixed : value.size();
}

bool attributes_fit(Bytes bytes) {
  std::size_t pos = 8;  // magic number and version
  if (bytes.size() < pos) return false;
  const bool multipart = (bytes[5] & 0x10) != 0;  // version bit 12
  auto read_name = [&](std::string_view& out) {
    const std::size_t start = pos, limit = std::min(bytes.size(), pos + 256);
    while (pos < limit && bytes[pos] != 0) ++pos;
    if (pos >= limit) return false;
    out = std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, pos - start);
    ++pos;
    return true;
  };
  for (;;) {
    if (pos >= bytes.size()) return false;
    if (multipart && bytes[pos] == 0) return true;  // the empty header ends the list
    for (;;) {
      if (pos >= bytes.size()) return false;
      if (bytes[pos] == 0) {
        ++pos;
        break;
      }
      std::string_view name, type;
      if (!read_name(name) || !read_name(type) || bytes.size() - pos < 4) return false;
      const std::uint32_t size = read_u32(bytes, pos);
      pos += 4;
      if (size > bytes.size() - pos) return false;
      const auto length = value_length(bytes.subspan(pos, size), type);
      if (!length || *length != size) return false;
      pos += size;
    }
    if (!multipart) return true;
  }
}

// The Core library reads a header without allocating for pixels, so the budget is checked on it
// first: the C++ library sets up its line or tile buffers while it opens the file.
std::int64_t core_read(exr_const_context_t, void* user, void* out, std::uint64_t size,
                       std::uint64_t offset, exr_stream_error_func_ptr_t) {
  auto* source = static_cast<MemorySource*>(user);
  if (offset > source->bytes.size()) return -1;
  source->pos = static_cast<std::size_t>(offset);
  return static_cast<std::int64_t>(source->read(out, static_cast<std::size_t>(size)));
}
std::int64_t core_size(exr_const_context_t, void* user) {
  return static_cast<std::int64_t>(static_cast<MemorySource*>(user)->bytes.size());
}
void core_silent(exr_const_context_t, exr_result_t, const char*) {}

struct CoreContext {
  exr_context_t context = nullptr;
  ~CoreContext() {
    if (context) exr_finish(&context);
  }
};

std::uint64_t chunk_rows(exr_compression_t compression) {
  switch (compression) {
    case EXR_COMPRESSION_ZIP: case EXR_COMPRESSION_PXR24: return 16;
    case EXR_COMPRESSION_PIZ: case EXR_COMPRESSION_B44: case EXR_COMPRESSION_B44A:
    case EXR_COMPRESSION_DWAA: return 32;
    case EXR_COMPRESSION_DWAB: return 256;
    default: return 1;
  }
}

// The first part's frame, and its largest chunk, within the budget as floats.
Decoded<void> check_header(Bytes bytes) {
  MemorySource source{bytes};
  exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
  init.error_handler_fn = core_silent;
  init.user_data = &source;
  init.read_fn = core_read;
  init.size_fn = core_size;
  init.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE;
  if (!attributes_fit(bytes)) return std::unexpected("OpenEXR header error");
  CoreContext core;
  if (exr_start_read(&core.context, "memory", &init) != EXR_ERR_SUCCESS)
    return std::unexpected("OpenEXR header error");
  exr_attr_box2i_t window;
  const exr_attr_chlist_t* channels = nullptr;
  exr_storage_t storage;
  exr_compression_t compression;
  std::int32_t chunks = 0;
  if (exr_get_chunk_count(core.context, 0, &chunks) != EXR_ERR_SUCCESS || chunks <= 0 ||
      static_cast<std::uint64_t>(chunks) > bytes.size() / 8)  // its offset table is not there
    return std::unexpected("OpenEXR chunk table error");
  if (exr_get_data_window(core.context, 0, &window) != EXR_ERR_SUCCESS ||
      exr_get_channels(core.context, 0, &channels) != EXR_ERR_SUCCESS || !channels ||
      exr_get_storage(core.context, 0, &storage) != EXR_ERR_SUCCESS ||
      exr_get_compression(core.context, 0, &compression) != EXR_ERR_SUCCESS)
    return std::unexpected("OpenEXR header error");
  const std::int64_t w = std::int64_t{window.max.x} - window.min.x + 1;
  const std::int64_t h = std::int64_t{window.max.y} - window.min.y + 1;
  const std::uint64_t n = static_cast<std::uint64_t>(std::max(channels->num_channels, 0));
  if (w <= 0 || h <= 0) return std::unexpected("empty data window");
  if (n == 0) return std::unexpected("no channels");
  std::uint64_t rows = std::max(static_cast<std::uint64_t>(h), chunk_rows(compression));
  std::uint64_t columns = static_cast<std::uint64_t>(w);
  if (storage == EXR_STORAGE_TILED || storage == EXR_STORAGE_DEEP_TILED) {
    std::uint32_t tile_x = 0, tile_y = 0;
    exr_tile_level_mode_t level;
    exr_tile_round_mode_t round;
    if (exr_get_tile_descriptor(core.context, 0, &tile_x, &tile_y, &level, &round) !=
        EXR_ERR_SUCCESS)
      return std::unexpected("OpenEXR header error");
    columns = std::max<std::uint64_t>(columns, tile_x);
    rows = std::max<std::uint64_t>(rows, tile_y);
  }
  if (!product_within({columns, rows, n, 4}, kAllocationLimit))
    return std::unexpected(limit_exceeded({columns, rows, n, 4}, kAllocationLimit));
  return {};
}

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
    if (auto checked = check_header(bytes); !checked) return std::unexpected(checked.error());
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
