// What ICU is given of a long label: its text after mapping, decomposed and
// with its combining marks in canonical order, found in time linear in its
// length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace native {

// No code point that the mapping leaves as it is has a full mapping of more
// code points than this (U+0CCB, U+0DDD, the Hangul syllables of three
// jamo): composition joins a full mapping back into one such code point at
// most, so a mapped label keeps at least a third of its mapped and
// decomposed code points.
inline constexpr std::size_t kLongestKeptMapping = 3;

// `label` (typed, one label, no full stop) with each code point replaced by
// its full mapping and each run of combining marks sorted by class, stably,
// into `mapped`: the text that ICU's mapping decomposes the label into
// before it composes, so `mapped` converts as `label` does, and ICU, which
// reorders by insertion, only appends. False, `mapped` undefined, when the
// label certainly fails: it is ill-formed, or holds a non-ASCII character and
// more than 1000 code points after mapping. Short of the latter, `mapped`
// holds at most 3 x 1000 code points or ASCII only.
bool map_long_label(std::string_view label, std::string& mapped);

}  // namespace native
