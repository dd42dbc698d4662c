// UTS #46 ToASCII as the check needs it.
#pragma once

#include <string>
#include <string_view>

namespace native {

// Converts `name` to its ASCII form (nontransitional, CheckBidi and
// CheckJoiners on; CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off).
// Returns false on failure. `out` is replaced by the result.
bool idna_to_ascii(std::string_view name, std::string& out);

}  // namespace native
