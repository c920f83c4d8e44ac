// The raw `name` table reader over arbitrary table bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "render/pdf/name_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string name = tolvar::render::pdf::postscript_name(bytes);
    if (name.size() > bytes.size() * 2 && name != tolvar::render::pdf::kFallbackFontName)
        __builtin_trap();  // UTF-8 of UTF-16 text is at most 1.5 times as long
    (void)tolvar::render::pdf::utf16be_to_utf8(bytes);
    return 0;
}
