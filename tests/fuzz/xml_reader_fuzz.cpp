// XSL-FO text to a formatting-object tree: any bytes give a tree or an error value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/xml/reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto tree = tolvar::model::parse_fo_document(tolvar::model::TreeBuilder{}, text);
  if (!tree) (void)tree.error().to_string();
  return 0;
}
