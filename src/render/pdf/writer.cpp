// PdfDocument::to_bytes: header, numbered objects in number order, a classic cross-reference
// table and a trailer with the document information inline.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_text.hpp"
#include "render/pdf/document.hpp"
#include "render/pdf/object_writers.hpp"
#include "render/pdf/strings.hpp"

namespace tolvar::render::pdf {

// ---- ObjectWriter -----------------------------------------------------------------------------

ObjectWriter::ObjectWriter(std::uint64_t size) : positions(size, 0) {}

// Records the byte offset where object `n` starts, for the cross-reference table. A number at or
// past the table's size is still written, but its entry stays 0 and is listed as free. `current_`
// keeps the number so that later strings and streams are encrypted with the key of the object they
// belong to.
void ObjectWriter::begin_object(std::uint64_t n) {
  if (n < positions.size()) positions[n] = out.size();
  current_ = n;
  append_uint(n);
  out += " 0 obj\n";
}

void ObjectWriter::append_uint(std::uint64_t v) { base::append_uint(out, v); }
void ObjectWriter::append_int(std::int64_t v) { base::append_int(out, v); }

void ObjectWriter::append_ref(std::uint64_t n) {
  append_uint(n);
  out += " 0 R";
}

// With an encryptor, the bytes are encrypted under the current object's number and written as
// uppercase hex, because the result can hold any byte. Without one, they go out as an escaped
// literal string.
void ObjectWriter::append_string(std::string_view bytes) {
  if (encrypt) {
    out += '<';
    append_hex_upper(out, encrypt(current_, bytes));
    out += '>';
  } else {
    out += '(';
    out += escape_pdf_string(bytes);
    out += ')';
  }
}

// ASCII text stays a readable literal string. Any other text is converted by `pdf_text_bytes` and
// written as hex. No encryption is applied here, so the trailer's /Info entries can use it.
void append_clear_text_string(std::string& out, std::string_view utf8) {
  if (is_ascii(utf8)) {
    out += '(';
    out += escape_pdf_string(utf8);
    out += ')';
  } else {
    out += '<';
    append_hex_upper(out, pdf_text_bytes(utf8));
    out += '>';
  }
}

// When encrypting, ASCII bytes go to the encryptor unchanged, while other text is first converted
// by `pdf_text_bytes`. The encrypted output is always hex.
void ObjectWriter::append_text_string(std::string_view utf8) {
  if (!encrypt) {
    append_clear_text_string(out, utf8);
  } else if (is_ascii(utf8)) {
    append_string(utf8);
  } else {
    append_string(pdf_text_bytes(utf8));
  }
}

// The caller has already opened the dictionary with "<<" and written any entries that go before
// /Length. /Length counts the bytes actually stored, so it is the encrypted size when encrypting.
// For example, 5 unencrypted bytes give "/Length 5".
void ObjectWriter::append_stream(std::string_view data, std::string_view entries_after_length) {
  std::string encrypted;
  if (encrypt) {
    encrypted = encrypt(current_, data);
    data = encrypted;
  }
  out += "/Length ";
  append_uint(data.size());
  out += '\n';
  out += entries_after_length;
  out += ">>\nstream\n";
  out += data;
  out += "\nendstream\n";
}

// Returns the offset of "xref", which the trailer's startxref needs. Entry 0 is always the head of
// the free list, and every number that was never begun is written as free. Offsets are zero-padded
// to ten digits, so offset 1234 becomes "0000001234 00000 n ". Offset 0 cannot be a real object,
// because the header comes first.
std::uint64_t ObjectWriter::append_xref() {
  const std::uint64_t at = out.size();
  out += "xref\n0 ";
  append_uint(positions.size());
  out += "\n0000000000 65535 f \n";
  for (std::size_t n = 1; n < positions.size(); ++n) {
    if (positions[n] == 0) {
      out += "0000000000 65535 f \n";
      continue;
    }
    std::string text;
    base::append_uint(text, positions[n]);
    if (text.size() < 10) out.append(10 - text.size(), '0');
    out += text;
    out += " 00000 n \n";
  }
  return at;
}

// ---- Numbers --------------------------------------------------------------------------------

ObjectNumbers assign_object_numbers(const PdfDocument& doc) {
  // Numbers 1, 2 and 3 are fixed: the catalog, the page tree and Helvetica. Every other number
  // follows from 4 in this order. For example, 3 outline items, 1 font, 2 pages with one link each
  // and nothing else give: root 4, items 5 to 7, fonts 8 to 13, pages 14 to 17, annotations 18 and
  // 19, size 20.
  ObjectNumbers n;
  std::uint64_t next = 4;
  if (doc.outlines) {
    n.outline_root = next++;
    n.first_outline_item = next;
    n.outline_items = count_outline_items(*doc.outlines);
    next += n.outline_items;
  }
  if (doc.security) n.encryption = next++;
  const auto c = static_cast<std::uint8_t>(doc.conformance);
  // Any nonzero conformance gets a metadata object. Values 1 and 3 also get an output intent and
  // an ICC profile, and 2 and 3 get a structure tree root.
  if (c != 0) n.metadata = next++;
  if (c == 1 || c == 3) {
    n.output_intent = next++;
    n.icc_profile = next++;
  }
  if (c == 2 || c == 3) n.struct_tree_root = next++;
  n.first_font = next;
  // Each embedded font takes six numbers, each shading two, and each page two: the page itself and
  // its content stream.
  next += 6 * std::uint64_t(doc.fonts.size());
  n.first_image = next;
  next += doc.images.size();
  n.first_shading = next;
  next += 2 * std::uint64_t(doc.shadings.size());
  n.first_ext_g_state = next;
  next += doc.ext_g_states.size();
  n.first_page = next;
  next += 2 * std::uint64_t(doc.pages.size());
  n.first_annotation = next;
  for (const PdfPage& page : doc.pages) next += page.links.size();
  // The size is one past the highest number, which is what /Size and the xref count require.
  n.size = next;
  return n;
}

// ---- Objects --------------------------------------------------------------------------------

namespace {

// The top of a page, as a destination's /XYZ arguments "0 {height} 0".
void append_page_top(ObjectWriter& w, const PdfPage& page) {
  w.append(" /XYZ 0 ");
  // Heights are stored in thousandths, so a height of 842000 puts the top at 842.
  w.append(base::fmt_plain(double(page.height) / 1000.0));
  w.append(" 0");
}

void write_catalog(ObjectWriter& w, const PdfDocument& doc, const ObjectNumbers& numbers) {
  w.begin_object(1);
  w.append("<<\n/Type /Catalog\n/Pages 2 0 R\n");
  if (doc.outlines) w.append("/Outlines 4 0 R\n");
  append_conformance_catalog_lines(w, doc, numbers);
  // Named destinations for internal links: a one-node name tree, keys in byte order.
  bool opened = false;
  // `opened` makes the /Names and /Dests headers appear only before the first kept entry, and the
  // closing brackets only when one was written. A destination whose page index is out of range is
  // dropped.
  for (const auto& [name, page] : doc.named_destinations) {
    if (page >= doc.pages.size()) continue;
    w.append(opened ? " " : "/Names <<\n/Dests <<\n/Names [");
    opened = true;
    w.append_string(name);
    w.append(" [");
    w.append_ref(numbers.page_object(page));
    append_page_top(w, doc.pages[page]);
    w.append("]");
  }
  if (opened) w.append("]\n>>\n>>\n");
  w.append(">>\n");
  w.end_object();
}

void write_page_tree(ObjectWriter& w, const PdfDocument& doc, const ObjectNumbers& numbers) {
  w.begin_object(2);
  w.append("<<\n/Type /Pages\n/Kids [");
  // Every page is listed in index order, so /Count and /Kids agree.
  for (std::size_t i = 0; i < doc.pages.size(); ++i) {
    w.append_ref(numbers.page_object(i));
    w.append(" ");
  }
  w.append("]\n/Count ");
  w.append_uint(doc.pages.size());
  w.append("\n>>\n");
  w.end_object();
}

void write_helvetica(ObjectWriter& w) {
  // Helvetica is always object 3. Each page refers to it as /F1.
  w.begin_object(3);
  w.append(
      "<<\n/Type /Font\n/Subtype /Type1\n/BaseFont /Helvetica\n/Encoding /WinAnsiEncoding\n>>\n");
  w.end_object();
}

void write_image(ObjectWriter& w, std::uint64_t n, const PdfImage& image) {
  w.begin_object(n);
  w.append("<<\n/Type /XObject\n/Subtype /Image\n/Width ");
  w.append_uint(image.width);
  w.append("\n/Height ");
  w.append_uint(image.height);
  w.append("\n/ColorSpace /");
  w.append(image.color_space);
  w.append("\n/BitsPerComponent ");
  w.append_uint(image.bits_per_component);
  w.append("\n/Filter /");
  w.append(image.filter);
  w.append("\n");
  // `append_stream` adds /Length and closes the image dictionary that was opened above.
  w.append_stream(image.data);
  w.end_object();
}

void write_ext_g_state(ObjectWriter& w, std::uint64_t n, const PdfExtGState& gs) {
  w.begin_object(n);
  w.append("<<\n/Type /ExtGState\n/ca ");
  // Both opacities are written with three decimals.
  w.append(base::fmt_fixed(gs.fill_opacity, 3));
  w.append("\n/CA ");
  w.append(base::fmt_fixed(gs.stroke_opacity, 3));
  w.append("\n>>\n");
  w.end_object();
}

// "  /{kind} <<\n", "    /{prefix}{k} {n} 0 R\n" per entry, "  >>\n"; nothing when empty.
template <class NumberOf>
void append_resource_block(ObjectWriter& w, std::string_view kind, std::string_view prefix,
                           std::size_t count, NumberOf number_of) {
  // A count of zero leaves the whole entry out rather than writing an empty dictionary.
  if (count == 0) return;
  w.append("  /");
  w.append(kind);
  w.append(" <<\n");
  for (std::size_t k = 0; k < count; ++k) {
    w.append("    /");
    w.append(prefix);
    w.append_uint(k);
    w.append(" ");
    w.append_ref(number_of(k));
    w.append("\n");
  }
  w.append("  >>\n");
}

// The resource dictionary is the same on every page: built once.
std::string resources(const PdfDocument& doc, const ObjectNumbers& numbers) {
  // This writer has no positions and no encryptor. It serves only to build the text that every
  // page copies.
  ObjectWriter w(0);
  w.append("/Resources <<\n  /Font <<\n    /F1 3 0 R\n");
  for (std::size_t k = 0; k < doc.fonts.size(); ++k) {
    w.append("    /F");
    // Embedded fonts take names from /F2 upward, because /F1 is Helvetica. With two fonts, font 0
    // is /F2 and font 1 is /F3.
    w.append_uint(std::uint64_t(k) + 2);
    w.append(" ");
    w.append_ref(numbers.font_type0(k));
    w.append("\n");
  }
  w.append("  >>\n");
  append_resource_block(w, "XObject", "Im", doc.images.size(),
                        [&](std::size_t j) { return numbers.image(j); });
  append_resource_block(w, "Shading", "Sh", doc.shadings.size(),
                        [&](std::size_t k) { return numbers.shading(k); });
  append_resource_block(w, "ExtGState", "GS", doc.ext_g_states.size(),
                        [&](std::size_t k) { return numbers.ext_g_state(k); });
  w.append(">>\n");
  return std::move(w.out);
}

void write_page(ObjectWriter& w, const PdfPage& page, std::size_t i, std::string_view resource_dict,
                const ObjectNumbers& numbers, std::uint64_t first_annotation) {
  // The page object comes first and its content stream second. The /Annots numbers run on from
  // `first_annotation`, in the same order that `to_bytes` later gives them to `write_link`.
  w.begin_object(numbers.page_object(i));
  w.append("<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 ");
  w.append(base::fmt_plain(double(page.width) / 1000.0));
  w.append(" ");
  w.append(base::fmt_plain(double(page.height) / 1000.0));
  w.append("]\n");
  w.append(resource_dict);
  w.append("/Contents ");
  w.append_ref(numbers.content(i));
  w.append("\n");
  if (!page.links.empty()) {
    w.append("/Annots [");
    for (std::size_t k = 0; k < page.links.size(); ++k) {
      w.append_ref(first_annotation + k);
      w.append(" ");
    }
    w.append("]\n");
  }
  w.append(">>\n");
  w.end_object();

  w.begin_object(numbers.content(i));
  // The content stream's dictionary holds only the /Length that `append_stream` writes.
  w.append("<<\n");
  w.append_stream(page.content);
  w.end_object();
}

void write_link(ObjectWriter& w, std::uint64_t n, const PdfLink& link, std::uint64_t page_object) {
  w.begin_object(n);
  w.append("<<\n/Type /Annot\n/Subtype /Link\n/Rect [");
  w.append(base::fmt_fixed(link.x1, 2));
  w.append(" ");
  w.append(base::fmt_fixed(link.y1, 2));
  w.append(" ");
  w.append(base::fmt_fixed(link.x2, 2));
  w.append(" ");
  w.append(base::fmt_fixed(link.y2, 2));
  w.append("]\n/P ");
  w.append_ref(page_object);
  w.append("\n/Border [0 0 0]\n");
  // Kind 1 is an internal link to a named destination. Every other kind becomes a URI action. Both
  // strings pass through `append_string`, so they are encrypted under this annotation's number.
  if (link.kind == 1) {
    w.append("/Dest ");
    w.append_string(link.target);
    w.append("\n");
  } else {
    w.append("/A <<\n  /S /URI\n  /URI ");
    w.append_string(ascii_uri(link.target));
    w.append("\n>>\n");
  }
  w.append(">>\n");
  w.end_object();
}

void append_trailer(ObjectWriter& w, const PdfDocument& doc, const ObjectNumbers& numbers,
                    std::uint64_t xref_at) {
  w.append("trailer\n<<\n/Size ");
  w.append_uint(numbers.size);
  w.append("\n/Root 1 0 R\n");
  if (doc.security) {
    w.append("/Encrypt ");
    w.append_ref(numbers.encryption);
    w.append("\n");
  }
  if (doc.file_id) {
    // Both halves of the /ID array carry the same file identifier.
    const std::string id = hex_upper(*doc.file_id);
    w.append("/ID [<");
    w.append(id);
    w.append("> <");
    w.append(id);
    w.append(">]\n");
  }
  // The information dictionary belongs to no object, so its strings stay in the clear.
  struct Entry { std::string_view key; const std::optional<std::string>& value; };
  const Entry info[] = {{"  /Title ", doc.title},
                        {"  /Author ", doc.author},
                        {"  /Subject ", doc.subject},
                        {"  /CreationDate ", doc.creation_date}};
  bool opened = false;
  for (const Entry& e : info) {
    if (!e.value) continue;
    // /Info is opened at the first value that is present, and its keys appear only for values that
    // are set.
    if (!opened) w.append("/Info <<\n");
    opened = true;
    w.append(e.key);
    append_clear_text_string(w.out, *e.value);
    w.append("\n");
  }
  if (opened) w.append(">>\n");
  w.append(">>\nstartxref\n");
  w.append_uint(xref_at);
  w.append("\n%%EOF\n");
}

std::size_t estimated_size(const PdfDocument& doc, const ObjectNumbers& numbers) {
  // Only a reserve hint: 200 bytes per object plus 1 KiB, plus the page contents, image data and
  // font data, which make up most of the output.
  std::size_t bytes = 200 * numbers.size + 1024;
  for (const PdfPage& p : doc.pages) bytes += p.content.size();
  for (const PdfImage& i : doc.images) bytes += i.data.size();
  for (const CidFont& f : doc.fonts) bytes += f.data.size();
  return bytes;
}

}  // namespace

model::Result<std::string> PdfDocument::to_bytes() const {
  const ObjectNumbers numbers = assign_object_numbers(*this);
  ObjectWriter w(numbers.size);

  // The steps that can fail run before anything is written.
  if (security) {
    auto encryptor = make_encryptor(*security);
    if (!encryptor) return model::fail(std::move(encryptor.error()));
    w.encrypt = std::move(*encryptor);
  }
  FontObjectsWriter write_fonts;
  if (!fonts.empty()) {
    // A font plan that fails stops the call in the same way. With no fonts, `write_fonts` stays
    // empty and writes nothing.
    auto planned = plan_embedded_fonts(*this, numbers);
    if (!planned) return model::fail(std::move(planned.error()));
    write_fonts = std::move(*planned);
  }

  w.out.reserve(estimated_size(*this, numbers));
  w.append("%PDF-");
  w.append(version);
  // By PDF convention, a comment line of bytes above 127 marks the file as holding binary data.
  w.append("\n%\xE2\xE3\xCF\xD3\n");

  // The page object numbers are worked out once and shared by the outlines and the link
  // annotations.
  std::vector<std::uint64_t> page_objects(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) page_objects[i] = numbers.page_object(i);

  write_catalog(w, *this, numbers);
  write_page_tree(w, *this, numbers);
  write_helvetica(w);
  if (outlines) write_outlines(w, *outlines, numbers, page_objects);
  if (security) {
    // The encryption dictionary's own strings are never encrypted.
    Encryptor encrypt = std::move(w.encrypt);
    w.encrypt = nullptr;
    write_encryption_dictionary(w, numbers.encryption, *security);
    w.encrypt = std::move(encrypt);
  }
  write_conformance_objects(w, *this, numbers);
  // The six objects of each embedded font.
  if (write_fonts) write_fonts(w);
  for (std::size_t j = 0; j < images.size(); ++j) write_image(w, numbers.image(j), images[j]);
  for (std::size_t k = 0; k < shadings.size(); ++k)
    write_shading(w, numbers.shading_function(k), shadings[k]);
  for (std::size_t k = 0; k < ext_g_states.size(); ++k)
    write_ext_g_state(w, numbers.ext_g_state(k), ext_g_states[k]);

  // The resource dictionary is built once and copied into every page.
  const std::string resource_dict = resources(*this, numbers);
  std::uint64_t annotation = numbers.first_annotation;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    write_page(w, pages[i], i, resource_dict, numbers, annotation);
    // The counter moves on by each page's link count. With `first_annotation` 18, page 0 with two
    // links lists 18 and 19, and page 1 lists 20, just as the next loop numbers them.
    annotation += pages[i].links.size();
  }
  annotation = numbers.first_annotation;
  for (std::size_t i = 0; i < pages.size(); ++i)
    for (const PdfLink& link : pages[i].links) write_link(w, annotation++, link, page_objects[i]);

  // The xref is written after every object, when `begin_object` has filled in all the positions.
  const std::uint64_t xref_at = w.append_xref();
  append_trailer(w, *this, numbers, xref_at);
  return std::move(w.out);
}

}  // namespace tolvar::render::pdf
