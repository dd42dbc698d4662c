// DNS syntax rules for a name in lower-case ASCII form, and the one read of
// a typed ASCII name that judges them while it finds what the conversion
// needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace native {

inline constexpr std::size_t kMaxDomainLength = 253;
inline constexpr std::string_view kDomainTooLong = "DNS syntax: domain exceeds 253 characters";

// The first rule a name breaks, as a code: the verdicts below stay small
// enough to come back from a call in registers.
enum class SyntaxFault : std::uint8_t {
  none,
  empty_domain,
  domain_too_long,
  empty_label,
  label_too_long,
  hyphen_at_label_end,
  invalid_characters,
};

// The message of `fault`; nothing for none.
constexpr std::optional<std::string_view> fault_message(SyntaxFault fault) noexcept {
  constexpr std::string_view kMessages[] = {
      "",
      "DNS syntax: empty domain",
      kDomainTooLong,
      "DNS syntax: empty label",
      "DNS syntax: label exceeds 63 characters",
      "DNS syntax: label cannot start or end with a hyphen",
      "DNS syntax: label contains invalid characters",
  };
  if (fault == SyntaxFault::none) return std::nullopt;
  return kMessages[static_cast<std::size_t>(fault)];
}

// The verdict on a name in ASCII form and where its first label ends.
struct AsciiSyntax {
  SyntaxFault fault = SyntaxFault::none;
  // Bytes before the first dot, or of the whole name when it has none; told
  // when there is no fault, so the name is short enough for this.
  std::uint8_t first_label_length = 0;
};
static_assert(kMaxDomainLength <= UINT8_MAX);

// Nothing when the name obeys the rules, else the message of the first rule
// it breaks.
std::optional<std::string> validate_ascii_domain(std::string_view name);

// The verdict of validate_ascii_domain as a code, with the first label's end.
AsciiSyntax ascii_syntax(std::string_view name) noexcept;

// What one read of a typed name tells. It gives up at the first byte from
// 0x80 up; then only ascii() is told. Packed in one number, so that it comes
// back from the call in a register: a struct of bytes is put together in
// memory and read back in one load, which stalls.
class TypedNameScan {
 public:
  constexpr TypedNameScan(AsciiSyntax syntax, bool has_capitals, bool has_xn_label) noexcept
      : bits_(static_cast<std::uint32_t>(syntax.fault) | (std::uint32_t{syntax.first_label_length} << 8) |
              kAscii | (has_capitals ? kCapitals : 0) | (has_xn_label ? kXnLabel : 0)) {}
  static constexpr TypedNameScan not_ascii() noexcept { return TypedNameScan(); }

  // Of the name with A-Z turned into a-z.
  constexpr AsciiSyntax syntax() const noexcept {
    return {static_cast<SyntaxFault>(bits_ & 0xFF), static_cast<std::uint8_t>(bits_ >> 8)};
  }
  constexpr bool ascii() const noexcept { return (bits_ & kAscii) != 0; }
  constexpr bool has_capitals() const noexcept { return (bits_ & kCapitals) != 0; }  // A-Z
  // A label that begins with "xn--" in either case.
  constexpr bool has_xn_label() const noexcept { return (bits_ & kXnLabel) != 0; }

 private:
  static constexpr std::uint32_t kAscii = 1u << 16;
  static constexpr std::uint32_t kCapitals = 1u << 17;
  static constexpr std::uint32_t kXnLabel = 1u << 18;

  constexpr TypedNameScan() noexcept = default;

  std::uint32_t bits_ = 0;
};

TypedNameScan scan_typed_name(std::string_view name) noexcept;

}  // namespace native
