// Stand-ins for the embedded-font and encryption object writers until those land (cid_font.cpp,
// security.cpp). Delete this file when they do: it defines the same functions.
#include "render/pdf/object_writers.hpp"

namespace tolvar::render::pdf {

// Writes no font objects: their numbers stay free entries of the cross-reference table.
model::Result<FontObjectsWriter> plan_embedded_fonts(const PdfDocument&, const ObjectNumbers&) {
  return FontObjectsWriter([](ObjectWriter&) {});
}

model::Result<Encryptor> make_encryptor(const SecurityHandler&) {
  return model::fail(model::TolvarError::generic("Encryption is not available"));
}

void write_encryption_dictionary(ObjectWriter&, std::uint64_t, const SecurityHandler&) {}

}  // namespace tolvar::render::pdf
