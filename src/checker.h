// DNS syntax rules for a name in lower-case ASCII form, and the one read of
// a typed ASCII name that judges them while it finds what the conversion
// needs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace native {

inline constexpr std::size_t kMaxDomainLength = 253;
inline constexpr std::string_view kDomainTooLong = "DNS syntax: domain exceeds 253 characters";

// The verdict on a name in ASCII form and where its first label ends.
struct AsciiSyntax {
  std::optional<std::string_view> fault;  // the message of the first rule broken
  std::size_t first_dot = std::string_view::npos;  // told when there is no fault
};

// Nothing when the name obeys the rules, else the message of the first rule
// it breaks.
std::optional<std::string> validate_ascii_domain(std::string_view name);

// The verdict of validate_ascii_domain as constant text, with the first dot.
AsciiSyntax ascii_syntax(std::string_view name) noexcept;

// What one read of a typed name tells. It gives up at the end of the first
// label that holds a byte from 0x80 up; then only `ascii` is told.
struct TypedNameScan {
  bool ascii = true;
  bool has_capitals = false;  // A-Z
  bool has_xn_label = false;  // a label that begins with "xn--" in either case
  AsciiSyntax syntax;         // of the name with A-Z turned into a-z
};

TypedNameScan scan_typed_name(std::string_view name) noexcept;

}  // namespace native
