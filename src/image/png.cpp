// PNG through libpng. libpng reports errors by longjmp, so every call that can fail sits in a
// small step function whose locals are trivially destructible, and everything that changes after
// setjmp lives in a heap context. libpng's own memory is counted against the caller's limit.
#include "image/png.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "image/budget.hpp"
#include "image/decode.hpp"

namespace tolvar::image {
namespace {

struct PngContext {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  std::size_t limit = 0;
  std::size_t used = 0;     // bytes libpng holds now
  char error[200] = "";     // the first failure's text
  png_structp png = nullptr;
  png_infop info = nullptr;

  ~PngContext() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

// A size prefix of 16 bytes keeps the block maximally aligned.
constexpr std::size_t kPrefix = 16;

png_voidp png_allocate(png_structp p, png_alloc_size_t n) {
  auto* c = static_cast<PngContext*>(png_get_mem_ptr(p));
  if (n > c->limit - c->used || n > SIZE_MAX - kPrefix) return nullptr;  // "Out of memory"
  auto* block = static_cast<unsigned char*>(std::malloc(n + kPrefix));
  if (!block) return nullptr;
  std::memcpy(block, &n, sizeof n);
  c->used += n;
  return block + kPrefix;
}

void png_release(png_structp p, png_voidp ptr) {
  if (!ptr) return;
  auto* c = static_cast<PngContext*>(png_get_mem_ptr(p));
  auto* block = static_cast<unsigned char*>(ptr) - kPrefix;
  png_alloc_size_t n;
  std::memcpy(&n, block, sizeof n);
  c->used -= n;
  std::free(block);
}

[[noreturn]] void png_on_error(png_structp p, png_const_charp message) {
  auto* c = static_cast<PngContext*>(png_get_error_ptr(p));
  if (!c->error[0]) {
    std::size_t n = std::min(std::strlen(message), sizeof c->error - 1);
    std::memcpy(c->error, message, n);
    c->error[n] = '\0';
  }
  png_longjmp(p, 1);
}

void png_on_warning(png_structp, png_const_charp) {}  // never print

void png_read_memory(png_structp p, png_bytep out, png_size_t n) {
  auto* c = static_cast<PngContext*>(png_get_io_ptr(p));
  if (n > c->size - c->pos) png_error(p, "unexpected end of data");
  std::memcpy(out, c->data + c->pos, n);
  c->pos += n;
}

bool step_header(PngContext* c) {
  if (setjmp(png_jmpbuf(c->png))) return false;
  png_read_info(c->png, c->info);
  return true;
}

// The only transformation: interlaced images come out as whole rows.
bool step_update(PngContext* c, int* passes) {
  if (setjmp(png_jmpbuf(c->png))) return false;
  *passes = png_set_interlace_handling(c->png);
  png_read_update_info(c->png, c->info);
  return true;
}

// Reads every row of every pass. With `stride` 0 all rows go to the one row at `out`;
// otherwise row y goes to out + y * stride, where earlier passes left their pixels.
// No png_read_end: a missing IEND does not matter.
bool step_rows(PngContext* c, png_bytep out, std::size_t stride, std::uint32_t height,
               int passes) {
  if (setjmp(png_jmpbuf(c->png))) return false;
  for (int pass = 0; pass < passes; ++pass)
    for (std::uint32_t y = 0; y < height; ++y) png_read_row(c->png, out + y * stride, nullptr);
  return true;
}

// Chunks that carry nothing for us are skipped unread (text, profiles, palettes of suggestions).
constexpr png_byte kIgnoredChunks[] = {
    'i', 'C', 'C', 'P', '\0', 'i', 'T', 'X', 't', '\0', 't', 'E', 'X', 't', '\0',
    'z', 'T', 'X', 't', '\0', 's', 'P', 'L', 'T', '\0', 'e', 'X', 'I', 'f', '\0',
};

struct Opened {
  std::unique_ptr<PngContext> context;
  PngHeader header;
};

// The header, failing already when one frame would pass the limit.
Decoded<Opened> open_png(Bytes bytes, std::size_t memory_limit) {
  auto c = std::make_unique<PngContext>();
  c->data = bytes.data();
  c->size = bytes.size();
  c->limit = memory_limit;
  c->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, c.get(), png_on_error, png_on_warning,
                                    c.get(), png_allocate, png_release);
  if (!c->png) return std::unexpected("out of memory");
  c->info = png_create_info_struct(c->png);
  if (!c->info) return std::unexpected("out of memory");
  png_set_read_fn(c->png, c.get(), png_read_memory);
  png_set_user_limits(c->png, 0x7fffffff, 0x7fffffff);
  png_set_chunk_malloc_max(c->png, memory_limit);
  png_set_chunk_cache_max(c->png, 1000);
  png_set_keep_unknown_chunks(c->png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks,
                              int(sizeof kIgnoredChunks / 5));
  if (!step_header(c.get())) return std::unexpected(std::string(c->error));
  PngHeader h;
  h.width = png_get_image_width(c->png, c->info);
  h.height = png_get_image_height(c->png, c->info);
  h.bit_depth = png_get_bit_depth(c->png, c->info);
  h.color_type = png_get_color_type(c->png, c->info);
  const std::uint64_t rowbytes = png_get_rowbytes(c->png, c->info);
  if (!product_within({rowbytes, h.height}, memory_limit))
    return std::unexpected(limit_exceeded({rowbytes, h.height}, memory_limit));
  return Opened{std::move(c), h};
}

struct Prepared {
  Opened opened;
  std::size_t rowbytes = 0;
  int passes = 1;
};

// Opened and ready to deliver rows, the whole frame within the limit.
Decoded<Prepared> prepare_rows(Bytes bytes, std::size_t memory_limit) {
  auto opened = open_png(bytes, memory_limit);
  if (!opened) return std::unexpected(std::move(opened.error()));
  Prepared p{std::move(*opened)};
  PngContext& c = *p.opened.context;
  if (!step_update(&c, &p.passes)) return std::unexpected(std::string(c.error));
  p.rowbytes = png_get_rowbytes(c.png, c.info);
  const std::uint32_t height = p.opened.header.height;
  if (!product_within({p.rowbytes, height}, memory_limit))
    return std::unexpected(limit_exceeded({p.rowbytes, height}, memory_limit));
  return p;
}

}  // namespace

std::optional<std::size_t> png_frame_size(const PngHeader& header) {
  std::uint64_t channels = 0;
  switch (header.color_type) {
    case 0: case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return std::nullopt;
  }
  const std::uint64_t bits = std::uint64_t{header.width} * channels * header.bit_depth;
  const std::uint64_t rowbytes = bits / 8 + (bits % 8 != 0);
  std::size_t size = 0;
  if (__builtin_mul_overflow(rowbytes, std::uint64_t{header.height}, &size)) return std::nullopt;
  return size;
}

Decoded<PngHeader> read_png_header(Bytes bytes, std::size_t memory_limit) {
  auto opened = open_png(bytes, memory_limit);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return opened->header;
}

Decoded<std::vector<std::uint8_t>> decode_png_frame(Bytes bytes, std::size_t memory_limit) {
  auto p = prepare_rows(bytes, memory_limit);
  if (!p) return std::unexpected(std::move(p.error()));
  const std::uint32_t height = p->opened.header.height;
  std::vector<std::uint8_t> frame;
  try {
    frame.assign(p->rowbytes * height, 0);
  } catch (const std::bad_alloc&) {
    return std::unexpected("out of memory");
  }
  PngContext& c = *p->opened.context;
  if (!step_rows(&c, frame.data(), p->rowbytes, height, p->passes))
    return std::unexpected(std::string(c.error));
  return frame;
}

// The whole frame is decoded, each row into the same buffer.
Decoded<ImageSize> decode_png(Bytes bytes) {
  auto p = prepare_rows(bytes, kAllocationLimit);
  if (!p) return std::unexpected(std::move(p.error()));
  const std::uint32_t height = p->opened.header.height;
  std::vector<std::uint8_t> row;
  try {
    row.assign(p->rowbytes, 0);
  } catch (const std::bad_alloc&) {
    return std::unexpected("out of memory");
  }
  PngContext& c = *p->opened.context;
  if (!step_rows(&c, row.data(), 0, height, p->passes))
    return std::unexpected(std::string(c.error));
  return ImageSize{p->opened.header.width, height};
}

}  // namespace tolvar::image
