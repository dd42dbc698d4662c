// DNS syntax rules for a name in lower-case ASCII form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace native {

// Nothing when the name obeys the rules, else the message of the first rule
// it breaks.
std::optional<std::string> validate_ascii_domain(std::string_view name);

}  // namespace native
