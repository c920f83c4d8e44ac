/*
 * Checks the mapping between numeric property ids and their kebab-case names, camel-case variant
 * names, inheritance flags and initial values against fixed tables written out in the test. The
 * name table is split into "id name" items. Each id from 1 upward must map to its name and back,
 * so a reordering or a dropped entry shows as a mismatch at the first shifted id. Spot checks then
 * cover the exact-match lookup rules, the named constants in constant expressions and the set of
 * inherited properties. A final table gives one row per initial value, and its rows must together
 * cover every id exactly once.
 */
#include "model/properties/property_id.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar::model {
namespace {

using PV = PropertyValue;

// Splits text at every occurrence of sep and keeps empty pieces, so "a, , b" split at ", " gives
// "a", "" and "b", and an empty text gives one empty part; the views point into text, which must
// outlive them.
std::vector<std::string_view> split(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    // When sep is not found, end is npos, so end - start is huge and substr takes the rest of the
    // text, which becomes the last part before the return below.
    std::size_t end = text.find(sep, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    // Skips the whole separator rather than one character, so splitting at ", " leaves no leading
    // space on the next item.
    start = end + sep.size();
  }
}

// The property names in id order, "id name" items, as the property table lists them.
constexpr std::string_view kNumberedNames =
    "1 absolute-position, 2 active-state, 3 alignment-adjust, 4 alignment-baseline, "
    "5 auto-restore, 6 azimuth, 7 background, 8 background-attachment, 9 background-color, "
    "10 background-image, 11 background-position, 12 background-position-horizontal, "
    "13 background-position-vertical, 14 background-repeat, 15 baseline-shift, "
    "16 blank-or-not-blank, 17 block-progression-dimension, 18 border, "
    "19 border-after-color, 20 border-after-precedence, 21 border-after-style, "
    "22 border-after-width, 23 border-before-color, 24 border-before-precedence, "
    "25 border-before-style, 26 border-before-width, 27 border-bottom, "
    "28 border-bottom-color, 29 border-bottom-style, 30 border-bottom-width, "
    "31 border-collapse, 32 border-color, 33 border-end-color, 34 border-end-precedence, "
    "35 border-end-style, 36 border-end-width, 37 border-left, 38 border-left-color, "
    "39 border-left-style, 40 border-left-width, 41 border-right, 42 border-right-color, "
    "43 border-right-style, 44 border-right-width, 45 border-separation, 46 border-spacing, "
    "47 border-start-color, 48 border-start-precedence, 49 border-start-style, "
    "50 border-start-width, 51 border-style, 52 border-top, 53 border-top-color, "
    "54 border-top-style, 55 border-top-width, 56 border-width, 57 bottom, 58 break-after, "
    "59 break-before, 60 caption-side, 61 case-name, 62 case-title, 63 change-bar-class, "
    "64 change-bar-color, 65 change-bar-offset, 66 change-bar-placement, "
    "67 change-bar-style, 68 change-bar-width, 69 character, 70 clear, 71 clip, 72 color, "
    "73 color-profile-name, 74 column-count, 75 column-gap, 76 column-number, "
    "77 column-width, 78 content-height, 79 content-type, 80 content-width, 81 country, "
    "82 cue, 83 cue-after, 84 cue-before, 85 destination-placement-offset, 86 direction, "
    "87 display-align, 88 dominant-baseline, 89 elevation, 90 empty-cells, 91 end-indent, "
    "92 ends-row, 93 extent, 94 external-destination, 95 float, 96 flow-map-name, "
    "97 flow-map-reference, 98 flow-name, 99 flow-name-reference, 100 font, 101 font-family, "
    "102 font-selection-strategy, 103 font-size, 104 font-size-adjust, 105 font-stretch, "
    "106 font-style, 107 font-variant, 108 font-weight, 109 force-page-count, 110 format, "
    "111 glyph-orientation-horizontal, 112 glyph-orientation-vertical, "
    "113 grouping-separator, 114 grouping-size, 115 height, 116 hyphenate, "
    "117 hyphenation-character, 118 hyphenation-keep, 119 hyphenation-ladder-count, "
    "120 hyphenation-push-character-count, 121 hyphenation-remain-character-count, 122 id, "
    "123 indicate-destination, 124 index-class, 125 index-key, 126 initial-page-number, "
    "127 inline-progression-dimension, 128 internal-destination, 129 intrinsic-scale-value, "
    "130 intrusion-displace, 131 keep-together, 132 keep-with-next, 133 keep-with-previous, "
    "134 language, 135 last-line-end-indent, 136 leader-alignment, 137 leader-length, "
    "138 leader-pattern, 139 leader-pattern-width, 140 left, 141 letter-spacing, "
    "142 letter-value, 143 linefeed-treatment, 144 line-height, "
    "145 line-height-shift-adjustment, 146 line-stacking-strategy, 147 margin, "
    "148 margin-bottom, 149 margin-left, 150 margin-right, 151 margin-top, "
    "152 marker-class-name, 153 master-name, 154 master-reference, 155 max-height, "
    "156 maximum-repeats, 157 max-width, 158 merge-pages-across-index-key-references, "
    "159 merge-ranges-across-index-key-references, 160 merge-sequential-page-numbers, "
    "161 media-usage, 162 min-height, 163 min-width, 164 number-columns-repeated, "
    "165 number-columns-spanned, 166 number-rows-spanned, 167 odd-or-even, 168 orphans, "
    "169 overflow, 170 padding, 171 padding-after, 172 padding-before, 173 padding-bottom, "
    "174 padding-end, 175 padding-left, 176 padding-right, 177 padding-start, "
    "178 padding-top, 179 page-break-after, 180 page-break-before, 181 page-break-inside, "
    "182 page-citation-strategy, 183 page-height, 184 page-number-treatment, "
    "185 page-position, 186 page-width, 187 pause, 188 pause-after, 189 pause-before, "
    "190 pitch, 191 pitch-range, 192 play-during, 193 position, 194 precedence, "
    "195 provisional-distance-between-starts, 196 provisional-label-separation, "
    "197 reference-orientation, 198 ref-id, 199 region-name, 200 region-name-reference, "
    "201 ref-index-key, 202 relative-align, 203 relative-position, 204 rendering-intent, "
    "205 retrieve-boundary, 206 retrieve-boundary-within-table, 207 retrieve-class-name, "
    "208 retrieve-position, 209 retrieve-position-within-table, 210 richness, 211 right, "
    "212 role, 213 rule-style, 214 rule-thickness, 215 scaling, 216 scaling-method, "
    "217 score-spaces, 218 script, 219 show-destination, 220 size, 221 source-document, "
    "222 space-after, 223 space-before, 224 space-end, 225 space-start, 226 span, 227 speak, "
    "228 speak-header, 229 speak-numeral, 230 speak-punctuation, 231 speech-rate, 232 src, "
    "233 start-indent, 234 starting-state, 235 starts-row, 236 stress, "
    "237 suppress-at-line-break, 238 switch-to, 239 table-layout, "
    "240 table-omit-footer-at-break, 241 table-omit-header-at-break, "
    "242 target-presentation-context, 243 target-processing-context, 244 target-stylesheet, "
    "245 text-align, 246 text-align-last, 247 text-altitude, 248 text-decoration, "
    "249 text-depth, 250 text-indent, 251 text-shadow, 252 text-transform, 253 top, "
    "254 treat-as-word-space, 255 unicode-bidi, 256 vertical-align, 257 visibility, "
    "258 voice-family, 259 volume, 260 white-space, 261 white-space-collapse, "
    "262 white-space-treatment, 263 widows, 264 width, 265 word-spacing, 266 wrap-option, "
    "267 writing-mode, 268 xml-lang, 269 z-index, 270 x-widow-content-limit, "
    "271 x-orphan-content-limit, 272 x-disable-column-balancing, 273 x-alt-text, "
    "274 x-xml-base, 275 x-border-before-radius-start, 276 x-border-before-radius-end, "
    "277 x-border-after-radius-start, 278 x-border-after-radius-end, "
    "279 x-border-start-radius-before, 280 x-border-start-radius-after, "
    "281 x-border-end-radius-before, 282 x-border-end-radius-after, 283 x-border-radius, "
    "284 x-border-before-start-radius, 285 x-border-before-end-radius, "
    "286 x-border-after-start-radius, 287 x-border-after-end-radius, "
    "288 x-number-conversion-features, 289 x-header-column, 290 x-layer, 291 x-auto-toggle, "
    "292 x-background-image-width, 293 x-background-image-height, 294 x-abbreviation, "
    "295 opacity";

// Builds the variant name from a kebab-case name by upper-casing the first character of each
// hyphen-separated piece and joining the pieces, so "x-xml-base" becomes "XXmlBase" and "z-index"
// becomes "ZIndex".
std::string camel_case(std::string_view kebab) {
  std::string out;
  for (std::string_view part : split(kebab, "-")) {
    // Empty pieces from a leading, trailing or doubled hyphen add nothing, and skipping them keeps
    // part[0] from being read on an empty view.
    if (part.empty()) continue;
    // Upper-cases by shifting out of the lowercase ASCII range, which gives the right letter only
    // when the piece starts with a lowercase letter, as every piece in the name table does.
    out += static_cast<char>(part[0] - 'a' + 'A');
    out.append(part.substr(1));
  }
  return out;
}

// Walks the whole table in order: item i must read "i+1 name", and id i+1 must give that name, be
// found again from it, and have the camel-case form of it as its variant name.
TEST(PropertyId, EveryNameRoundTripsInTableOrder) {
  // The count of 295 items fixes the table size, so an added or lost entry fails here before any
  // per-id check runs.
  const auto items = split(kNumberedNames, ", ");
  ASSERT_EQ(items.size(), 295u);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Each item must split at its single space into exactly a number and a name.
    const auto fields = split(items[i], " ");
    ASSERT_EQ(fields.size(), 2u);
    // Checks that the written table is numbered without gaps, so the id built from i on the next
    // line matches the number beside the name.
    EXPECT_EQ(fields[0], std::to_string(i + 1));
    const PropertyId id{static_cast<std::uint16_t>(i + 1)};
    EXPECT_EQ(property_name(id), fields[1]);
    // Streams the name on failure, since the ids alone would not show which lookup broke.
    EXPECT_EQ(PropertyId::from_name(fields[1]), id) << fields[1];
    EXPECT_EQ(id.variant_name(), camel_case(fields[1]));
  }
}

// Name lookup is an exact, case-sensitive match on the whole view: a change of case, surrounding
// spaces, a missing or replaced hyphen, a bare "x-" prefix, an empty name and a NUL counted in the
// view length all give id 0. The only other spelling accepted is "xml:lang", which maps to the
// same id as "xml-lang", while "xml:Lang" does not.
TEST(PropertyId, NameLookupSpotChecks) {
  struct Case { std::string_view name; std::uint16_t id; };
  const Case cases[] = {
      {"absolute-position", 1},
      {"font-size", 103},
      {"z-index", 269},
      {"x-widow-content-limit", 270},
      {"x-abbreviation", 294},
      {"opacity", 295},
      {"xml-lang", 268},
      {"xml:lang", 268},
      {"indicate-destination", 123},  // name order and id order disagree around here
      {"index-class", 124},
      {"Font-Size", 0},
      {"font-size ", 0},
      {" font-size", 0},
      {"fontsize", 0},
      {"font_size", 0},
      {"xml:Lang", 0},
      {"x-", 0},
      {"", 0},
      {std::string_view("font-size\0", 10), 0},
  };
  // Compares the raw value with a plain number; 0 is what from_name returns for every rejected
  // name in the table above.
  for (const Case& c : cases) EXPECT_EQ(PropertyId::from_name(c.name).value, c.id) << c.name;
}

// Named constants must carry the table's ids, names and variant names, including the x-
// extensions; ids outside the table must be invalid, nameless and not inherited.
TEST(PropertyId, NamesAndConstants) {
  struct Case { PropertyId id; std::uint16_t value; std::string_view name, camel; };
  const Case cases[] = {
      {PropertyId::AbsolutePosition, 1, "absolute-position", "AbsolutePosition"},
      {PropertyId::FontSize, 103, "font-size", "FontSize"},
      {PropertyId::XmlLang, 268, "xml-lang", "XmlLang"},
      {PropertyId::ZIndex, 269, "z-index", "ZIndex"},
      {PropertyId::XWidowContentLimit, 270, "x-widow-content-limit", "XWidowContentLimit"},
      {PropertyId::XXmlBase, 274, "x-xml-base", "XXmlBase"},
      {PropertyId::XBorderBeforeRadiusStart, 275, "x-border-before-radius-start",
       "XBorderBeforeRadiusStart"},
      {PropertyId::XAbbreviation, 294, "x-abbreviation", "XAbbreviation"},
      {PropertyId::Opacity, 295, "opacity", "Opacity"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.id.value, c.value);
    EXPECT_EQ(property_name(c.id), c.name);
    EXPECT_EQ(c.id.variant_name(), c.camel);
  }
  // Outside the table there are no names.
  for (std::uint16_t v : {0, 296, 65535}) {
    // 0, one past the last id and the largest 16-bit value cover the gap below the table, the edge
    // above it and the far end of the range.
    EXPECT_FALSE(PropertyId{v}.is_valid());
    // An invalid id yields an empty name rather than failing, and the same holds for the variant
    // name on the next line.
    EXPECT_EQ(property_name(PropertyId{v}), "");
    EXPECT_EQ(PropertyId{v}.variant_name(), "");
    EXPECT_FALSE(is_inherited(PropertyId{v}));
  }
}

// The constants are usable in constant expressions, case labels included.
static_assert(PropertyId::FontSize.value == 103 && PropertyId::Opacity.value == 295);
// The constants' value fields work as case labels, so a switch over raw ids can name properties
// directly; margin-top and margin-bottom share one branch.
constexpr int group_of(PropertyId id) {
  switch (id.value) {
    case PropertyId::MarginTop.value:
    case PropertyId::MarginBottom.value: return 1;
    case PropertyId::XmlLang.value: return 2;
    default: return 0;
  }
}
// An id built from the raw number 268 lands in the XmlLang branch, so constants and plain ids
// compare the same way at compile time.
static_assert(group_of(PropertyId::MarginBottom) == 1 && group_of(PropertyId{268}) == 2);

// Every valid id is checked, so a property wrongly flagged as inherited fails just as one wrongly
// left out does; the set holds exactly fourteen names.
TEST(PropertyId, ExactlyFourteenInherited) {
  const std::set<std::string_view> inherited = {
      "color", "direction", "font-family", "font-size", "font-style", "font-weight",
      "letter-spacing", "line-height", "text-align", "text-indent", "visibility",
      "white-space", "word-spacing", "writing-mode"};
  // Starts at 1 because id 0 is not a property, and runs through count inclusive so the last id is
  // checked too.
  for (std::uint16_t v = 1; v <= PropertyId::count; ++v) {
    const PropertyId id{v};
    // Looks the id up by name, so the expectation follows the name table rather than a second list
    // of numbers.
    EXPECT_EQ(is_inherited(id), inherited.contains(property_name(id))) << property_name(id);
  }
}

// Each property name must appear in exactly one row, and the rows together must cover all 295 ids,
// so a missing property, a duplicate or a wrong initial value fails.
TEST(PropertyId, InitialValuesOfEveryProperty) {
  // Each row: a value and the properties that start with it, as the property table groups them.
  struct Row { PV value; std::string_view names; };
  // Length{12000} prints as 12pt in the text-form test below, so lengths here count thousandths of
  // a point: 1000 is 1pt, 6000 is 6pt and 24000 is 24pt. A Color with last component 0 is the
  // transparent background-color, and one with last component 255 is opaque black.
  const Row rows[] = {
      {PV::Auto{},
       "background, background-position, block-progression-dimension, border, "
       "border-bottom, border-color, border-left, border-right, border-style, border-top, "
       "border-width, bottom, clip, column-number, column-width, content-height, "
       "content-width, cue, font, height, inline-progression-dimension, left, margin, "
       "padding, page-height, page-width, pause, right, top, width, z-index, "
       "x-border-radius, x-background-image-width, x-background-image-height"},
      {PV::None{},
       "background-image, country, cue-after, cue-before, font-size-adjust, language, "
       "max-height, max-width, script, text-decoration, text-shadow"},
      {Length{0},
       "background-position-horizontal, background-position-vertical, border-separation, "
       "border-spacing, destination-placement-offset, end-indent, extent, "
       "last-line-end-indent, leader-length, margin-bottom, margin-left, margin-right, "
       "margin-top, min-height, min-width, padding-after, padding-before, padding-bottom, "
       "padding-end, padding-left, padding-right, padding-start, padding-top, pause-after, "
       "pause-before, space-after, space-before, space-end, space-start, start-indent, "
       "text-indent, x-widow-content-limit, x-orphan-content-limit, "
       "x-border-before-radius-start, x-border-before-radius-end, "
       "x-border-after-radius-start, x-border-after-radius-end, "
       "x-border-start-radius-before, x-border-start-radius-after, "
       "x-border-end-radius-before, x-border-end-radius-after, "
       "x-border-before-start-radius, x-border-before-end-radius, "
       "x-border-after-start-radius, x-border-after-end-radius"},
      {Length{1000},
       "border-after-width, border-before-width, border-bottom-width, border-end-width, "
       "border-left-width, border-right-width, border-start-width, border-top-width, "
       "change-bar-width, rule-thickness"},
      {Length{6000},
       "change-bar-offset, provisional-label-separation"},
      {Length{12000},
       "column-gap, font-size"},
      {Length{24000},
       "provisional-distance-between-starts"},
      {Color{0, 0, 0, 255},
       "color, change-bar-color, border-after-color, border-before-color, "
       "border-bottom-color, border-end-color, border-left-color, border-right-color, "
       "border-start-color, border-top-color"},
      {Color{0, 0, 0, 0},
       "background-color"},
      {PV::integer(0),
       "glyph-orientation-horizontal, grouping-size, reference-orientation"},
      {PV::integer(1),
       "column-count, number-columns-repeated, number-columns-spanned, number-rows-spanned"},
      {PV::integer(2),
       "hyphenation-push-character-count, hyphenation-remain-character-count, orphans, "
       "widows"},
      {PV::integer(50),
       "pitch-range, richness, stress"},
      {PV::integer(100),
       "intrinsic-scale-value"},
      {PV::string("serif"),
       "font-family"},
      {PV::string("1"),
       "format"},
      {PV::string("-"),
       "hyphenation-character"},
      {PV::string(""),
       "case-name, case-title, change-bar-class, character, color-profile-name, "
       "external-destination, flow-map-name, flow-map-reference, flow-name, "
       "flow-name-reference, grouping-separator, id, index-class, index-key, "
       "internal-destination, marker-class-name, master-name, master-reference, ref-id, "
       "region-name, region-name-reference, ref-index-key, retrieve-class-name, role, "
       "source-document, src, switch-to, voice-family, xml-lang, x-alt-text, x-xml-base, "
       "x-number-conversion-features, x-layer, x-abbreviation"},
      {PV::enumeration(8),
       "blank-or-not-blank, odd-or-even, page-position"},
      {PV::enumeration(9),
       "absolute-position, alignment-adjust, break-after, break-before, content-type, "
       "display-align, dominant-baseline, elevation, font-selection-strategy, "
       "force-page-count, glyph-orientation-vertical, hyphenation-keep, "
       "hyphenation-ladder-count, initial-page-number, keep-together, keep-with-next, "
       "keep-with-previous, leader-pattern-width, letter-value, maximum-repeats, "
       "media-usage, page-break-after, page-break-before, page-break-inside, pitch, "
       "play-during, rendering-intent, retrieve-boundary-within-table, scaling-method, "
       "size, speak-header, speak-numeral, speech-rate, suppress-at-line-break, "
       "table-layout, target-stylesheet, text-altitude, text-depth, treat-as-word-space, "
       "volume, x-auto-toggle"},
      {PV::enumeration(12),
       "alignment-baseline, baseline-shift, vertical-align"},
      {PV::enumeration(13),
       "caption-side, relative-align"},
      {PV::enumeration(23),
       "azimuth"},
      {PV::enumeration(30),
       "line-height-shift-adjustment"},
      {PV::enumeration(35),
       "target-processing-context"},
      {PV::enumeration(48),
       "auto-restore, ends-row, hyphenate, indicate-destination, precedence, starts-row, "
       "table-omit-footer-at-break, table-omit-header-at-break, x-disable-column-balancing, "
       "x-header-column"},
      {PV::enumeration(50),
       "retrieve-position-within-table"},
      {PV::enumeration(54),
       "retrieve-position"},
      {PV::enumeration(60),
       "linefeed-treatment"},
      {PV::enumeration(63),
       "white-space-treatment"},
      {PV::enumeration(74),
       "writing-mode"},
      {PV::enumeration(75),
       "active-state, direction, line-stacking-strategy, page-number-treatment"},
      {PV::enumeration(80),
       "merge-pages-across-index-key-references, merge-ranges-across-index-key-references, "
       "merge-sequential-page-numbers"},
      {PV::enumeration(86),
       "border-after-precedence, border-after-style, border-before-precedence, "
       "border-before-style, border-bottom-style, border-end-precedence, border-end-style, "
       "border-left-style, border-right-style, border-start-precedence, border-start-style, "
       "border-top-style, clear, float, intrusion-displace, leader-alignment, span, "
       "speak-punctuation, text-transform"},
      {PV::enumeration(87),
       "background-repeat, font-stretch, font-style, font-variant, font-weight, "
       "letter-spacing, line-height, page-citation-strategy, speak, unicode-bidi, "
       "white-space, word-spacing"},
      {PV::enumeration(97),
       "retrieve-boundary"},
      {PV::enumeration(111),
       "show-destination"},
      {PV::enumeration(119),
       "background-attachment"},
      {PV::enumeration(120),
       "border-collapse"},
      {PV::enumeration(121),
       "empty-cells, starting-state"},
      {PV::enumeration(123),
       "change-bar-style, rule-style"},
      {PV::enumeration(124),
       "leader-pattern"},
      {PV::enumeration(126),
       "change-bar-placement, text-align, text-align-last"},
      {PV::enumeration(127),
       "position, relative-position"},
      {PV::enumeration(134),
       "scaling, score-spaces, white-space-collapse"},
      {PV::enumeration(136),
       "overflow, visibility"},
      {PV::enumeration(137),
       "target-presentation-context"},
      {PV::enumeration(139),
       "wrap-option"},
      {PV::number(1.0), "opacity"},  // leaves every area opaque
  };
  // Ids already matched, so a name listed in two rows is caught at its second appearance.
  std::set<std::uint16_t> seen;
  for (const Row& row : rows) {
    // Row names use the same ", " separator as the name table.
    for (std::string_view name : split(row.names, ", ")) {
      const PropertyId id = PropertyId::from_name(name);
      // A misspelt name in a row would give id 0; stopping here keeps it from being counted or
      // compared.
      ASSERT_TRUE(id.is_valid()) << name;
      // insert(...).second is false when the id was already in the set, which marks the name as
      // listed twice.
      EXPECT_TRUE(seen.insert(id.value).second) << name << " listed twice";
      // On failure the message shows the actual initial value in text form, which tells which row
      // the property belongs in.
      EXPECT_EQ(initial_value(id), row.value) << name << ": " << initial_value(id).to_string();
    }
  }
  // 295 distinct ids seen means every property has exactly one row.
  EXPECT_EQ(seen.size(), 295u);
  // A default-constructed id still gets an answer from initial_value, namely None, rather than an
  // error.
  EXPECT_EQ(initial_value(PropertyId{}), PV(PV::None{}));
}

// Pins the to_string forms: the outer name is the value kind, wrapping the inner type's own text
// where it has one, as in Length(Length(12pt)).
TEST(PropertyId, InitialValueTextForms) {
  EXPECT_EQ(initial_value(PropertyId::FontSize).to_string(), "Length(Length(12pt))");
  // Enumerations print only their number.
  EXPECT_EQ(initial_value(PropertyId::BorderCollapse).to_string(), "Enum(120)");
  // The fully transparent background prints eight hex digits, while opaque black on the next line
  // prints six.
  EXPECT_EQ(initial_value(PropertyId::BackgroundColor).to_string(), "Color(Color(#00000000))");
  EXPECT_EQ(initial_value(PropertyId::Color).to_string(), "Color(Color(#000000))");
  // Strings print inside double quotes.
  EXPECT_EQ(initial_value(PropertyId::FontFamily).to_string(), "String(\"serif\")");
  // Numbers keep a decimal point even when the value is whole.
  EXPECT_EQ(initial_value(PropertyId::Opacity).to_string(), "Number(1.0)");
}

}  // namespace
}  // namespace tolvar::model
