// Font loading over arbitrary file bytes; a font that loads is then planned and written as an
// embedded font with characters taken from the input, as the file writer would.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "render/pdf/cid_font.hpp"
#include "render/pdf/truetype.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvar::render::pdf;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto font = load_truetype_font(bytes);
    if (!font) return 0;

    PdfDocument doc;
    doc.fonts.push_back(std::move(*font));
    std::set<char32_t> used;
    for (std::size_t i = 0; i + 1 < size && used.size() < 64; i += 2)
        used.insert(static_cast<char32_t>(data[i] << 8 | data[i + 1]));
    doc.used_chars.push_back(std::move(used));
    auto plans = make_font_plans(doc, 4);
    if (!plans) return 0;
    ObjectWriter w(4 + kObjectsPerFont);
    for (const EmbeddedFontPlan& plan : *plans)
        for (std::size_t which = 0; which < kObjectsPerFont; ++which)
            write_embedded_font_object(w, plan, which);
    return 0;
}
