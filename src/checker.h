// DNS syntax rules for a name in lower-case ASCII form.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace native {

inline constexpr std::size_t kMaxDomainLength = 253;
inline constexpr std::string_view kDomainTooLong = "DNS syntax: domain exceeds 253 characters";

// Nothing when the name obeys the rules, else the message of the first rule
// it breaks.
std::optional<std::string> validate_ascii_domain(std::string_view name);

// The same verdict as constant text, for callers that copy it anyway.
std::optional<std::string_view> ascii_domain_fault(std::string_view name) noexcept;

}  // namespace native
