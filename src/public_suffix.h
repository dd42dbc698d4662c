// Public Suffix List matching over both sections of the list.
#pragma once

#include <cstddef>
#include <string_view>

#include "types.h"

namespace native {

struct PublicSuffix {
  std::size_t length;    // in bytes, at the end of the name
  const TldRule* rule;   // the rule table's entry whose key is exactly the suffix, or nullptr
};

// The public suffix of a lower-case ASCII name: an exception rule prevails,
// else the matching rule with the most labels (a wildcard counts the label in
// its place), else the last label. Length 0 only when the last label is
// empty. Pure and allocation-free.
PublicSuffix match_public_suffix(std::string_view ascii_name) noexcept;

// Byte length of the public suffix alone.
inline std::size_t public_suffix_length(std::string_view ascii_name) noexcept {
  return match_public_suffix(ascii_name).length;
}

}  // namespace native
