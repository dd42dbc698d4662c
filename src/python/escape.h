// Quoted text for reprs: the reason texts of a CheckResult.
#pragma once

#include <string>
#include <string_view>

namespace native::python {

bool is_printable(char32_t code_point) noexcept;
bool is_grapheme_extend(char32_t code_point) noexcept;

// Appends `text` between double quotes, escaping what would not read back as
// itself: \0 \t \n \r \" \\, Grapheme_Extend and non-printable characters as
// \u{hex}. Returns false, leaving `out` partly written, when `text` is not
// valid UTF-8.
bool append_quoted(std::string& out, std::string_view text);

}  // namespace native::python
