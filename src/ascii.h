// Case folding of ASCII letters only: every other byte stays as it is.
#pragma once

#include <algorithm>
#include <string_view>

namespace native {

constexpr char ascii_lower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Writes `text` to `out` (room for text.size() bytes) with A-Z turned into a-z.
inline void copy_ascii_lower(std::string_view text, char* out) noexcept {
  std::transform(text.begin(), text.end(), out, ascii_lower);
}

}  // namespace native
