// The small operations the check is built from, and the closed and
// restricted reason texts.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "registry.h"

namespace {

using native::ClosedReason;
using native::Registrability;
using native::CustomRule;

// The label is the part of the domain before "." plus the suffix, when the domain ends that way;
// otherwise it is the whole domain. Thus ".com" under "com" gives an empty label. "com" and "xcom"
// lack the dot and give themselves, and a suffix that does not end the domain leaves it unchanged.
TEST(RegistrableLabel, IsTheDomainLessTheDotAndSuffixElseTheDomain) {
  struct Case {
    std::string_view domain, suffix, label;
  };
  for (const Case& c : {Case{"example.com", "com", "example"}, Case{"a.b.co.uk", "co.uk", "a.b"},
                        Case{".com", "com", ""}, Case{"com", "com", "com"},
                        Case{"xcom", "com", "xcom"}, Case{"example.org", "com", "example.org"},
                        Case{"m", "com", "m"}, Case{"", "", ""}}) {
    const std::string_view label = native::registrable_label(c.domain, c.suffix);
    EXPECT_EQ(label, c.label) << c.domain << " / " << c.suffix;
    // Comparing data() pointers checks that the result is a view into the argument, so it is valid
    // only as long as the domain's storage.
    EXPECT_EQ(label.data(), c.domain.data()) << "a part of the domain, not a copy";
  }
}

// ASCII letters, digits and "-" always pass, and any other code point passes only if it appears in
// `allowed`. `allowed` is read as UTF-8 code points, so the four-byte U+1F600 listed there is
// matched whole. Matching is exact, so "Ü" is refused although "ü" is listed.
TEST(IdnCharacters, AllowedAreLetterDigitHyphenAndTheListedOnes) {
  struct Case {
    std::string_view label, allowed;
    bool ok;
    std::optional<char32_t> first_disallowed;
  };
  for (const Case& c : {
           Case{"", "", true, std::nullopt},
           Case{"Az-09", "", true, std::nullopt},
           Case{"b\u00FCcher", "\u00E4\u00F6\u00FC", true, std::nullopt},
           Case{"\u00FC\u00FC", "\u00FC", true, std::nullopt},
           Case{"caf\u00E9\u00E8", "\u00E4", false, U'\u00E9'},
           Case{"\u00DC", "\u00FC", false, U'\u00DC'},
           Case{"a\U0001F600", "", false, U'\U0001F600'},
           Case{"a\U0001F600", "x\U0001F600", true, std::nullopt},
           // ASCII outside letters, digits and "-" is refused but never named.
           Case{"a_b", "", false, std::nullopt},
           Case{"a.b", "", false, std::nullopt},
           Case{"a_\u00E9", "", false, U'\u00E9'},
           // Ill-formed bytes read as U+FFFD.
           Case{"a\xFF", "", false, U'\uFFFD'},
           Case{"\xE2\x82", "", false, U'\uFFFD'},
       }) {
    // For refused ASCII the two calls differ: ok is false while nothing is named. An empty
    // optional therefore does not by itself mean the label passed.
    EXPECT_EQ(native::idn_characters_allowed(c.label, c.allowed), c.ok) << c.label;
    EXPECT_EQ(native::first_disallowed_idn_char(c.label, c.allowed), c.first_disallowed)
        << c.label;
  }
}

// Only whole labels match, and only ASCII case is folded. So "éTé" matches "été", but "Été" does
// not because É and é are distinct non-ASCII code points. An empty label never matches, and an
// empty banned list matches nothing.
TEST(BannedLabel, MatchesWholeLabelsIgnoringAsciiCase) {
  constexpr std::array<std::string_view, 3> banned = {"za", "NIC", "\u00E9t\u00E9"};
  EXPECT_TRUE(native::is_banned_label(banned, "za"));
  EXPECT_TRUE(native::is_banned_label(banned, "ZA"));
  EXPECT_TRUE(native::is_banned_label(banned, "nic"));
  EXPECT_TRUE(native::is_banned_label(banned, "\u00E9T\u00E9"));
  EXPECT_FALSE(native::is_banned_label(banned, "\u00C9t\u00E9"));
  EXPECT_FALSE(native::is_banned_label(banned, "zaa"));
  EXPECT_FALSE(native::is_banned_label(banned, "z"));
  EXPECT_FALSE(native::is_banned_label(banned, ""));
  EXPECT_FALSE(native::is_banned_label({}, "za"));
}

// Restriction lists for restricted_reason, including lists with an empty entry, which is joined
// like any other.
constexpr std::array<std::string_view, 2> kTwo = {"resident", "company"};
constexpr std::array<std::string_view, 1> kOne = {"resident"};
constexpr std::array<std::string_view, 1> kEmptyOne = {""};
constexpr std::array<std::string_view, 2> kWithEmpty = {"", "company"};

// Builds a rule for "mo.us" whose length, charset, banned and source fields are fixed. Only the
// fields the reason texts read vary.
CustomRule rule(Registrability registerable, std::optional<ClosedReason> reason,
                std::optional<std::string_view> note,
                std::span<const std::string_view> restrictions = {}) {
  return CustomRule::Fields{.tld = "mo.us",
                 .registerable = registerable,
                 .reason = reason,
                 .note = note,
                 .restrictions = restrictions,
                 .min_length = 1,
                 .max_length = 63,
                 .length_basis = native::LengthBasis::ascii,
                 .banned = {},
                 .charset = native::Charset::ascii,
                 .idn_chars = "",
                 .sources = {}};
}

// Any note, even an empty one, is used as it is after "TLD rule: ". Only without a note is a
// sentence built from the tld with a leading dot and the reason's category. A generic sentence is
// used when there is no reason either.
TEST(ClosedReason, NoteElseTheCategorySentence) {
  struct Case {
    std::optional<ClosedReason> reason;
    std::optional<std::string_view> note;
    std::string text;
  };
  for (const Case& c : {
           Case{ClosedReason::government, "Reserved.", "TLD rule: Reserved."},
           Case{std::nullopt, "", "TLD rule: "},
           Case{ClosedReason::brand_tld, std::nullopt,
                "TLD rule: .mo.us is a brand TLD (ICANN Spec 13), not open for registration"},
           Case{ClosedReason::infrastructure, std::nullopt,
                "TLD rule: .mo.us is an infrastructure TLD, not open for registration"},
           Case{ClosedReason::government, std::nullopt,
                "TLD rule: .mo.us is a government TLD, not open for public registration"},
           Case{ClosedReason::retired, std::nullopt,
                "TLD rule: .mo.us is a retired TLD, not open for registration"},
           Case{std::nullopt, std::nullopt, "TLD rule: .mo.us is not open for registration"},
       }) {
    // The registrability field is not read.
    EXPECT_EQ(native::closed_reason(rule(Registrability::yes, c.reason, c.note)), c.text);
  }
}

// A note, even an empty one, again wins. Otherwise the text is the dotted tld and "requires
// eligibility", with the restrictions joined by ", " in parentheses. An empty entry still takes
// its place, giving "()" or "(, company)". An empty list drops the parentheses.
TEST(RestrictedReason, NoteElseTheRestrictionsJoined) {
  struct Case {
    std::optional<std::string_view> note;
    std::span<const std::string_view> restrictions;
    std::string text;
  };
  for (const Case& c : {
           Case{"Locals only.", kTwo, "TLD rule: Locals only."},
           Case{"", kTwo, "TLD rule: "},
           Case{std::nullopt, kOne, "TLD rule: .mo.us requires eligibility (resident)"},
           Case{std::nullopt, kTwo, "TLD rule: .mo.us requires eligibility (resident, company)"},
           Case{std::nullopt, kEmptyOne, "TLD rule: .mo.us requires eligibility ()"},
           Case{std::nullopt, kWithEmpty, "TLD rule: .mo.us requires eligibility (, company)"},
           Case{std::nullopt, {}, "TLD rule: .mo.us requires eligibility"},
       }) {
    // The rule is marked not registerable with a retired reason, which shows that neither field
    // changes the restricted text.
    EXPECT_EQ(native::restricted_reason(
                  rule(Registrability::no, ClosedReason::retired, c.note, c.restrictions)),
              c.text);
  }
}

}  // namespace
