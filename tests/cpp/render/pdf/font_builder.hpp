#pragma once

// Tiny TrueType files made in the tests, so that every metric and table a test cares about is
// set by hand and no font file needs committing. Glyphs have no outlines.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvar::render::pdf::test_fonts {

inline void put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
}
inline void put32(std::string& s, std::uint32_t v) {
    put16(s, v >> 16);
    put16(s, v & 0xFFFF);
}

inline std::string utf16be(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) put16(out, c);
    return out;
}

struct NameRecord {
    std::uint16_t platform, encoding, name_id;
    std::string text;  // raw bytes as stored
    // When set, the record's (offset, length) as written, instead of the text's own.
    std::optional<std::pair<std::uint16_t, std::uint16_t>> forced = std::nullopt;
};

// A raw `name` table of format 0 holding `records` in the given order.
inline std::string name_table(const std::vector<NameRecord>& records) {
    std::string t, storage;
    put16(t, 0);
    put16(t, static_cast<std::uint32_t>(records.size()));
    put16(t, static_cast<std::uint32_t>(6 + 12 * records.size()));
    for (const NameRecord& r : records) {
        put16(t, r.platform);
        put16(t, r.encoding);
        put16(t, 0x409);
        put16(t, r.name_id);
        if (r.forced) {
            put16(t, r.forced->second);
            put16(t, r.forced->first);
        } else {
            put16(t, static_cast<std::uint32_t>(r.text.size()));
            put16(t, static_cast<std::uint32_t>(storage.size()));
        }
        storage += r.text;
    }
    return t + storage;
}

struct Os2Fields {
    std::uint16_t version = 1;  // 2 and above carry a capital height
    std::uint16_t weight = 400;
    std::uint16_t fs_selection = 0x40;  // regular; 0x20 is bold
    std::int16_t cap_height = 0;
};
struct PostFields {
    std::int32_t italic_angle = 0;  // 16.16 fixed point
    bool fixed_pitch = false;
};

struct FontParts {
    std::uint16_t units_per_em = 2048;
    std::int16_t ascender = 1854;
    std::int16_t descender = -434;
    std::int16_t bbox[4] = {-100, -434, 2000, 1854};
    std::optional<Os2Fields> os2 = Os2Fields{};
    std::optional<PostFields> post = PostFields{};
    std::string name = name_table({{3, 1, 6, utf16be(u"MySans-Bold")}});
    std::vector<std::uint16_t> advances = {1000, 1139, 1200};  // per glyph, glyph 0 first
    std::map<char16_t, std::uint16_t> cmap = {{u'A', 1}, {u'C', 2}};
    bool glyf = true;
};

inline std::string head_table(const FontParts& f) {
    std::string t;
    put32(t, 0x00010000);
    put32(t, 0x00010000);  // font revision
    put32(t, 0);           // checksum adjustment
    put32(t, 0x5F0F3CF5);  // magic
    put16(t, 0x000B);      // flags
    put16(t, f.units_per_em);
    t.append(16, '\0');    // created, modified
    for (std::int16_t v : f.bbox) put16(t, static_cast<std::uint16_t>(v));
    put16(t, 0);  // mac style
    put16(t, 8);  // lowest readable size
    put16(t, 2);  // direction hint
    put16(t, 0);  // short loca offsets
    put16(t, 0);
    return t;
}

inline std::string hhea_table(const FontParts& f) {
    std::string t;
    put32(t, 0x00010000);
    put16(t, static_cast<std::uint16_t>(f.ascender));
    put16(t, static_cast<std::uint16_t>(f.descender));
    put16(t, 0);  // line gap
    put16(t, *std::max_element(f.advances.begin(), f.advances.end()));
    t.append(22, '\0');  // side bearings, extent, caret, reserved, metric format
    put16(t, static_cast<std::uint32_t>(f.advances.size()));
    return t;
}

inline std::string maxp_table(const FontParts& f) {
    std::string t;
    put32(t, 0x00010000);
    put16(t, static_cast<std::uint32_t>(f.advances.size()));
    for (int i = 0; i < 13; ++i) put16(t, i == 4 ? 2 : 0);  // max zones 2
    return t;
}

inline std::string os2_table(const Os2Fields& o) {
    std::string t;
    put16(t, o.version);
    put16(t, 500);  // average width
    put16(t, o.weight);
    put16(t, 5);    // width class
    put16(t, 0);    // embedding: installable
    t.append(22, '\0');  // sub- and superscripts, strikeout, family class
    t.append(10, '\0');  // panose
    t.append(16, '\0');  // unicode ranges
    t += "TEST";
    put16(t, o.fs_selection);
    put16(t, 0x20);
    put16(t, 0x7E);
    put16(t, 1500);  // typographic ascender, descender, gap
    put16(t, static_cast<std::uint16_t>(-400));
    put16(t, 0);
    put16(t, 1900);  // win ascent, descent
    put16(t, 500);
    if (o.version >= 1) t.append(8, '\0');  // code page ranges
    if (o.version >= 2) {
        put16(t, 1000);  // x-height
        put16(t, static_cast<std::uint16_t>(o.cap_height));
        put16(t, 0);
        put16(t, 32);
        put16(t, 1);
    }
    return t;
}

inline std::string post_table(const PostFields& p) {
    std::string t;
    put32(t, 0x00030000);
    put32(t, static_cast<std::uint32_t>(p.italic_angle));
    put16(t, static_cast<std::uint16_t>(-100));
    put16(t, 50);
    put32(t, p.fixed_pitch ? 1 : 0);
    t.append(16, '\0');
    return t;
}

// A Windows Unicode (3, 1) cmap of format 4, one segment per character.
inline std::string cmap_table(const FontParts& f) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> segs(f.cmap.begin(), f.cmap.end());
    segs.emplace_back(0xFFFF, 0);
    const auto n = static_cast<std::uint32_t>(segs.size());
    std::uint32_t pow = 1, log = 0;
    while (pow * 2 <= n) {
        pow *= 2;
        ++log;
    }
    std::string sub;
    put16(sub, 4);
    put16(sub, 16 + 8 * n);
    put16(sub, 0);
    put16(sub, 2 * n);
    put16(sub, 2 * pow);
    put16(sub, log);
    put16(sub, 2 * n - 2 * pow);
    for (const auto& s : segs) put16(sub, s.first);
    put16(sub, 0);
    for (const auto& s : segs) put16(sub, s.first);
    for (const auto& s : segs)
        put16(sub, s.first == 0xFFFF ? 1 : static_cast<std::uint16_t>(s.second - s.first));
    for (std::size_t i = 0; i < segs.size(); ++i) put16(sub, 0);
    std::string t;
    put16(t, 0);
    put16(t, 1);
    put16(t, 3);
    put16(t, 1);
    put32(t, 12);
    return t + sub;
}

// The whole file: a table directory with sorted tags, tables 4-byte aligned.
inline std::string make_font(const FontParts& f) {
    std::map<std::string, std::string> tables;
    tables["head"] = head_table(f);
    tables["hhea"] = hhea_table(f);
    tables["maxp"] = maxp_table(f);
    tables["cmap"] = cmap_table(f);
    std::string hmtx;
    for (std::uint16_t a : f.advances) {
        put16(hmtx, a);
        put16(hmtx, 0);
    }
    tables["hmtx"] = hmtx;
    std::string loca;
    for (std::size_t i = 0; i <= f.advances.size(); ++i) put16(loca, 0);  // all glyphs empty
    tables["loca"] = loca;
    if (f.glyf) tables["glyf"] = std::string(4, '\0');
    tables["name"] = f.name;
    if (f.os2) tables["OS/2"] = os2_table(*f.os2);
    if (f.post) tables["post"] = post_table(*f.post);

    const auto n = static_cast<std::uint32_t>(tables.size());
    std::uint32_t pow = 1, log = 0;
    while (pow * 2 <= n) {
        pow *= 2;
        ++log;
    }
    std::string out;
    put32(out, 0x00010000);
    put16(out, n);
    put16(out, 16 * pow);
    put16(out, log);
    put16(out, 16 * n - 16 * pow);
    std::string body;
    std::size_t offset = 12 + 16 * tables.size();
    for (const auto& [tag, data] : tables) {  // std::map: tags in byte order
        out += tag;
        put32(out, 0);  // checksum: not checked
        put32(out, static_cast<std::uint32_t>(offset + body.size()));
        put32(out, static_cast<std::uint32_t>(data.size()));
        body += data;
        body.append((4 - body.size() % 4) % 4, '\0');
    }
    return out + body;
}

}  // namespace tolvar::render::pdf::test_fonts
