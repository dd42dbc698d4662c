#include "floor_kernel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "checker.h"
#include "public_suffix.h"

namespace native::bench {
namespace {

// Eight bytes at a time in portable C++ (the target includes 32-bit ARM):
// every byte-wise test below leaves the high bit of each byte that passes.
using Word = std::uint64_t;
constexpr std::size_t kWordBytes = sizeof(Word);
constexpr Word kOnes = 0x0101010101010101;
constexpr Word kHigh = kOnes * 0x80;
constexpr std::size_t kMaxLabel = 63;

constexpr Word repeated(char c) noexcept { return kOnes * static_cast<unsigned char>(c); }

// Bytes, taken below 0x80, that are at least `c`; no borrow crosses a byte.
constexpr Word at_least(Word w, char c) noexcept { return ((w | kHigh) - repeated(c)) & kHigh; }

constexpr Word in_range(Word w, char low, char high) noexcept {
  return at_least(w, low) & ~at_least(w, static_cast<char>(high + 1));
}

// Bytes equal to `c`, exactly (no false hits from a neighbour).
constexpr Word equal(Word w, char c) noexcept {
  const Word t = w ^ repeated(c);
  return ~(((t & ~kHigh) + ~kHigh) | t) & kHigh;
}

// The high bits of the bytes past the first `count` of a word read from memory.
constexpr Word past(std::size_t count) noexcept {
  if (count >= kWordBytes) return 0;
  if constexpr (std::endian::native == std::endian::little) {
    return kHigh & (~Word{0} << (8 * count));
  } else {
    return kHigh & (~Word{0} >> (8 * count));
  }
}

// Index in memory order of the first byte marked in `mask` (not zero).
constexpr std::size_t first_marked(Word mask) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(mask)) / 8;
  }
}

// `mask` without the byte first_marked() finds.
constexpr Word without_first(Word mask) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    return mask & (mask - 1);
  } else {
    return mask & ~(Word{1} << (63 - std::countl_zero(mask)));
  }
}

constexpr bool is_space(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool label_fault(const char* lowered, std::size_t start, std::size_t end) noexcept {
  const std::size_t length = end - start;
  return length == 0 || length > kMaxLabel || lowered[start] == '-' || lowered[end - 1] == '-';
}

}  // namespace

FloorAnswer floor_check(std::string_view name, char* lowered) noexcept {
  std::size_t begin = 0;
  std::size_t end = name.size();
  while (begin < end && is_space(name[begin])) ++begin;
  while (end > begin && (is_space(name[end - 1]) || name[end - 1] == '.')) --end;
  const std::size_t length = end - begin;
  if (length == 0 || length > kMaxDomainLength) return {false, 0, 0};

  const char* in = name.data() + begin;
  Word faults = 0;
  std::size_t label_start = 0;
  std::size_t dots = 0;
  for (std::size_t at = 0; at < length; at += kWordBytes) {
    const std::size_t count = std::min(kWordBytes, length - at);
    Word w = 0;
    std::memcpy(&w, in + at, count);
    const Word padding = past(count);
    const Word folded = w | (in_range(w, 'A', 'Z') >> 2);  // 0x80 >> 2 is the case bit
    Word dot = equal(folded, '.');
    // "-", "." and the digits are neighbours but for "/".
    const Word allowed =
        in_range(folded, 'a', 'z') | (in_range(folded, '-', '9') & ~equal(folded, '/')) | padding;
    faults |= (w | ~allowed) & kHigh;  // non-ASCII bytes have the high bit themselves
    std::memcpy(lowered + at, &folded, kWordBytes);
    for (; dot != 0; dot = without_first(dot)) {
      const std::size_t at_dot = at + first_marked(dot);
      faults |= label_fault(lowered, label_start, at_dot);
      label_start = at_dot + 1;
      ++dots;
    }
  }
  faults |= label_fault(lowered, label_start, length);
  if (faults != 0) return {false, 0, dots};
  return {true, public_suffix_length({lowered, length}), dots};
}

}  // namespace native::bench
