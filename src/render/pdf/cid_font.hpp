#pragma once

// Embedded TrueType fonts as composite fonts: a Type0 font with the Identity-H encoding over a
// CIDFontType2 descendant, with its descriptor, the font file, a ToUnicode map and a CID-to-glyph
// map; six objects per font at consecutive numbers. Under Identity-H a two-byte code is the CID,
// which equals the character's value in the Basic Multilingual Plane.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/error.hpp"
#include "render/pdf/document.hpp"
#include "render/pdf/object_writers.hpp"

namespace tolvar::render::pdf {

// What is written for one font, all planned before the first font object is written.
struct EmbeddedFontPlan {
    // Descriptor, font file, CID font, Type0 font, ToUnicode map, CID-to-glyph map.
    std::array<std::uint64_t, 6> objects{};
    CidFont font;            // the record as written: widths and glyph map from the used characters
    std::string cid_to_gid;  // the CID-to-glyph map's bytes
};

inline constexpr std::size_t kObjectsPerFont = 6;
// The Type0 font, the object that pages name as /F{k+2}.
inline constexpr std::size_t kType0Object = 3;

// Plans every font of `doc` in order, numbering font i's block from first_object + 6i. A font
// with used characters has its file parsed; a file that does not parse fails with the `Generic`
// error "Failed to parse TTF for subsetting: {}" (the parser's text). The file writer's
// `plan_embedded_fonts` (object_writers.hpp) runs this and writes the plans.
model::Result<std::vector<EmbeddedFontPlan>> make_font_plans(const PdfDocument& doc,
                                                             std::uint64_t first_object);

// A value held in font units as written in glyph space (thousandths of an em), rounded half away
// from zero. A record with 0 units per em writes its values unscaled.
std::int64_t glyph_space(std::int64_t value, std::uint16_t units_per_em);

// The ToUnicode map's text for a planned font record.
std::string to_unicode_cmap(const CidFont& font);

// The object of index `which` (0 to 5) of a planned font, from its header line to "endobj\n";
// its strings and streams go through the writer's encryption.
void write_embedded_font_object(ObjectWriter& w, const EmbeddedFontPlan& plan, std::size_t which);

}  // namespace tolvar::render::pdf
