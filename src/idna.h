// UTS #46 ToASCII as the check needs it.
#pragma once

#include <string>
#include <string_view>

#include "text_buffer.h"

namespace native {

// Converts `name` to its ASCII form (nontransitional, CheckBidi and
// CheckJoiners on; CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off)
// into `out`. Returns false on failure; the result may be empty. Ill-formed
// UTF-8 fails.
bool idna_to_ascii(std::string_view name, TextBuffer& out);

// The same conversion into an owned text.
bool idna_to_ascii(std::string_view name, std::string& out);

// The same conversion always done by ICU, without the shortcut for names
// that convert to themselves. Tests compare the two.
bool idna_to_ascii_icu(std::string_view name, TextBuffer& out);

}  // namespace native
