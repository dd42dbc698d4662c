// The ICU side of the IDNA conversion: one call over a piece of a name, with
// ICU's own length limits settled by the rules the check follows instead.
#pragma once

#include <cstddef>
#include <string_view>

#include "text_buffer.h"

namespace native {

enum class Conversion { converted, failed, too_long };

// UTS #46 ToASCII of `text` by one ICU call (nontransitional, CheckBidi and
// CheckJoiners on; CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off),
// into `out`. A form longer than `limit` is reported, not kept. A label
// that holds a non-ASCII character after mapping fails when it counts more
// than 1000 code points; where ICU refuses a label only for its own
// limits (UTF-16 units, Punycode length) the outcome is settled without them.
Conversion convert_whole(std::string_view text, TextBuffer& out, std::size_t limit);

// Whether `label` (typed, one label, no full stop) certainly fails for
// holding a non-ASCII character and more than 1000 code points after
// mapping, told in time linear in its length. False says nothing.
bool exceeds_code_point_limit(std::string_view label);

}  // namespace native
