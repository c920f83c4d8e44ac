// The in-memory form of a PDF file: pages with finished content streams and link rectangles,
// the resources they name, the document information and the optional parts of a file. The
// renderer fills one; `PdfDocument::to_bytes` turns it into the file without changing it. The
// document holds no object numbers and no byte positions: those live only while writing. Lists
// keep the order entries were added in, and that order gives each entry its resource name.
// Byte strings are `std::string`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/error.hpp"
#include "model/values.hpp"

namespace tolvar::render::pdf {

// One link annotation. Rectangle in PDF user space, points, y upwards.
struct PdfLink {
  std::uint32_t kind = 0;  // 1: `target` is an internal destination name; anything else: a URI
  std::string target;      // taken unchanged from the document
  double x1 = 0;           // lower-left corner
  double y1 = 0;
  double x2 = 0;           // upper-right corner
  double y2 = 0;

  friend bool operator==(const PdfLink&, const PdfLink&) = default;
};

struct PdfPage {
  std::string content;          // the complete content stream, written unchanged
  std::vector<PdfLink> links;   // in drawing order; one annotation each
  std::int32_t width = 0;       // millipoints; the media box is width / 1000 points
  std::int32_t height = 0;      // millipoints

  friend bool operator==(const PdfPage&, const PdfPage&) = default;
};

// Image XObject; entry j of `PdfDocument::images` is the resource /Im{j}.
struct PdfImage {
  std::string color_space;  // "DeviceGray", "DeviceRGB" or "DeviceCMYK", without the slash
  std::string filter;       // "DCTDecode" or "FlateDecode", without the slash
  std::string data;         // the stream data, written unchanged
  std::uint32_t width = 0;  // pixels
  std::uint32_t height = 0;
  std::uint8_t bits_per_component = 8;

  friend bool operator==(const PdfImage&, const PdfImage&) = default;
};

// Graphics state; entry k of `PdfDocument::ext_g_states` is the resource /GS{k}.
struct PdfExtGState {
  double fill_opacity = 1.0;    // /ca, filling and text
  double stroke_opacity = 1.0;  // /CA, stroking

  friend bool operator==(const PdfExtGState&, const PdfExtGState&) = default;
};

// An embedded TrueType font; entry k of `PdfDocument::fonts` is the resource /F{k+2}.
struct CidFont {
  std::string name;                           // PostScript name, /FontName and /BaseFont
  std::string data;                           // the whole TrueType file
  std::vector<std::uint16_t> widths;          // font units, codes first_char..last_char
  std::map<char32_t, std::uint16_t> glyph_map;  // character -> glyph id
  std::array<std::int16_t, 4> bbox{};         // x-min, y-min, x-max, y-max, font units
  std::uint32_t flags = 0;                    // font descriptor flags
  std::uint32_t first_char = 0;
  std::uint32_t last_char = 0;
  std::int16_t italic_angle = 0;              // whole degrees
  std::int16_t ascent = 0;                    // font units
  std::int16_t descent = 0;
  std::int16_t cap_height = 0;
  std::uint16_t stem_v = 0;
  std::uint16_t units_per_em = 0;

  friend bool operator==(const CidFont&, const CidFont&) = default;
};

// A bookmark. `page` indexes `PdfDocument::pages` from 0; an index past the last page gives
// an item without a destination.
struct OutlineItem {
  std::string title;
  std::optional<std::size_t> page;
  std::vector<OutlineItem> children;

  friend bool operator==(const OutlineItem&, const OutlineItem&) = default;
};

// A colour gradient in DeviceRGB; entry k of `PdfDocument::shadings` is the resource /Sh{k}.
// Coordinates are thousandths of the /Coords unit.
struct PdfShading {
  std::int32_t kind = 0;  // 1: radial; anything else: axial
  // axial
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
  // radial: centre and radius (the radius is written times 100)
  std::int32_t cx = 0;
  std::int32_t cy = 0;
  double radius = 0;
  std::vector<model::ColorStop> stops;  // fewer than two: nothing is written for the shading

  friend bool operator==(const PdfShading&, const PdfShading&) = default;
};

// Standard security handler values, all supplied by the caller; nothing here is computed.
struct SecurityHandler {
  std::string o;                     // /O
  std::string u;                     // /U
  std::string encryption_key;        // file key; the AES-256 form uses its first 32 bytes
  std::optional<std::string> oe;     // /OE, AES-256 form only
  std::optional<std::string> ue;     // /UE, AES-256 form only
  std::optional<std::string> perms;  // /Perms, AES-256 form only
  std::int32_t p = 0;                // /P permission flags
  std::uint32_t length = 0;          // /Length, key bits (RC4 form)
  std::uint32_t r = 0;               // /R (RC4 form)
  std::uint32_t v = 0;               // /V (RC4 form)
  bool aes256 = false;               // AES-256 (V 5, R 6) rather than RC4

  friend bool operator==(const SecurityHandler&, const SecurityHandler&) = default;
};

// PDF/A and PDF/UA identification. Any other value still gets a metadata stream (it is not 0)
// but neither identification block.
enum class Conformance : std::uint8_t {
  None = 0,
  PdfA = 1,    // PDF/A-1b
  PdfUa = 2,   // PDF/UA-1
  PdfAUa = 3,  // both
};

struct PdfDocument {
  std::string version;                  // after "%PDF-"
  std::vector<PdfPage> pages;           // in page order; page 0 is the first
  std::vector<PdfImage> images;         // /Im{j}
  std::vector<PdfShading> shadings;     // /Sh{k}
  std::vector<PdfExtGState> ext_g_states;  // /GS{k}
  std::vector<CidFont> fonts;           // /F{k+2}; /F1 is always the standard Helvetica
  // At index k, the characters the pages draw with fonts[k], ascending. May be shorter than
  // `fonts`; a font without a set, or with an empty one, is written from its own record.
  std::vector<std::set<char32_t>> used_chars;
  std::optional<std::string> title;     // /Info /Title and the metadata title
  std::optional<std::string> author;
  std::optional<std::string> subject;
  std::optional<std::string> creation_date;
  std::optional<std::string> language;  // the catalog's /Lang
  // Top-level bookmarks; present but empty still gives an outline root.
  std::optional<std::vector<OutlineItem>> outlines;
  std::optional<SecurityHandler> security;
  std::optional<std::string> file_id;   // trailer /ID; present but empty gives "/ID [<> <>]"
  Conformance conformance = Conformance::None;
  // Named destinations for internal links: destination name -> page index (from 0). Each
  // becomes an entry of the catalog's /Dests name tree pointing at the top of its page, keys in
  // byte order; an index past the last page is left out. The renderer fills it with every
  // registered id that a link names (the layout's `AreaTree::id_pages` counts pages from 1).
  std::map<std::string, std::size_t> named_destinations;

  // The whole file. Fails only when an embedded font cannot be parsed or a security handler
  // cannot be applied; nothing partial is returned.
  model::Result<std::string> to_bytes() const;

  friend bool operator==(const PdfDocument&, const PdfDocument&) = default;
};

}  // namespace tolvar::render::pdf
