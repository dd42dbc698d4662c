// Names every benchmark of a check uses, so that figures of different steps
// and of the Python layer line up name by name.
#pragma once

#include <string_view>

namespace native::bench {

struct BenchName {
  std::string_view label;  // how the name appears in benchmark output
  std::string_view text;
};

inline constexpr BenchName kCheckNames[] = {
    {"example.com", "example.com"},
    {"www.example.co.uk", "www.example.co.uk"},
    {"bücher.example", "bücher.example"},
    {"日本語.jp", "日本語.jp"},
    {"long_invalid",
     "this-label-is-far-too-long-for-dns-because-it-has-more-than-sixty-three-characters.example.com"},
};

// Lower-case ASCII names as the suffix matcher receives them.
inline constexpr std::string_view kMatcherNames[] = {
    "example.com",
    "www.example.co.uk",
    "a.b.c.kobe.jp",
};

}  // namespace native::bench
