// XSL-FO text to plain text, through reading, layout and the page joining: any bytes give the
// text or an error value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pipeline/pipelines.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto out = tolvar::pipeline::convert_fo_to_text(text);
  if (!out) (void)out.error().to_string();
  return 0;
}
