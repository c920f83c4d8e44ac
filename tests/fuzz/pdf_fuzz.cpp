// XSL-FO text to PDF bytes, through reading, layout, the renderer and the file writer: any bytes
// give a whole file or an error value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pipeline/pipelines.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto pdf = tolvar::pipeline::convert_fo_to_pdf(text);
  if (!pdf) (void)pdf.error().to_string();
  return 0;
}
