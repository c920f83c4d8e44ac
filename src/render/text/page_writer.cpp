#include "render/text/page_writer.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/unicode.hpp"

namespace tolvar::render::text {
namespace {

using layout::Area;
using layout::AreaId;
using layout::AreaKind;
using layout::AreaTree;

constexpr std::string_view kRule = "----------------------------------------";  // 40
static_assert(kRule.size() == 40);

enum class Close : uint8_t { Nothing, LineFeed, Header, Footer };

// An area whose children are being written. `mark` is where a header's or footer's own text
// starts in the buffer.
struct Frame {
    std::optional<AreaId> next;
    std::size_t mark;
    Close close;
};

// Walks with an explicit stack, so a deep area tree cannot exhaust the call stack.
class Writer {
public:
    Writer(const AreaTree& tree, std::string& out)
        : tree_(tree), out_(out), budget_(tree.areas.size()) {}

    void write_area(AreaId id) {
        open(id);
        drain();
    }

    void write_children(AreaId id) {
        if (id >= tree_.areas.size()) return;
        stack_.push_back({tree_.areas[id].first_child, out_.size(), Close::Nothing});
        drain();
    }

private:
    // Writes what comes before the area's children and, when it has children to write,
    // pushes its frame.
    void open(AreaId id) {
        if (id >= tree_.areas.size()) return;
        // Each area of a tree is reached at most once; more visits than areas means the links
        // form a cycle, which must not make the writer run forever.
        if (budget_ == 0) return;
        --budget_;
        const Area& area = tree_.areas[id];
        Close close = Close::Nothing;
        switch (area.kind) {
            case AreaKind::Text:
                if (const std::string* s = area.content.as_text()) out_ += *s;
                return;
            case AreaKind::Image:
                if (area.content.as_image()) {
                    out_ += "[IMAGE]";
                    return;
                }
                break;
            case AreaKind::FootnoteSeparator:
                out_ += "\n---\n";
                return;
            case AreaKind::Footnote:
                out_ += "\n[Footnote] ";
                close = Close::LineFeed;
                break;
            case AreaKind::Block:
                close = Close::LineFeed;
                break;
            case AreaKind::RegionBefore:
                close = Close::Header;
                break;
            case AreaKind::RegionAfter:
                close = Close::Footer;
                break;
            default:  // pages, body and side regions, floats, leaders: just the children
                break;
        }
        stack_.push_back({area.first_child, out_.size(), close});
    }

    void drain() {
        while (!stack_.empty()) {
            Frame& top = stack_.back();
            if (top.next && budget_ > 0) {
                const AreaId child = *top.next;
                // A link outside the arena ends the list; the id itself writes nothing.
                top.next = child < tree_.areas.size() ? tree_.areas[child].next_sibling
                                                      : std::nullopt;
                open(child);  // may reallocate the stack: `top` is not used after this
                continue;
            }
            const Frame done = top;
            stack_.pop_back();
            finish(done);
        }
    }

    void finish(const Frame& f) {
        switch (f.close) {
            case Close::Nothing:
                return;
            case Close::LineFeed:
                out_ += '\n';
                return;
            case Close::Header:
            case Close::Footer:
                break;
        }
        // Trimmed by code points: a byte-wise trim would cut the A0 off "à" or U+00A0.
        const std::string text(base::trim_ws(std::string_view(out_).substr(f.mark)));
        out_.resize(f.mark);
        if (text.empty()) return;
        if (f.close == Close::Header) {
            out_ += text;
            out_ += '\n';
            out_ += kRule;
            out_ += '\n';
        } else {
            out_ += kRule;
            out_ += '\n';
            out_ += text;
            out_ += '\n';
        }
    }

    const AreaTree& tree_;
    std::string& out_;
    std::size_t budget_;
    std::vector<Frame> stack_;
};

}  // namespace

void write_text_area(const layout::AreaTree& tree, layout::AreaId area, std::string& out) {
    Writer(tree, out).write_area(area);
}

void write_text_children(const layout::AreaTree& tree, layout::AreaId area, std::string& out) {
    Writer(tree, out).write_children(area);
}

}  // namespace tolvar::render::text
