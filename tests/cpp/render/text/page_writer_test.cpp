#include "render/text/page_writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvar::render::text {
namespace {

using layout::Area;
using layout::AreaContent;
using layout::AreaId;
using layout::AreaKind;
using layout::AreaTree;

const std::string kRule(40, '-');

// Builds area trees by hand: each call adds an area and appends it to `parent`.
class Trees {
public:
    AreaId add(AreaKind kind, std::optional<AreaId> parent = std::nullopt,
               AreaContent content = {}) {
        Area a = Area::fresh(kind, 0, 0, 100000, 12000);
        a.content = std::move(content);
        const AreaId id = tree.add_area(std::move(a));
        if (parent) {
            EXPECT_EQ(tree.append_child(*parent, id), std::nullopt);
        }
        return id;
    }
    AreaId text(AreaId parent, std::string s) {
        return add(AreaKind::Text, parent, AreaContent::text(std::move(s)));
    }
    // A block holding one text run.
    AreaId block(AreaId parent, std::string s) {
        const AreaId b = add(AreaKind::Block, parent);
        text(b, std::move(s));
        return b;
    }
    std::string write(AreaId id) const {
        std::string out;
        write_text_area(tree, id, out);
        return out;
    }

    AreaTree tree;
};

TEST(TextPageWriter, BodyBlocksAndRuns) {
    {
        Trees t;
        const AreaId page = t.add(AreaKind::Page);
        const AreaId body = t.add(AreaKind::RegionBody, page);
        t.block(body, "A");
        t.block(body, "B");
        EXPECT_EQ(t.write(page), "A\nB\n");
    }
    {
        // Runs of one block follow each other with nothing between them.
        Trees t;
        const AreaId page = t.add(AreaKind::Page);
        const AreaId b = t.add(AreaKind::Block, t.add(AreaKind::RegionBody, page));
        t.text(b, "Hello");
        t.text(b, "World");
        EXPECT_EQ(t.write(page), "HelloWorld\n");
    }
    {
        // Nested blocks each end with their own line feed; body text keeps its white space.
        Trees t;
        const AreaId page = t.add(AreaKind::Page);
        const AreaId outer = t.add(AreaKind::Block, t.add(AreaKind::RegionBody, page));
        t.text(outer, "  lead");
        t.block(outer, "inner ");
        t.text(outer, "tail\t");
        t.add(AreaKind::Block, outer);  // an empty block still ends a line
        EXPECT_EQ(t.write(page), "  leadinner \ntail\t\n\n");
    }
    {
        // An empty page, and a page with an empty body.
        Trees t;
        const AreaId empty = t.add(AreaKind::Page);
        const AreaId page = t.add(AreaKind::Page);
        t.add(AreaKind::RegionBody, page);
        EXPECT_EQ(t.write(empty), "");
        EXPECT_EQ(t.write(page), "");
    }
}

TEST(TextPageWriter, EachKind) {
    struct Row {
        const char* name;
        AreaKind kind;
        AreaContent content;
        std::string expected;  // the area holds one child block with the text "c"
    };
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G'};
    const Row rows[] = {
        {"page", AreaKind::Page, {}, "c\n"},
        {"body", AreaKind::RegionBody, {}, "c\n"},
        {"start", AreaKind::RegionStart, {}, "c\n"},
        {"end", AreaKind::RegionEnd, {}, "c\n"},
        {"float", AreaKind::Float, {}, "c\n"},
        {"leader", AreaKind::Leader, {}, "c\n"},
        {"block", AreaKind::Block, {}, "c\n\n"},
        {"footnote", AreaKind::Footnote, {}, "\n[Footnote] c\n\n"},
        {"separator", AreaKind::FootnoteSeparator, {}, "\n---\n"},
        {"image with bytes", AreaKind::Image, AreaContent::image(png), "[IMAGE]"},
        {"image with empty bytes", AreaKind::Image, AreaContent::image({}), "[IMAGE]"},
        {"image without bytes", AreaKind::Image, {}, "c\n"},
        {"image holding text", AreaKind::Image, AreaContent::text("x"), "c\n"},
        {"text", AreaKind::Text, AreaContent::text("run"), "run"},
        {"text without content", AreaKind::Text, {}, ""},
        {"text holding bytes", AreaKind::Text, AreaContent::image(png), ""},
        {"header", AreaKind::RegionBefore, {}, "c\n" + kRule + "\n"},
        {"footer", AreaKind::RegionAfter, {}, kRule + "\nc\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Trees t;
        const AreaId a = t.add(r.kind, std::nullopt, r.content);
        t.block(a, "c");
        EXPECT_EQ(t.write(a), r.expected);
    }
}

TEST(TextPageWriter, LeadersAndFootnotes) {
    Trees t;
    const AreaId page = t.add(AreaKind::Page);
    const AreaId body = t.add(AreaKind::RegionBody, page);
    const AreaId line = t.add(AreaKind::Block, body);
    t.text(line, "Total");
    t.add(AreaKind::Leader, line);  // rule or space leader: nothing
    t.text(line, ". . . . ");       // dot leader: a text area of dots
    t.text(line, "42");
    t.add(AreaKind::FootnoteSeparator, page);
    const AreaId note = t.add(AreaKind::Footnote, page);
    t.block(note, "Note");
    EXPECT_EQ(t.write(page), "Total. . . . 42\n\n---\n\n[Footnote] Note\n\n");
}

TEST(TextPageWriter, HeaderAndFooterRule) {
    Trees t;
    const AreaId page = t.add(AreaKind::Page);
    const AreaId header = t.add(AreaKind::RegionBefore, page);
    t.block(header, "Title");
    t.block(t.add(AreaKind::RegionBody, page), "Body");
    const AreaId footer = t.add(AreaKind::RegionAfter, page);
    t.block(footer, "Page 1");
    EXPECT_EQ(t.write(page), "Title\n" + kRule + "\nBody\n" + kRule + "\nPage 1\n");

    // White space inside the region's text stays; only its ends are trimmed.
    Trees two;
    const AreaId h = two.add(AreaKind::RegionBefore);
    two.block(h, " A ");
    two.add(AreaKind::Block, h);
    two.block(h, "\tB");
    EXPECT_EQ(two.write(h), "A \n\n\tB\n" + kRule + "\n");
}

TEST(TextPageWriter, HeaderTrimsByCodePoint) {
    struct Row {
        const char* name;
        std::string text;      // the text of the header's one block
        std::string expected;  // what stays of it; empty means no rule at all
    };
    const Row rows[] = {
        {"plain", "Title", "Title"},
        {"blank", " \t\r\n\v\f ", ""},
        {"empty", "", ""},
        {"no-break space only", "\u00A0", ""},
        {"next line only", "\u0085", ""},
        {"every kind of white space", "\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000", ""},
        {"ideographic space before", "\u3000Title", "Title"},
        {"ends in a grave a", "voil\u00E0", "voil\u00E0"},  // "à" is C3 A0
        {"grave a between no-break spaces", "\u00A0\u00E0\u00A0", "\u00E0"},
        {"A0 trail byte in other letters", "\u0120\u00E0\u0100", "\u0120\u00E0\u0100"},
        {"zero-width space is not white space", "\u200B", "\u200B"},
        {"byte-order mark is not white space", "\uFEFF", "\uFEFF"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Trees t;
        const AreaId header = t.add(AreaKind::RegionBefore);
        t.block(header, r.text);
        EXPECT_EQ(t.write(header), r.expected.empty() ? "" : r.expected + "\n" + kRule + "\n");

        Trees f;
        const AreaId footer = f.add(AreaKind::RegionAfter);
        f.block(footer, r.text);
        EXPECT_EQ(f.write(footer), r.expected.empty() ? "" : kRule + "\n" + r.expected + "\n");
    }

    // A header with no blocks at all writes nothing either.
    Trees t;
    EXPECT_EQ(t.write(t.add(AreaKind::RegionBefore)), "");
}

TEST(TextPageWriter, AppendsToTheBuffer) {
    Trees t;
    const AreaId page = t.add(AreaKind::Page);
    t.block(t.add(AreaKind::RegionBefore, page), "  Head  ");
    t.block(t.add(AreaKind::RegionAfter, page), " ");  // blank footer: removed, no rule
    // What the buffer held before is neither trimmed nor lost.
    std::string out = "prev \n ";
    write_text_area(t.tree, page, out);
    EXPECT_EQ(out, "prev \n Head\n" + kRule + "\n");

    out = "keep";
    write_text_area(t.tree, 99, out);
    write_text_children(t.tree, 99, out);
    EXPECT_EQ(out, "keep");
}

TEST(TextPageWriter, ChildrenOnly) {
    Trees t;
    const AreaId b = t.add(AreaKind::Block);
    t.text(b, "x");
    t.block(b, "y");
    std::string out;
    write_text_children(t.tree, b, out);
    EXPECT_EQ(out, "xy\n");

    // A header's children without the header's rule.
    Trees h;
    const AreaId header = h.add(AreaKind::RegionBefore);
    h.block(header, " T ");
    out.clear();
    write_text_children(h.tree, header, out);
    EXPECT_EQ(out, " T \n");
}

TEST(TextPageWriter, BrokenLinks) {
    {
        // A sibling link outside the arena ends the list.
        Trees t;
        const AreaId b = t.add(AreaKind::Block);
        const AreaId run = t.text(b, "a");
        t.tree.areas[run].next_sibling = 50;
        EXPECT_EQ(t.write(b), "a\n");
        t.tree.areas[b].first_child = 7;
        EXPECT_EQ(t.write(b), "\n");
    }
    {
        // Cycles through siblings or through children end; they must not run forever.
        Trees t;
        const AreaId b = t.add(AreaKind::Block);
        const AreaId run = t.text(b, "a");
        t.tree.areas[run].next_sibling = run;
        EXPECT_EQ(t.write(b), "a\n");  // no more visits than the tree has areas

        Trees self;
        const AreaId s = self.add(AreaKind::Block);
        self.tree.areas[s].first_child = s;
        EXPECT_EQ(self.write(s), "\n");
    }
}

TEST(TextPageWriter, DeepNestingNeedsNoCallStack) {
    constexpr int kDepth = 200000;
    Trees t;
    AreaId parent = t.add(AreaKind::Page);
    const AreaId page = parent;
    for (int i = 0; i < kDepth; ++i) parent = t.add(AreaKind::Block, parent);
    t.text(parent, "deep");
    EXPECT_EQ(t.write(page), "deep" + std::string(kDepth, '\n'));
}

}  // namespace
}  // namespace tolvar::render::text
