#include "escape.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "utf8.h"

namespace native::python {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

#include "escape_table.inc"

// The ranges must be sorted by first and must not overlap. upper_bound finds the first range that
// starts after code_point, and the range before it holds code_point only if it ends at or past it.
// With {5,9}, 7 is found; 3 stops at begin.
bool in_ranges(std::span<const CodePointRange> ranges, char32_t code_point) noexcept {
  auto after = std::upper_bound(ranges.begin(), ranges.end(), code_point,
                                [](char32_t cp, const CodePointRange& r) { return cp < r.first; });
  return after != ranges.begin() && code_point <= std::prev(after)->last;
}

// ASCII that is written as it stands.
bool is_plain_ascii(unsigned char byte) noexcept {
  return byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\';
}

void append_hex_escape(std::string& out, char32_t code_point) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char digits[8];
  std::size_t count = 0;
  do {
    digits[count++] = kDigits[code_point & 0xF];
    code_point >>= 4;
  } while (code_point != 0);
  out += "\\u{";
  while (count > 0) out += digits[--count];
  out += '}';
}

}  // namespace

bool is_printable(char32_t code_point) noexcept {
  if (code_point < 0x80) return code_point >= 0x20 && code_point <= 0x7E;
  return !in_ranges(kNotPrintable, code_point);
}

bool is_grapheme_extend(char32_t code_point) noexcept {
  return in_ranges(kGraphemeExtend, code_point);
}

bool append_quoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t run_start = i;
    while (i < text.size() && is_plain_ascii(static_cast<unsigned char>(text[i]))) ++i;
    out.append(text, run_start, i - run_start);
    if (i == text.size()) break;

    const Utf8Char decoded = decode_utf8(text, i);
    // On malformed UTF-8 the result is false, with the opening quote and the text before it
    // already in out.
    if (!decoded.well_formed) return false;
    i += decoded.length;
    switch (const char32_t cp = decoded.code_point) {
      case U'\0': out += "\\0"; break;
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      default:
        // A Grapheme_Extend character is escaped even when it is printable, because it would join
        // the character before it.
        if (is_grapheme_extend(cp) || !is_printable(cp)) {
          append_hex_escape(out, cp);
        } else {
          // i has already moved past the character, so i - length is where its bytes start.
          out.append(text, i - decoded.length, decoded.length);
        }
    }
  }
  out += '"';
  return true;
}

}  // namespace native::python
