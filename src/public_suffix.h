// Public Suffix List matching over both sections of the list.
#pragma once

#include <cstddef>
#include <string_view>

namespace native {

// Byte length of the public suffix of a lower-case ASCII name: an exception
// rule prevails, else the matching rule with the most labels (a wildcard
// counts the label in its place), else the last label. 0 only when the last
// label is empty. Pure and allocation-free.
std::size_t public_suffix_length(std::string_view ascii_name) noexcept;

}  // namespace native
