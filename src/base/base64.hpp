// Standard Base64 (RFC 4648 section 4: "+" and "/", "=" padding, no line breaks), for data URIs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tolvar::base {

// Length of the encoded form of n bytes.
constexpr size_t base64_encoded_size(size_t n) { return (n + 2) / 3 * 4; }

void append_base64(std::string& out, std::span<const uint8_t> bytes);
void append_base64(std::string& out, std::string_view bytes);
std::string base64_encode(std::span<const uint8_t> bytes);
std::string base64_encode(std::string_view bytes);

}  // namespace tolvar::base
