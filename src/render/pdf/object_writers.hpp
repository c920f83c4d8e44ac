// The frame shared by every object of a PDF file while `PdfDocument::to_bytes` runs: the output
// buffer, the object positions, the object numbers of the document's parts, and the object
// writers of the optional parts. Every string and stream of an object goes through
// `ObjectWriter::append_string`, `append_text_string` or `append_stream`, so that an encrypted
// file transforms them in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/error.hpp"
#include "render/pdf/document.hpp"

namespace tolvar::render::pdf {

// Turns the plain bytes of a string or stream of object `object` (generation 0) into the bytes
// that stand in the file.
using Encryptor = std::function<std::string(std::uint64_t object, std::string_view plain)>;

class ObjectWriter {
 public:
  // `size`: one more than the highest object number of the file.
  explicit ObjectWriter(std::uint64_t size);

  std::string out;  // the whole file so far
  // Byte offset of each object's header line, by object number; 0 for object 0 and for numbers
  // without an object (written as free entries).
  std::vector<std::uint64_t> positions;
  // Empty: nothing is encrypted. Set before the first object is written.
  Encryptor encrypt;

  // Records the position and writes "{n} 0 obj\n"; strings and streams up to end_object belong
  // to object n.
  void begin_object(std::uint64_t n);
  // "endobj\n".
  void end_object() { out += "endobj\n"; }
  std::uint64_t current_object() const { return current_; }

  void append(std::string_view s) { out += s; }
  void append_uint(std::uint64_t v);
  void append_int(std::int64_t v);
  // "{n} 0 R" (no line feed).
  void append_ref(std::uint64_t n);

  // A byte string of the current object: "(escaped bytes)", or "<HEX>" of the encrypted bytes.
  void append_string(std::string_view bytes);
  // A text string of the current object: ASCII as append_string; other text as UTF-16BE with a
  // byte-order mark, written "<FEFF...>" (encrypted first when the file is).
  void append_text_string(std::string_view utf8);
  // The rest of a stream object of the current object, after its other dictionary entries:
  // "/Length {}\n", `entries_after_length`, ">>\n", "stream\n", the data, "\nendstream\n". The
  // length is that of the bytes as written (encrypted when the file is).
  void append_stream(std::string_view data, std::string_view entries_after_length = {});

  // The cross-reference table, the trailer's opening "trailer\n<<\n/Size {}\n/Root 1 0 R\n"
  // is left to the caller; this writes the table and returns its position.
  std::uint64_t append_xref();

 private:
  std::uint64_t current_ = 0;
};

// A text string outside every object (the trailer's document information): never encrypted.
void append_clear_text_string(std::string& out, std::string_view utf8);

// The object numbers of one file, assigned before the first object is written. A field of an
// absent part is 0.
struct ObjectNumbers {
  std::uint64_t outline_root = 0;         // 4 when `outlines` is present
  std::uint64_t first_outline_item = 0;
  std::uint64_t outline_items = 0;        // items at all levels
  std::uint64_t encryption = 0;
  std::uint64_t metadata = 0;
  std::uint64_t output_intent = 0;
  std::uint64_t icc_profile = 0;
  std::uint64_t struct_tree_root = 0;
  std::uint64_t first_font = 0;           // six per font
  std::uint64_t first_image = 0;
  std::uint64_t first_shading = 0;        // two per shading: function, shading
  std::uint64_t first_ext_g_state = 0;
  std::uint64_t first_page = 0;           // two per page: page object, content stream
  std::uint64_t first_annotation = 0;
  std::uint64_t size = 0;                 // one more than the highest number

  // Font k's objects: descriptor, font file, CID font, Type0 font, ToUnicode, CID-to-glyph map.
  std::uint64_t font(std::size_t k, unsigned which) const { return first_font + 6 * k + which; }
  std::uint64_t font_type0(std::size_t k) const { return font(k, 3); }
  std::uint64_t image(std::size_t j) const { return first_image + j; }
  std::uint64_t shading_function(std::size_t k) const { return first_shading + 2 * k; }
  std::uint64_t shading(std::size_t k) const { return first_shading + 2 * k + 1; }
  std::uint64_t ext_g_state(std::size_t k) const { return first_ext_g_state + k; }
  std::uint64_t page_object(std::size_t i) const { return first_page + 2 * i; }
  std::uint64_t content(std::size_t i) const { return first_page + 2 * i + 1; }
};

ObjectNumbers assign_object_numbers(const PdfDocument& doc);

// ---- Outlines (outlines.cpp) ----------------------------------------------------------------

// Items in the list plus, at all levels, their children.
std::uint64_t count_outline_items(const std::vector<OutlineItem>& items);
// The outline root at numbers.outline_root, then every item.
void write_outlines(ObjectWriter& w, const std::vector<OutlineItem>& top,
                    const ObjectNumbers& numbers, std::span<const std::uint64_t> page_objects);
// The objects of one sibling list numbered from `next`, then those of each item's children in
// order; `next` ends past everything written. `parent` is the number the list hangs from.
void write_outline_items(ObjectWriter& w, const std::vector<OutlineItem>& items,
                         std::uint64_t& next, std::uint64_t parent,
                         std::span<const std::uint64_t> page_objects);

// ---- Shadings (shading.cpp) -----------------------------------------------------------------

// The function object `n` for two or more stops.
void write_shading_function(ObjectWriter& w, std::uint64_t n,
                            const std::vector<model::ColorStop>& stops);
// Function n and shading n + 1, or nothing (both numbers left free) with fewer than two stops.
void write_shading(ObjectWriter& w, std::uint64_t n, const PdfShading& shading);

// ---- Metadata and conformance (metadata.cpp) ------------------------------------------------

// The catalog's /Metadata, /OutputIntents, /MarkInfo, /Lang, /StructTreeRoot and
// /ViewerPreferences lines, as the conformance and language ask.
void append_conformance_catalog_lines(ObjectWriter& w, const PdfDocument& doc,
                                      const ObjectNumbers& numbers);
// The metadata stream, output intent, ICC profile and structure tree root that the conformance
// asks for.
void write_conformance_objects(ObjectWriter& w, const PdfDocument& doc,
                               const ObjectNumbers& numbers);
// The XMP packet of the metadata stream.
std::string xmp_packet(const PdfDocument& doc);
// The sRGB ICC profile of the output intent (476 bytes).
std::string_view srgb_icc_profile();

// ---- Embedded fonts (cid_font.cpp) ----------------------------------------------------------
//
// Planning of every font happens before anything is written and is the only step that fails
// ("Failed to parse TTF for subsetting: {}"). The returned writer appends the six objects of
// each font, numbered `numbers.font(k, 0)` to `numbers.font(k, 5)`, in `fonts` order.

using FontObjectsWriter = std::function<void(ObjectWriter&)>;
model::Result<FontObjectsWriter> plan_embedded_fonts(const PdfDocument& doc,
                                                     const ObjectNumbers& numbers);

// ---- Encryption (security.cpp) --------------------------------------------------------------
//
// The encryptor of a security handler for every string and stream of the file other than the
// /ID strings and the encryption dictionary's own; fails when the handler cannot be applied
// (an AES-256 key shorter than 32 bytes). Checked before anything else.
model::Result<Encryptor> make_encryptor(const SecurityHandler& handler);
// The encryption dictionary, object `n`; its strings are written in the clear.
void write_encryption_dictionary(ObjectWriter& w, std::uint64_t n, const SecurityHandler& handler);

}  // namespace tolvar::render::pdf
