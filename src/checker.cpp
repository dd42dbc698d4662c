#include "checker.h"

#include <array>
#include <cstdint>

namespace native {
namespace {

constexpr std::size_t kMaxLabelLength = 63;

// The message of the first rule the label of `length` bytes at `label`
// breaks, or nullptr; `bad_byte` tells whether it holds a byte outside a-z,
// 0-9 and "-".
const char* label_fault(const char* label, std::size_t length, bool bad_byte) noexcept {
  if (length == 0) return "DNS syntax: empty label";
  if (length > kMaxLabelLength) return "DNS syntax: label exceeds 63 characters";
  if (label[0] == '-' || label[length - 1] == '-') {
    return "DNS syntax: label cannot start or end with a hyphen";
  }
  if (bad_byte) return "DNS syntax: label contains invalid characters";
  return nullptr;
}

// What a byte is to the scan: bits of its class.
enum ByteClass : std::uint8_t {
  kBad = 1,      // neither a-z, 0-9, "-" nor "."
  kCapital = 2,  // A-Z
  kHigh = 4,     // from 0x80 up
};

// How a scan reads a name: in ASCII form, where A-Z and every byte from 0x80
// up are invalid characters, or as typed, where A-Z stand for a-z and the
// scan gives up at the end of a label that holds a byte from 0x80 up.
enum class Reading { ascii_form, typed };

template <Reading reading>
constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const bool capital = c >= 'A' && c <= 'Z';
    const bool label_byte = c == '-' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            (capital && reading == Reading::typed);
    classes[c] = static_cast<std::uint8_t>((label_byte || c == '.' ? 0 : kBad) | (capital ? kCapital : 0) |
                                           (c >= 0x80 ? kHigh : 0));
  }
  return classes;
}();

// Whether the label that starts at byte `at` begins with "xn--" in either case.
constexpr bool starts_xn(std::string_view name, std::size_t at) noexcept {
  return name.size() - at >= 4 && (name[at] | 0x20) == 'x' && (name[at + 1] | 0x20) == 'n' && name[at + 2] == '-' &&
         name[at + 3] == '-';
}

// The rules in their order: the whole name's length, then each label as its
// end is reached, left to right. A typed name is read on once a rule is
// broken, for what the conversion needs. One byte at a time: a dot is told
// by the byte itself, every other byte adds its class to its label's.
template <Reading reading>
TypedNameScan scan(std::string_view name) noexcept {
  constexpr bool typed = reading == Reading::typed;
  TypedNameScan result;
  const char* fault = nullptr;
  if (name.empty()) {
    fault = "DNS syntax: empty domain";
  } else if (name.size() > kMaxDomainLength) {
    fault = kDomainTooLong.data();
  }
  if (!typed && fault != nullptr) {
    result.syntax.fault = fault;
    return result;
  }
  bool has_xn_label = typed && starts_xn(name, 0);
  std::uint8_t name_classes = 0;
  std::uint8_t label_classes = 0;
  std::size_t label_start = 0;
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (name[at] != '.') {
      label_classes |= kClasses<reading>[static_cast<std::uint8_t>(name[at])];
      continue;
    }
    if (typed && (label_classes & kHigh)) {
      result.ascii = false;
      return result;
    }
    if (result.syntax.first_dot == std::string_view::npos) result.syntax.first_dot = at;
    if (fault == nullptr) {
      fault = label_fault(name.data() + label_start, at - label_start, label_classes & kBad);
      if (!typed && fault != nullptr) break;
    }
    if (typed) has_xn_label = has_xn_label || starts_xn(name, at + 1);
    name_classes |= label_classes;
    label_classes = 0;
    label_start = at + 1;
  }
  if (typed && (label_classes & kHigh)) {
    result.ascii = false;
    return result;
  }
  if (fault == nullptr) {
    fault = label_fault(name.data() + label_start, name.size() - label_start, label_classes & kBad);
  }
  if (fault != nullptr) result.syntax.fault = fault;
  result.has_capitals = ((name_classes | label_classes) & kCapital) != 0;
  result.has_xn_label = has_xn_label;
  return result;
}

}  // namespace

std::optional<std::string> validate_ascii_domain(std::string_view name) {
  if (const auto fault = ascii_syntax(name).fault) return std::string(*fault);
  return std::nullopt;
}

AsciiSyntax ascii_syntax(std::string_view name) noexcept { return scan<Reading::ascii_form>(name).syntax; }

TypedNameScan scan_typed_name(std::string_view name) noexcept { return scan<Reading::typed>(name); }

}  // namespace native
