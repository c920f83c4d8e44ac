// JPEG through libjpeg-turbo. Errors arrive by longjmp, so each call that can fail sits in a
// small step function with trivially destructible locals. libjpeg only warns about damaged or
// missing data and fills the gap with grey; the warnings that mean damage are failures here.
#include "image/jpeg.hpp"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>  // after jpeglib.h: its message list depends on jconfig.h

#include "base/number_text.hpp"
#include "image/budget.hpp"
#include "image/decode.hpp"

namespace tolvar::image {
namespace {

// A progressive file may repeat scans without end, each one a pass over the whole image.
constexpr int kMaxScans = 500;

struct JpegContext {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX] = "";
  bool created = false;

  ~JpegContext() {
    if (created) jpeg_destroy_decompress(&d);
  }
};

[[noreturn]] void jpeg_on_error(j_common_ptr ci) {
  auto* c = static_cast<JpegContext*>(ci->client_data);
  (*ci->err->format_message)(ci, c->text);
  std::longjmp(c->jump, 1);
}

// Replaces printing. Warnings that mean damaged or missing data end the decode.
void jpeg_on_message(j_common_ptr ci, int level) {
  if (level != -1) return;
  switch (ci->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
      jpeg_on_error(ci);
    default:
      break;
  }
}

void jpeg_on_progress(j_common_ptr ci) {
  if (ci->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(ci);
    if (d->input_scan_number > kMaxScans) {
      auto* c = static_cast<JpegContext*>(ci->client_data);
      std::snprintf(c->text, sizeof c->text, "too many scans");
      std::longjmp(c->jump, 1);
    }
  }
}

bool step_open(JpegContext* c, const std::uint8_t* data, std::size_t size) {
  if (setjmp(c->jump)) return false;
  jpeg_create_decompress(&c->d);
  c->created = true;
  c->progress.progress_monitor = jpeg_on_progress;
  c->d.progress = &c->progress;
  jpeg_mem_src(&c->d, data, static_cast<unsigned long>(size));  // an empty buffer is an error
  return true;
}

std::unique_ptr<JpegContext> make_context() {
  auto c = std::make_unique<JpegContext>();
  c->d.err = jpeg_std_error(&c->err);
  c->err.error_exit = jpeg_on_error;
  c->err.emit_message = jpeg_on_message;
  c->d.client_data = c.get();
  return c;
}

// JPEG_HEADER_OK, JPEG_HEADER_TABLES_ONLY, or -1 on failure.
int step_read_header(JpegContext* c, boolean require_image) {
  if (setjmp(c->jump)) return -1;
  return jpeg_read_header(&c->d, require_image);
}

bool step_output_dimensions(JpegContext* c) {
  if (setjmp(c->jump)) return false;
  jpeg_calc_output_dimensions(&c->d);
  return true;
}

bool step_start(JpegContext* c) {
  if (setjmp(c->jump)) return false;
  jpeg_start_decompress(&c->d);
  return true;
}

bool step_rows(JpegContext* c, JSAMPROW row) {
  if (setjmp(c->jump)) return false;
  while (c->d.output_scanline < c->d.output_height)
    if (jpeg_read_scanlines(&c->d, &row, 1) != 1) return false;  // suspended: data ran out
  jpeg_finish_decompress(&c->d);
  return true;
}

Decoded<std::unique_ptr<JpegContext>> open_jpeg(Bytes bytes) {
  std::unique_ptr<JpegContext> c;
  try {
    c = make_context();
  } catch (const std::bad_alloc&) {
    return std::unexpected("out of memory");
  }
  if (!step_open(c.get(), bytes.data(), bytes.size())) return std::unexpected(c->text);
  return c;
}

}  // namespace

Decoded<JpegHeader> read_jpeg_header(Bytes bytes) {
  auto c = open_jpeg(bytes);
  if (!c) return std::unexpected(std::move(c.error()));
  const int rc = step_read_header(c->get(), FALSE);
  if (rc == -1) return std::unexpected(std::string((*c)->text));
  if (rc != JPEG_HEADER_OK) return JpegHeader{};  // tables only: no frame, components 0
  const jpeg_decompress_struct& d = (*c)->d;
  const int n = d.num_components;
  if (n != 1 && n != 3 && n != 4) {
    std::string text = "unsupported number of components: ";
    base::append_int(text, n);
    return std::unexpected(std::move(text));
  }
  // libjpeg refuses sizes above 65500, so both fit 16 bits.
  return JpegHeader{static_cast<std::uint16_t>(d.image_width),
                    static_cast<std::uint16_t>(d.image_height), static_cast<std::uint8_t>(n)};
}

Decoded<ImageSize> decode_jpeg(Bytes bytes) {
  auto opened = open_jpeg(bytes);
  if (!opened) return std::unexpected(std::move(opened.error()));
  JpegContext* c = opened->get();
  if (step_read_header(c, TRUE) == -1) return std::unexpected(std::string(c->text));
  if (!step_output_dimensions(c)) return std::unexpected(std::string(c->text));
  const std::uint64_t w = c->d.output_width, h = c->d.output_height;
  const std::uint64_t components = static_cast<std::uint64_t>(c->d.output_components);
  if (!product_within({w, h, components}, kAllocationLimit))
    return std::unexpected(limit_exceeded({w, h, components}, kAllocationLimit));
  // Whatever the frame leaves may go to libjpeg's own buffers (a progressive file's
  // coefficients); beyond that it fails instead of allocating.
  c->d.mem->max_memory_to_use = static_cast<long>(kAllocationLimit - w * h * components);
  if (!step_start(c)) return std::unexpected(std::string(c->text));
  std::vector<JSAMPLE> row;
  try {
    row.assign(static_cast<std::size_t>(c->d.output_width) *
                   static_cast<std::size_t>(c->d.output_components), 0);
  } catch (const std::bad_alloc&) {
    return std::unexpected("out of memory");
  }
  if (!step_rows(c, row.data())) {
    if (!c->text[0]) return std::unexpected("unexpected end of data");
    return std::unexpected(std::string(c->text));
  }
  return ImageSize{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

}  // namespace tolvar::image
