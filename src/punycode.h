// Punycode decoding (RFC 3492) without a limit on the length of its input.
#pragma once

#include <string>
#include <string_view>

namespace native {

// The code points that `digits` (what follows "xn--", lower case) stands
// for, or false when it is not well formed. Arithmetic is bounded at
// 2^31 - 1, as in ICU. Time grows as n log n in the length of the text.
bool decode_punycode(std::string_view digits, std::u32string& out);

}  // namespace native
