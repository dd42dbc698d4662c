// What the run-by-run conversion tells of a text from its bytes alone, each
// resting on a fact of the UTS #46 mapping that holds for every code point.
#pragma once

#include <cstddef>
#include <string_view>

namespace native {

// Bytes of the full stop that starts at byte `at` (< name.size()), or 0:
// U+002E and the three characters that the mapping turns into it, U+3002,
// U+FF0E and U+FF61. No other code point has a mapping that holds a full
// stop.
constexpr std::size_t full_stop_length(std::string_view name, std::size_t at) noexcept {
  if (name[at] == '.') return 1;
  if (name.size() - at < 3) return 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(name[at + k]); };
  if (byte(0) == 0xE3 && byte(1) == 0x80 && byte(2) == 0x82) return 3;
  if (byte(0) == 0xEF && ((byte(1) == 0xBC && byte(2) == 0x8E) || (byte(1) == 0xBD && byte(2) == 0xA1))) {
    return 3;
  }
  return 0;
}

// Whether a text may hold a right-to-left character after mapping. Below
// U+0590 no code point maps to one of class R, AL or AN, and none but "-"
// maps to a text holding "-", without which no label is an "xn--" label
// that could decode to one.
constexpr bool may_be_right_to_left(std::string_view text) noexcept {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '-' || byte > 0xD6) return true;
    if (byte == 0xD6 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x90) return true;
  }
  return false;
}

}  // namespace native
