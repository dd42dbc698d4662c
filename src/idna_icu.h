// The ICU side of the IDNA conversion: one call over a piece of a name, with
// ICU's own length limits settled by the rules the check follows instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text_buffer.h"

namespace native {

enum class Conversion : std::uint8_t { converted, failed, too_long };

// A label that holds a non-ASCII character after mapping may count this
// many code points.
inline constexpr std::size_t kMaxMappedLabel = 1000;

// UTS #46 ToASCII of `text` by one ICU call (nontransitional, CheckBidi and
// CheckJoiners on; CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off),
// into `out`. A form longer than `limit` is reported, not kept. A label
// that holds a non-ASCII character after mapping fails when it counts more
// than 1000 code points; where ICU refuses a label only for its own
// limits (UTF-16 units, Punycode length) the outcome is settled without them;
// such a label's form exceeds 500 bytes, so `limit` must stay below that.
Conversion convert_whole(std::string_view text, TextBuffer& out, std::size_t limit);

}  // namespace native
