// UTF-8 as the engine reads it, ill-formed included (C++ callers can pass
// any bytes), and writes it.
#pragma once

#include <cstddef>
#include <string_view>

namespace native {

struct Utf8Char {
  char32_t code_point;
  std::size_t length;  // bytes consumed, at least 1
  bool well_formed = true;
};

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character that starts at byte `at` (< text.size()). An ill-formed
// sequence reads as U+FFFD, not well formed, and consumes its maximal subpart,
// as ICU does, so a walk never runs past the end and never stalls; strict
// callers refuse it instead.
constexpr Utf8Char decode_utf8(std::string_view text, std::size_t at) noexcept {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code_point = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {kReplacementCharacter, 1, false};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= text.size()) return {kReplacementCharacter, k, false};
    const unsigned next = byte(k);
    if (next < low || next > high) return {kReplacementCharacter, k, false};
    code_point = (code_point << 6) | (next & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {code_point, length};
}

// The UTF-8 form of one code point (at most U+10FFFF).
class Utf8Encoded {
 public:
  explicit constexpr Utf8Encoded(char32_t code_point) noexcept {
    const auto put = [this](unsigned byte) { bytes_[size_++] = static_cast<char>(byte); };
    if (code_point < 0x80) {
      put(code_point);
    } else if (code_point < 0x800) {
      put(0xC0 | (code_point >> 6));
      put(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
      put(0xE0 | (code_point >> 12));
      put(0x80 | ((code_point >> 6) & 0x3F));
      put(0x80 | (code_point & 0x3F));
    } else {
      put(0xF0 | (code_point >> 18));
      put(0x80 | ((code_point >> 12) & 0x3F));
      put(0x80 | ((code_point >> 6) & 0x3F));
      put(0x80 | (code_point & 0x3F));
    }
  }
  constexpr std::string_view view() const noexcept { return {bytes_, size_}; }

 private:
  char bytes_[4] = {};
  std::size_t size_ = 0;
};

// Byte length of the White_Space character encoded at byte `at`, else 0.
// Matching whole encodings is safe in ill-formed text: each of them begins
// with a byte that never continues a sequence.
constexpr std::size_t white_space_length(std::string_view text, std::size_t at) noexcept {
  const std::string_view rest = text.substr(at);
  if (rest.empty()) return 0;
  const auto byte = [&](std::size_t k) {
    return k < rest.size() ? static_cast<unsigned char>(rest[k]) : 0u;
  };
  const unsigned lead = byte(0);
  if (lead < 0x80) return (lead >= 0x09 && lead <= 0x0D) || lead == 0x20 ? 1 : 0;
  if (lead == 0xC2) return (byte(1) == 0x85 || byte(1) == 0xA0) ? 2 : 0;  // U+0085, U+00A0
  if (lead == 0xE1) return (byte(1) == 0x9A && byte(2) == 0x80) ? 3 : 0;  // U+1680
  if (lead == 0xE3) return (byte(1) == 0x80 && byte(2) == 0x80) ? 3 : 0;  // U+3000
  if (lead != 0xE2) return 0;
  const unsigned second = byte(1);
  const unsigned third = byte(2);
  if (second == 0x80) {
    // U+2000 to U+200A, U+2028, U+2029, U+202F
    return ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF)
               ? 3
               : 0;
  }
  return (second == 0x81 && third == 0x9F) ? 3 : 0;  // U+205F
}

// Byte length of the White_Space character that ends `text`, else 0. Every
// longer encoding ends in a byte from 0x80 up, so a byte below that is
// white space by itself or not at all.
constexpr std::size_t trailing_white_space_length(std::string_view text) noexcept {
  if (text.empty()) return 0;
  if (static_cast<unsigned char>(text.back()) < 0x80) return white_space_length(text, text.size() - 1);
  for (std::size_t length = 2; length <= 3 && length <= text.size(); ++length) {
    if (white_space_length(text, text.size() - length) == length) return length;
  }
  return 0;
}

// `text` without the White_Space characters at either end.
constexpr std::string_view trim_white_space(std::string_view text) noexcept {
  while (const std::size_t length = white_space_length(text, 0)) text.remove_prefix(length);
  while (const std::size_t length = trailing_white_space_length(text)) text.remove_suffix(length);
  return text;
}

}  // namespace native
