// Text for XML output. Whatever goes in, what comes out is well-formed character data that can
// stand in an element or a quoted attribute value.
#pragma once

#include <string>
#include <string_view>

namespace tolvar::base {

// Replaces "&", "<", ">", the double quote and the apostrophe by "&amp;", "&lt;", "&gt;",
// "&quot;" and "&apos;". A character that XML 1.0 does not allow (U+0000-0008, 000B, 000C,
// 000E-001F, FFFE, FFFF) and each invalid UTF-8 sequence are written as U+FFFD.
void append_xml_escaped(std::string& out, std::string_view text);
std::string escape_xml(std::string_view text);

}  // namespace tolvar::base
