/*
 * Appends standard Base64 to a caller's string, leaving what it already holds in place. Both input
 * forms, a byte span or a string view, go to one encoder. It grows the string once to
 * base64_encoded_size and writes into it through a pointer. The returning forms start from an
 * empty string and append to it.
 */
#include "base/base64.hpp"

namespace tolvar::base {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void encode(std::string& out, const unsigned char* p, size_t n) {
  const size_t start = out.size();
  // The size already counts the padding, so each group of three bytes, and any partial last group,
  // writes exactly four characters.
  out.resize(start + base64_encoded_size(n));
  char* d = out.data() + start;
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
    *d++ = kAlphabet[v >> 18];
    *d++ = kAlphabet[(v >> 12) & 63];
    *d++ = kAlphabet[(v >> 6) & 63];
    *d++ = kAlphabet[v & 63];
  }
  // One or two bytes are left over. They are zero-filled to 24 bits, and "=" stands in for the
  // sextets with no input. For example, the single byte 0x4D gives v = 0x4D0000, indices 19 and
  // 16, and so "TQ==".
  if (const size_t rest = n - i; rest != 0) {
    uint32_t v = uint32_t(p[i]) << 16;
    if (rest == 2) v |= uint32_t(p[i + 1]) << 8;
    *d++ = kAlphabet[v >> 18];
    *d++ = kAlphabet[(v >> 12) & 63];
    *d++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *d++ = '=';
  }
}

}  // namespace

void append_base64(std::string& out, std::span<const uint8_t> bytes) {
  encode(out, bytes.data(), bytes.size());
}
void append_base64(std::string& out, std::string_view bytes) {
  encode(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
std::string base64_encode(std::span<const uint8_t> bytes) {
  std::string s;
  append_base64(s, bytes);
  return s;
}
std::string base64_encode(std::string_view bytes) {
  std::string s;
  append_base64(s, bytes);
  return s;
}

}  // namespace tolvar::base
