#include "floor_kernel.h"

#include <array>
#include <cstdint>

#include "public_suffix.h"

namespace native::bench {
namespace {

constexpr std::size_t kMaxLabel = 63;

// Each byte as it appears lower-cased in a valid name, or 0: a-z, 0-9, "-"
// and "." only, with A-Z folded.
constexpr std::array<char, 256> kLowered = [] {
  std::array<char, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<char>(c - 'A' + 'a');
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<char>(c);
  table['-'] = '-';
  table['.'] = '.';
  return table;
}();

constexpr bool is_space(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

FloorAnswer floor_check(std::string_view name, char* lowered) noexcept {
  std::size_t begin = 0;
  std::size_t end = name.size();
  while (begin < end && is_space(name[begin])) ++begin;
  while (end > begin && (is_space(name[end - 1]) || name[end - 1] == '.')) --end;
  const std::size_t length = end - begin;
  if (length == 0 || length > kFloorNameCapacity) return {false, 0, 0};

  // One pass: fold, classify and end each label at its dot.
  const char* in = name.data() + begin;
  std::uint32_t invalid = 0;
  std::size_t label_start = 0;
  std::size_t dots = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = kLowered[static_cast<unsigned char>(in[i])];
    lowered[i] = c;
    invalid |= c == 0;
    if (c == '.') {
      const std::size_t label = i - label_start;
      invalid |= label == 0 || label > kMaxLabel || lowered[label_start] == '-' || lowered[i - 1] == '-';
      label_start = i + 1;
      ++dots;
    }
  }
  const std::size_t last = length - label_start;
  invalid |= last > kMaxLabel || lowered[label_start] == '-' || lowered[length - 1] == '-';
  if (invalid != 0) return {false, 0, dots};
  return {true, public_suffix_length({lowered, length}), dots};
}

}  // namespace native::bench
