// The rule tests of a check, through rules built here: the built-in table has
// no internationalised or character-counted rule.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "check_case.h"
#include "registry.h"

namespace {

using native::Charset;
using native::CheckStatus;
using native::ClosedReason;
using native::LengthBasis;
using native::Registrability;
using Fields = native::CustomRule::Fields;

// The mixed-case entry "Worse" is paired below with the typed "WORSE.info", whose refusal quotes
// the label as 'worse'.
constexpr std::array<std::string_view, 2> kBanned = {"bad", "Worse"};
// The restricted message lists these in this order, as "(resident, company)".
constexpr std::array<std::string_view, 2> kRestrictions = {"resident", "company"};

// The base rule the helpers below copy and adjust: open, ASCII charset, labels of 1 to 63 counted
// on the ASCII basis, with no banned labels and no restrictions.
constexpr Fields rule(std::string_view tld) {
  return Fields{.tld = tld,
                 .registerable = Registrability::yes,
                 .reason = std::nullopt,
                 .note = std::nullopt,
                 .restrictions = {},
                 .min_length = 1,
                 .max_length = 63,
                 .length_basis = LengthBasis::ascii,
                 .banned = {},
                 .charset = Charset::ascii,
                 .idn_chars = "",
                 .sources = {}};
}

// The .net, .org and .info rules below get an empty character set, yet the cases still accept
// labels with ä under them. Only .com names a set.
constexpr Fields idn_rule(std::string_view tld, std::string_view chars, LengthBasis basis,
                           std::uint8_t min, std::uint8_t max) {
  Fields r = rule(tld);
  r.charset = Charset::idn;
  r.idn_chars = chars;
  r.length_basis = basis;
  r.min_length = min;
  r.max_length = max;
  return r;
}

// Only .info gets this list, so only "bad" and "worse" under .info are refused as banned.
constexpr Fields with_banned(Fields r) {
  r.banned = kBanned;
  return r;
}

// A reason of std::nullopt gives the generic ".gov is not open for registration" message instead
// of the government one.
constexpr Fields closed(std::string_view tld, std::optional<ClosedReason> reason) {
  Fields r = rule(tld);
  r.registerable = Registrability::no;
  r.reason = reason;
  return r;
}

// Restricted rules report CheckStatus::restricted with their eligibility list, not a plain yes or
// no.
constexpr Fields restricted(std::string_view tld) {
  Fields r = rule(tld);
  r.registerable = Registrability::restricted;
  r.restrictions = kRestrictions;
  return r;
}

// Suffixes of the Public Suffix List, so that the matcher names them.
constexpr std::array<native::CustomRule, 7> kRules = {
    idn_rule("com", "\u00E4\u00F6\u00FC", LengthBasis::ascii, 1, 63),
    idn_rule("net", "", LengthBasis::unicode, 3, 5),
    idn_rule("org", "", LengthBasis::ascii, 1, 9),
    with_banned(idn_rule("info", "", LengthBasis::ascii, 1, 63)),
    closed("edu", ClosedReason::government),
    closed("gov", std::nullopt),
    restricted("co.uk"),
};
// find returns pointers into kRules itself, which the RuleList test compares by address.
constexpr native::RuleList kRuleList{kRules};

using Case = native::testing_support::CheckCase;
using native::testing_support::one;

// The four passing lines of an open IDN rule, in the order the check writes them. min and max are
// printed as "(min-max)", e.g. "(1-63)".
std::vector<std::string> idn_open(int min, int max) {
  return {"DNS syntax: ok", "TLD rule: IDN characters ok",
          "TLD rule: label length ok (" + std::to_string(min) + "-" + std::to_string(max) + ")",
          "TLD rule: label not in banned list"};
}

// code is the caller's hex text, used as given: "00E9" is padded to four digits, and "20000" is
// five.
std::string not_allowed(std::string_view c, std::string_view code) {
  return "TLD rule: character '" + std::string(c) + "' (U+" + std::string(code) +
         ") is not allowed under .com (allowed IDN characters: \u00E4\u00F6\u00FC)";
}

// Each parameter is one domain, checked against kRuleList, with the status and lines it must give.
class CheckWithOwnRules : public testing::TestWithParam<Case> {};

// expect_outcome compares the result of check_domain with the status and lines held by the case.
TEST_P(CheckWithOwnRules, AppliesTheRuleOfTheSuffix) {
  native::testing_support::expect_outcome(native::check_domain(GetParam().domain, kRuleList), GetParam());
}

// The "xn--" form of bücher passes because its decoded ü is in the .com set. The capital Ü and the
// ideographic full stop are refused, because the typed text is checked rather than its mapped
// form.
INSTANTIATE_TEST_SUITE_P(
    Characters, CheckWithOwnRules,
    testing::Values(
        Case{"b\u00FCcher.com", CheckStatus::yes, idn_open(1, 63)},
        Case{"plain.com", CheckStatus::yes, idn_open(1, 63)},
        Case{"xn--bcher-kva.com", CheckStatus::yes, idn_open(1, 63)},
        Case{"caf\u00E9.com", CheckStatus::no, one(not_allowed("\u00E9", "00E9"))},
        // The typed label is compared as typed, not as mapped.
        Case{"B\u00DCcher.com", CheckStatus::no, one(not_allowed("\u00DC", "00DC"))},
        Case{"\u00E4\U00020000.com", CheckStatus::no, one(not_allowed("\U00020000", "20000"))},
        Case{"\u00E4\u3002com", CheckStatus::no, one(not_allowed("\u3002", "3002"))}));

// Traced: "äb" becomes xn--b-zfa, 9 bytes, within .org's maximum of 9, while "äbb" gives 10. Under
// .net, "äb" has 2 characters, below 3, but adding U+00AD makes 3.
INSTANTIATE_TEST_SUITE_P(
    Lengths, CheckWithOwnRules,
    testing::Values(
        // "ascii" counts the "xn--" form: xn--b-zfa is 9 bytes, xn--bb-zfa 10.
        Case{"\u00E4b.org", CheckStatus::yes, idn_open(1, 9)},
        Case{"\u00E4bb.org", CheckStatus::no,
             one("TLD rule: label too long (max 9, got 10) under .org")},
        // "unicode" counts typed characters, those the mapping drops included.
        Case{"\u00E4b.net", CheckStatus::no,
             one("TLD rule: label too short (min 3, got 2) under .net")},
        Case{"\u00E4\u00ADb.net", CheckStatus::yes, idn_open(3, 5)},
        Case{"\u00E4\u00E4\u00E4\u00E4\u00E4.net", CheckStatus::yes, idn_open(3, 5)},
        Case{"abcdef.net", CheckStatus::no,
             one("TLD rule: label too long (max 5, got 6) under .net")}));

// "bads" passes because only a whole label matches a banned entry. The IDN name under .co.uk fails
// because that rule's charset is ASCII. .de has no rule, so the status is unknown.
INSTANTIATE_TEST_SUITE_P(
    BannedAndRegistrability, CheckWithOwnRules,
    testing::Values(
        Case{"bad.info", CheckStatus::no, one("TLD rule: label 'bad' is banned under .info")},
        Case{"WORSE.info", CheckStatus::no, one("TLD rule: label 'worse' is banned under .info")},
        Case{"bads.info", CheckStatus::yes, idn_open(1, 63)},
        Case{"example.edu", CheckStatus::no,
             one("TLD rule: .edu is a government TLD, not open for public registration")},
        Case{"example.gov", CheckStatus::no, one("TLD rule: .gov is not open for registration")},
        Case{"example.co.uk", CheckStatus::restricted,
             one("TLD rule: .co.uk requires eligibility (resident, company)")},
        Case{"b\u00FCcher.co.uk", CheckStatus::no,
             one("TLD rule: .co.uk does not support IDN (charset is ASCII only)")},
        Case{"example.de", CheckStatus::unknown, one("No data available for TLD 'de'")}));

// Lookup matches the exact text: it is case-sensitive, does not fall back from "uk" to "co.uk",
// and gives nullptr for an empty suffix.
TEST(RuleList, FindsByExactText) {
  EXPECT_EQ(kRuleList.find("co.uk"), &kRules[6]);
  EXPECT_EQ(kRuleList.find("com"), &kRules[0]);
  EXPECT_EQ(kRuleList.find("COM"), nullptr);
  EXPECT_EQ(kRuleList.find("uk"), nullptr);
  EXPECT_EQ(kRuleList.find(""), nullptr);
}

}  // namespace
