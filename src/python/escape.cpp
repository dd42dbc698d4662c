#include "escape.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

namespace native::python {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

#include "escape_table.inc"

bool in_ranges(std::span<const CodePointRange> ranges, char32_t code_point) noexcept {
  auto after = std::upper_bound(ranges.begin(), ranges.end(), code_point,
                                [](char32_t cp, const CodePointRange& r) { return cp < r.first; });
  return after != ranges.begin() && code_point <= std::prev(after)->last;
}

// ASCII that is written as it stands.
bool is_plain_ascii(unsigned char byte) noexcept {
  return byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\';
}

struct Decoded {
  char32_t code_point;
  std::size_t length;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<Decoded> decode_utf8(std::string_view text) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  char32_t code_point;
  char32_t minimum;
  if (lead < 0x80) return Decoded{lead, 1};
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{code_point, length};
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

    const std::optional<Decoded> decoded = decode_utf8(text.substr(i));
    if (!decoded) return false;
    i += decoded->length;
    switch (const char32_t cp = decoded->code_point) {
      case U'\0': out += "\\0"; break;
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      default:
        if (is_grapheme_extend(cp) || !is_printable(cp)) {
          append_hex_escape(out, cp);
        } else {
          out.append(text, i - decoded->length, decoded->length);
        }
    }
  }
  out += '"';
  return true;
}

}  // namespace native::python
