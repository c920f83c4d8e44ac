// Byte searches for the short runs of markup: attribute values, names, text between tags.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tolvar::model {

// The first `c` in [from, end), or null. Most runs searched in markup are a few bytes long,
// where a call to memchr costs more than the search itself: the first bytes are looked at
// directly and only longer runs go to memchr.
inline const char* find_byte(const char* from, const char* end, char c) {
  const char* const direct = end - from > 16 ? from + 16 : end;
  for (; from < direct; ++from)
    if (*from == c) return from;
  if (from == end) return nullptr;
  return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
}

inline bool contains_byte(std::string_view s, char c) {
  return find_byte(s.data(), s.data() + s.size(), c) != nullptr;
}

}  // namespace tolvar::model
