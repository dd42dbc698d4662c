// Long "xn--" labels, judged as one ICU conversion would judge them if ICU
// had no length limits, in memory of about three bytes per Punycode digit.
#pragma once

#include <cstddef>
#include <string_view>

namespace native {

// ICU decodes at most this many Punycode characters after "xn--".
inline constexpr std::size_t kIcuDecodeLimit = 2000;

// The most code points that the decomposition of a composite the uts46
// normaliser makes has (U+01D6 and others: a letter and two marks).
inline constexpr std::size_t kLongestComposite = 3;

struct AceLabelVerdict {
  bool valid = false;            // decodes to a label that passes every test of its own
  bool right_to_left = false;    // holds a character of class R, AL or AN
  bool keeps_bidi_rule = false;  // passes the Bidi rule, which binds it in a name that holds such a label

  friend bool operator==(const AceLabelVerdict&, const AceLabelVerdict&) = default;
};

// Whether the uts46 mapping leaves `c` alone unchanged. A text that holds
// a code point it changes is never in its mapped form: each code point of
// the mapping's output is one of a mapping or a composite, and these all
// map to themselves.
bool maps_to_itself(char32_t c);

// Whether `run` (one label, no full stop) is ASCII, begins with "xn--" in
// either case and is too long for ICU to decode. ICU refuses such a label
// for its length alone; its form is the label itself, too long for any name.
bool is_long_ace_label(std::string_view run) noexcept;

// The verdict on a label for which is_long_ace_label holds.
AceLabelVerdict judge_long_ace_label(std::string_view label);

}  // namespace native
