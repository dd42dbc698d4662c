#include "checker.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "word.h"

namespace native {
namespace {

constexpr std::size_t kMaxLabelLength = 63;

// The first rule the label of `length` bytes at `label` breaks; `bad_byte`
// tells whether it holds a byte outside a-z, 0-9 and "-".
SyntaxFault label_fault(const char* label, std::size_t length, bool bad_byte) noexcept {
  if (length == 0) return SyntaxFault::empty_label;
  if (length > kMaxLabelLength) return SyntaxFault::label_too_long;
  if (label[0] == '-' || label[length - 1] == '-') return SyntaxFault::hyphen_at_label_end;
  if (bad_byte) return SyntaxFault::invalid_characters;
  return SyntaxFault::none;
}

// What a byte is to the scan: bits of its class.
enum ByteClass : std::uint8_t {
  kBad = 1,      // neither a-z, 0-9, "-" nor "."
  kCapital = 2,  // A-Z
};

// How a scan reads a name: in ASCII form, where A-Z and every byte from 0x80
// up are invalid characters, or as typed, where A-Z stand for a-z and the
// scan gives up at the first byte from 0x80 up.
enum class Reading { ascii_form, typed };

template <Reading reading>
constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const bool capital = c >= 'A' && c <= 'Z';
    const bool label_byte = c == '-' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            (capital && reading == Reading::typed);
    classes[c] = static_cast<std::uint8_t>((label_byte || c == '.' ? 0 : kBad) | (capital ? kCapital : 0));
  }
  return classes;
}();

// Whether the label that starts at byte `at` begins with "xn--" in either case.
constexpr bool starts_xn(std::string_view name, std::size_t at) noexcept {
  return name.size() - at >= 4 && (name[at] | 0x20) == 'x' && (name[at + 1] | 0x20) == 'n' && name[at + 2] == '-' &&
         name[at + 3] == '-';
}

// Eight bytes as one number, byte k of the name in bits 8k to 8k + 7 whatever
// the byte order of the machine; a finding about a byte is its high bit.
using Word = std::uint64_t;
constexpr std::size_t kWordBytes = sizeof(Word);
constexpr Word kHighBits = 0x8080808080808080u;

constexpr Word every_byte(std::uint8_t value) noexcept { return 0x0101010101010101u * value; }

// The bytes of `word` (all below 0x80) from `low` to `high`. No sum carries
// into the next byte.
constexpr Word bytes_in(Word word, std::uint8_t low, std::uint8_t high) noexcept {
  return (word + every_byte(0x80 - low)) & ~(word + every_byte(0x7F - high)) & kHighBits;
}

constexpr Word bytes_equal(Word word, std::uint8_t value) noexcept { return bytes_in(word, value, value); }

constexpr std::size_t byte_of(Word finding) noexcept {
  return static_cast<std::size_t>(std::countr_zero(finding)) / 8;
}

// The rules in their order: the whole name's length, then each label as its
// end is reached, left to right. A typed name is read on once a rule is
// broken, for what the conversion needs. Words of plain label bytes and dots
// are read whole, the last few bytes as the name's last word; past a word
// that holds any other byte, one byte at a time: a dot is told by the byte
// itself, every other byte adds its class to its label's.
template <Reading reading>
AsciiSyntax scan(std::string_view name, bool& ascii, bool& has_capitals, bool& has_xn) noexcept {
  constexpr bool typed = reading == Reading::typed;
  SyntaxFault fault = SyntaxFault::none;
  if (name.empty()) {
    fault = SyntaxFault::empty_domain;
  } else if (name.size() > kMaxDomainLength) {
    fault = SyntaxFault::domain_too_long;
  }
  if (!typed && fault != SyntaxFault::none) return {fault};
  bool has_xn_label = typed && starts_xn(name, 0);
  std::uint8_t name_classes = 0;
  std::uint8_t label_classes = 0;
  std::size_t label_start = 0;
  std::size_t first_dot = std::string_view::npos;
  std::size_t at = 0;
  // Takes the word of the bytes from `at` when they are all label bytes and
  // dots: a label that ends in them is judged by its length and its ends
  // alone.
  const auto take_word = [&](Word word) {
    if (word & kHighBits) return false;
    const Word letters = bytes_in(typed ? word | every_byte(0x20) : word, 'a', 'z');
    const Word dots = bytes_equal(word, '.');
    if ((letters | dots | bytes_in(word, '0', '9') | bytes_equal(word, '-')) != kHighBits) return false;
    if (typed && (letters & ~(word << 2)) != 0) name_classes |= kCapital;  // bit 5 clear: a capital
    for (Word ends = dots; ends != 0; ends &= ends - 1) {
      const std::size_t dot = at + byte_of(ends);
      if (first_dot == std::string_view::npos) first_dot = dot;
      if (fault == SyntaxFault::none) fault = label_fault(name.data() + label_start, dot - label_start, false);
      if (typed) has_xn_label = has_xn_label || starts_xn(name, dot + 1);
      label_start = dot + 1;
    }
    return true;
  };
  const auto reading_on = [&] { return typed || fault == SyntaxFault::none; };
  for (; name.size() - at >= kWordBytes && reading_on(); at += kWordBytes) {
    const Word word = load_little_endian(name.data() + at);
    if (typed && (word & kHighBits)) {
      ascii = false;
      return {};
    }
    if (!take_word(word)) break;
  }
  // The last word of the name, its bytes already taken shifted out and
  // letters in their place.
  const std::size_t rest = name.size() - at;
  if (rest > 0 && rest < kWordBytes && name.size() >= kWordBytes && reading_on()) {
    const Word last =
        load_little_endian(name.data() + name.size() - kWordBytes) >> (8 * (kWordBytes - rest));
    if (typed && (last & kHighBits)) {
      ascii = false;
      return {};
    }
    if (take_word(last | (every_byte('a') << (8 * rest)))) at = name.size();
  }
  if (!reading_on()) at = name.size();
  for (; at < name.size(); ++at) {
    const auto byte = static_cast<std::uint8_t>(name[at]);
    if (typed && byte >= 0x80) {
      ascii = false;
      return {};
    }
    if (byte != '.') {
      label_classes |= kClasses<reading>[byte];
      continue;
    }
    if (first_dot == std::string_view::npos) first_dot = at;
    if (fault == SyntaxFault::none) {
      fault = label_fault(name.data() + label_start, at - label_start, label_classes & kBad);
      if (!reading_on()) break;
    }
    if (typed) has_xn_label = has_xn_label || starts_xn(name, at + 1);
    name_classes |= label_classes;
    label_classes = 0;
    label_start = at + 1;
  }
  if (fault == SyntaxFault::none) {
    fault = label_fault(name.data() + label_start, name.size() - label_start, label_classes & kBad);
  }
  has_capitals = ((name_classes | label_classes) & kCapital) != 0;
  has_xn = has_xn_label;
  if (fault != SyntaxFault::none) return {fault};
  return {fault, static_cast<std::uint8_t>(std::min(first_dot, name.size()))};
}

}  // namespace

std::optional<std::string> validate_ascii_domain(std::string_view name) {
  if (const auto message = fault_message(ascii_syntax(name).fault)) return std::string(*message);
  return std::nullopt;
}

AsciiSyntax ascii_syntax(std::string_view name) noexcept {
  bool ascii = true;
  bool has_capitals = false;
  bool has_xn_label = false;
  return scan<Reading::ascii_form>(name, ascii, has_capitals, has_xn_label);
}

TypedNameScan scan_typed_name(std::string_view name) noexcept {
  bool ascii = true;
  bool has_capitals = false;
  bool has_xn_label = false;
  const AsciiSyntax syntax = scan<Reading::typed>(name, ascii, has_capitals, has_xn_label);
  return ascii ? TypedNameScan(syntax, has_capitals, has_xn_label) : TypedNameScan::not_ascii();
}

}  // namespace native
