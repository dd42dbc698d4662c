// Punycode decoding (RFC 3492) without a limit on the length of its input,
// in memory of about three bytes per decoded code point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace native {

// The code points of a decoded label, three bytes each: a label of n
// digits decodes to fewer than n of them, so this is the largest part of
// what a long label costs.
class DecodedLabel {
 public:
  std::size_t size() const noexcept { return size_; }
  char32_t operator[](std::size_t at) const noexcept {
    const unsigned char* p = bytes_.get() + at * 3;
    return static_cast<char32_t>(p[0]) | static_cast<char32_t>(p[1]) << 8 | static_cast<char32_t>(p[2]) << 16;
  }
  // Whether any code point was inserted, so not every one is ASCII.
  bool has_non_ascii() const noexcept { return size_ > basic_; }

 private:
  friend bool decode_punycode(std::string_view, DecodedLabel&, bool (*)(char32_t));
  void allocate(std::size_t size, std::size_t basic);
  void set(std::size_t at, char32_t c) noexcept {
    unsigned char* p = bytes_.get() + at * 3;
    p[0] = static_cast<unsigned char>(c);
    p[1] = static_cast<unsigned char>(c >> 8);
    p[2] = static_cast<unsigned char>(c >> 16);
  }

  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t basic_ = 0;
};

// The code points that `digits` (what follows "xn--"; A-Z read as the
// mapping leaves them, lower case) stands for, or false when it is not well
// formed or inserts a code point for which `may_hold` is false (asked once
// per run of equal ones), before any memory is taken for the text.
// Arithmetic is bounded at 2^31 - 1, as in ICU. Time grows as n log n in
// the length of the text.
bool decode_punycode(std::string_view digits, DecodedLabel& out, bool (*may_hold)(char32_t));

}  // namespace native
