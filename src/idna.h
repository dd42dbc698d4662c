// UTS #46 ToASCII as the check needs it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text_buffer.h"

namespace native {

// The ASCII form of `name` (nontransitional, CheckBidi and CheckJoiners on;
// CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off), or nothing on
// failure; it may be empty. The result views `name` itself when the
// conversion leaves it unchanged, else `scratch`. Ill-formed UTF-8 fails.
std::optional<std::string_view> idna_to_ascii(std::string_view name, TextBuffer& scratch);

// What one pass over a name tells about its conversion. The pass stops at
// the first sign that ICU is needed, which lower-cases A-Z by itself.
struct NameScan {
  bool converts_to_itself;  // ToASCII gives the name back, A-Z lower-cased
  bool has_capitals;        // A-Z anywhere; only told of a name that converts to itself
};
NameScan scan_name(std::string_view name) noexcept;

// The same conversion into an owned text.
bool idna_to_ascii(std::string_view name, std::string& out);

// The same conversion always done by ICU, without the shortcut for names
// that convert to themselves, into `out`. Tests compare the two.
bool idna_to_ascii_icu(std::string_view name, TextBuffer& out);

// The same ICU conversion for a caller that has no use for an ASCII form
// longer than `limit` bytes: such a form is reported as too long, once ICU
// has judged the whole name, and is not kept.
enum class Conversion { converted, failed, too_long };
Conversion idna_to_ascii_icu(std::string_view name, TextBuffer& out, std::size_t limit);

}  // namespace native
