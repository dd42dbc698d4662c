// The whole check against the built-in rule table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_case.h"
#include "registry.h"
#include "utf8.h"

namespace {

using native::CheckStatus;

using Case = native::testing_support::CheckCase;
using native::testing_support::one;

std::vector<std::string> open_reasons(int min, int max) {
  return {"DNS syntax: ok",
          "TLD rule: label length ok (" + std::to_string(min) + "-" + std::to_string(max) + ")",
          "TLD rule: label not in banned list"};
}

// Builds the reason given when labels sit in front of the registrable part. The registrable name
// appears twice, the second time as the name to retry with. The U+2014 dash is part of the exact
// text.
std::string subdomain(const std::string& name, const std::string& registrable) {
  return "'" + name + "' is a subdomain of '" + registrable + "' \u2014 retry with '" +
         registrable + "'";
}
// Used when nothing is left in front of the suffix, as with "co.uk" or "zz".
std::string bare_suffix(const std::string& suffix) {
  return "no registrable label found \u2014 '" + suffix + "' is a TLD, not a domain";
}
// Used when the suffix is matched but the table holds no rule for it. The cases show the suffix in
// its xn-- form even when the name was typed in Unicode.
std::string no_data(const std::string& suffix) {
  return "No data available for TLD '" + suffix + "'";
}
// tld is given without its leading dot, because the text adds the dot.
std::string no_idn(const std::string& tld) {
  return "TLD rule: ." + tld + " does not support IDN (charset is ASCII only)";
}

// These texts are shared by many cases. Reasons are compared as exact strings, so one changed
// character fails every case that uses them.
const std::string kEmptyDomain = "DNS syntax: empty domain";
const std::string kEmptyLabel = "DNS syntax: empty label";
const std::string kInvalidIdna = "DNS syntax: invalid IDNA input";
const std::string kBrandNote =
    "TLD rule: ICANN Spec 13 brand TLD; not open for public registration";

class Check : public testing::TestWithParam<Case> {};

TEST_P(Check, EndsWithTheExpectedStatusAndReasons) {
  // Each case checks its domain with a newly built Registry and compares the status and the
  // reasons against the Case.
  native::testing_support::expect_outcome(native::Registry().check(GetParam().domain), GetParam());
}

// White space at both ends and then trailing dots are trimmed before any syntax test, and a name
// with nothing left is an empty domain. Leading dots are not trimmed, so ".example.com" has an
// empty label while "..." is empty. In "example.com\t." only the dot goes, which leaves the tab
// inside the last label.
INSTANTIATE_TEST_SUITE_P(
    TrimmingAndSyntax, Check,
    testing::Values(
        Case{"", CheckStatus::no, one(kEmptyDomain)},
        Case{" \t\r\n\v\f", CheckStatus::no, one(kEmptyDomain)},
        Case{"\u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000", CheckStatus::no,
             one(kEmptyDomain)},
        Case{"...", CheckStatus::no, one(kEmptyDomain)},
        Case{" Example.COM.. ", CheckStatus::yes, open_reasons(1, 63)},
        Case{"\u3000example.com\u2029", CheckStatus::yes, open_reasons(1, 63)},
        Case{"example.com\t.", CheckStatus::no, one("DNS syntax: label contains invalid characters")},
        Case{".example.com", CheckStatus::no, one(kEmptyLabel)},
        Case{"example..com", CheckStatus::no, one(kEmptyLabel)},
        // U+3002 is not a dot to the trimming, only to the conversion.
        Case{"example.com\u3002", CheckStatus::no, one(kEmptyLabel)},
        Case{"\u00AD", CheckStatus::no, one(kEmptyDomain)},
        Case{"a_b.com", CheckStatus::no, one("DNS syntax: label contains invalid characters")},
        Case{"_.com", CheckStatus::no, one("DNS syntax: label contains invalid characters")},
        Case{"-ab.com", CheckStatus::no,
             one("DNS syntax: label cannot start or end with a hyphen")},
        Case{"ab--cd.com", CheckStatus::yes, open_reasons(1, 63)},
        Case{std::string(64, 'a') + ".com", CheckStatus::no,
             one("DNS syntax: label exceeds 63 characters")},
        Case{"\u0301a.com", CheckStatus::no, one(kInvalidIdna)},
        Case{"xn--999999999999.com", CheckStatus::no, one(kInvalidIdna)},
        Case{"\u05D0a.com", CheckStatus::no, one(kInvalidIdna)},
        Case{"a\u200Db.com", CheckStatus::no, one(kInvalidIdna)}));

// Each name here passes syntax but is typed with non-ASCII characters or carries an xn-- label, so
// .com's ASCII-only charset rule refuses it. The uppercase "XN--" is treated like "xn--".
INSTANTIATE_TEST_SUITE_P(
    TypedNameAgainstAsciiRules, Check,
    testing::Values(
        Case{"example\u3002com", CheckStatus::no, one(no_idn("com"))},
        Case{"\uFF45\uFF58\uFF41\uFF4D\uFF50\uFF4C\uFF45.com", CheckStatus::no, one(no_idn("com"))},
        Case{"b\u00FCcher.com", CheckStatus::no, one(no_idn("com"))},
        Case{"xn--bcher-kva.com", CheckStatus::no, one(no_idn("com"))},
        Case{"XN--BCHER-KVA.com", CheckStatus::no, one(no_idn("com"))},
        // A zero-width space is no white space; the conversion drops it.
        Case{"\u200Bexample.com", CheckStatus::no, one(no_idn("com"))},
        Case{"ex\u00ADample.com", CheckStatus::no, one(no_idn("com"))}));

INSTANTIATE_TEST_SUITE_P(
    SuffixesAndRules, Check,
    testing::Values(
        Case{"a.example.com", CheckStatus::no, one(subdomain("a.example.com", "example.com"))},
        Case{"co.uk", CheckStatus::no, one(bare_suffix("co.uk"))},
        Case{"zz", CheckStatus::no, one(bare_suffix("zz"))},
        Case{"example.zz", CheckStatus::unknown, one(no_data("zz"))},
        Case{"ab.co.uk", CheckStatus::no, one("TLD rule: label too short (min 3, got 2) under .co.uk")},
        Case{"abc.co.uk", CheckStatus::yes, open_reasons(3, 63)},
        Case{"za.sk", CheckStatus::no, one("TLD rule: label 'za' is banned under .sk")},
        Case{"ZA.sk", CheckStatus::no, one("TLD rule: label 'za' is banned under .sk")},
        Case{"zaa.sk", CheckStatus::yes, open_reasons(1, 63)},
        Case{"example.de", CheckStatus::restricted,
             one("TLD rule: .de requires eligibility (resident)")},
        Case{"example.test", CheckStatus::no,
             one("TLD rule: .test is reserved for testing and not open for public registration")},
        Case{"example.mo.us", CheckStatus::no,
             one("TLD rule: .mo.us is reserved for Missouri government use")},
        // Label tests run before the registrability verdict.
        Case{"za.de", CheckStatus::restricted, one("TLD rule: .de requires eligibility (resident)")},
        Case{"b\u00FCcher.de", CheckStatus::no, one(no_idn("de"))},
        Case{"example.google", CheckStatus::no, one(kBrandNote)},
        Case{"example.\u4E2D\u4FE1", CheckStatus::no, one(kBrandNote)},
        Case{"example.xn--fiq64b", CheckStatus::no, one(kBrandNote)},
        // Suffixes the table keeps in Unicode form are not found by a check.
        Case{"\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444", CheckStatus::unknown,
             one(no_data("xn--p1ai"))},
        Case{"example.xn--p1ai", CheckStatus::unknown, one(no_data("xn--p1ai"))},
        Case{"example.\u516C\u53F8.hk", CheckStatus::unknown, one(no_data("xn--55qx5d.hk"))},
        Case{"\u516C\u53F8.hk", CheckStatus::no, one(bare_suffix("xn--55qx5d.hk"))},
        Case{"a.example.xn--55qx5d.hk", CheckStatus::no,
             one(subdomain("a.example.xn--55qx5d.hk", "example.xn--55qx5d.hk"))},
        // Wildcards and exceptions.
        Case{"a.b.ck", CheckStatus::unknown, one(no_data("b.ck"))},
        Case{"b.ck", CheckStatus::no, one(bare_suffix("b.ck"))},
        Case{"x.a.b.ck", CheckStatus::no, one(subdomain("x.a.b.ck", "a.b.ck"))},
        Case{"www.ck", CheckStatus::unknown, one(no_data("ck"))},
        Case{"a.www.ck", CheckStatus::no, one(subdomain("a.www.ck", "www.ck"))},
        Case{"a.b.kawasaki.jp", CheckStatus::unknown, one(no_data("b.kawasaki.jp"))},
        Case{"city.kawasaki.jp", CheckStatus::unknown, one(no_data("kawasaki.jp"))},
        Case{"www.city.kawasaki.jp", CheckStatus::no,
             one(subdomain("www.city.kawasaki.jp", "city.kawasaki.jp"))},
        // Rules of one, two and three labels.
        Case{"com", CheckStatus::no, one(bare_suffix("com"))},
        Case{"www.example.co.uk", CheckStatus::no,
             one(subdomain("www.example.co.uk", "example.co.uk"))},
        Case{"example.ide.kyoto.jp", CheckStatus::yes, open_reasons(1, 63)},
        Case{"ide.kyoto.jp", CheckStatus::no, one(bare_suffix("ide.kyoto.jp"))},
        Case{"a.example.ide.kyoto.jp", CheckStatus::no,
             one(subdomain("a.example.ide.kyoto.jp", "example.ide.kyoto.jp"))},
        // The private section counts for matching; the table holds none of it.
        Case{"example.github.io", CheckStatus::unknown, one(no_data("github.io"))},
        Case{"github.io", CheckStatus::no, one(bare_suffix("github.io"))},
        Case{"www.example.github.io", CheckStatus::no,
             one(subdomain("www.example.github.io", "example.github.io"))}));

// Reserves the whole size once, so the megabyte inputs below are built with a single allocation.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Very long inputs must end with one reason. Trailing dots are trimmed first, so 100000 dots leave
// an empty domain. "a", 100000 dots and "com" trims nothing and fails on length, not on an empty
// label. The NUL case gives an explicit length of 12 so the string keeps the NUL and what follows
// it.
INSTANTIATE_TEST_SUITE_P(
    BadInput, Check,
    testing::Values(
        Case{std::string(1 << 20, 'a'), CheckStatus::no,
             one("DNS syntax: domain exceeds 253 characters")},
        Case{repeat("a.", 1 << 19) + "com", CheckStatus::no,
             one("DNS syntax: domain exceeds 253 characters")},
        Case{std::string(100000, '.'), CheckStatus::no, one(kEmptyDomain)},
        Case{std::string("a").append(100000, '.') + "com", CheckStatus::no,
             one("DNS syntax: domain exceeds 253 characters")},
        Case{repeat("\u00FC", 10000) + ".com", CheckStatus::no, one(kInvalidIdna)},
        Case{repeat("\u00FC.", 100000) + "com", CheckStatus::no,
             one("DNS syntax: domain exceeds 253 characters")},
        Case{repeat("\u00AD", 1 << 19), CheckStatus::no, one(kEmptyDomain)},
        Case{std::string("exa\0mple.com", 12), CheckStatus::no,
             one("DNS syntax: label contains invalid characters")},
        // Ill-formed UTF-8 never passes the conversion.
        Case{"\xFF.com", CheckStatus::no, one(kInvalidIdna)},
        Case{"exa\xC3mple.com", CheckStatus::no, one(kInvalidIdna)},
        Case{"example.com\xC2", CheckStatus::no, one(kInvalidIdna)},
        Case{"example.com\xE3\x80", CheckStatus::no, one(kInvalidIdna)},
        Case{"\x80\xA0" "example.com", CheckStatus::no, one(kInvalidIdna)},
        Case{"\xED\xA0\x80.com", CheckStatus::no, one(kInvalidIdna)},
        // A well-formed space right after a broken sequence is still trimmed,
        // and the broken sequence still fails.
        Case{"example.com\xE2\xC2\xA0", CheckStatus::no, one(kInvalidIdna)},
        Case{"example.com\xC2\xA0", CheckStatus::yes, open_reasons(1, 63)}));

// The 25 White_Space characters.
std::vector<std::string> white_space() {
  // These 14 strings plus the 11 code points from 0x2000 to 0x200A give the 25 that the assertion
  // below checks for.
  std::vector<std::string> spaces = {"\t", "\n", "\v", "\f", "\r", " ", "\u0085", "\u00A0", "\u1680",
                                     "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
  // Each code point is encoded as UTF-8 and copied into its own std::string.
  for (char32_t c = 0x2000; c <= 0x200A; ++c) spaces.push_back(std::string(native::Utf8Encoded(c).view()));
  return spaces;
}

// The status is compared through name() and the reasons as a whole vector. The domain is printed
// with every failure, so the padded form that broke can be seen.
void expect_same_outcome(const std::string& domain, const native::CheckResult& expected) {
  const native::CheckResult result = native::Registry().check(domain);
  EXPECT_EQ(name(result.status), name(expected.status)) << testing::PrintToString(domain);
  EXPECT_TRUE(result.reasons == expected.reasons) << testing::PrintToString(domain);
}

// White space at either end and dots after the name leave the check of the
// name itself; what trimming leaves inside the name is the name's.
TEST(CheckTrimming, WhiteSpaceAndTrailingDotsAroundAsciiNames) {
  const std::vector<std::string> spaces = white_space();
  // ASSERT rather than EXPECT, because a wrong list would make the loops below test the wrong set.
  ASSERT_EQ(spaces.size(), 25u);
  // The bodies cover yes, restricted, subdomain, too-short, banned, bad-character, hyphen, IDN and
  // overlong verdicts. Padding must leave each verdict as it is, whatever that verdict is.
  const std::vector<std::string> bodies = {"example.com", "Example.COM", "www.example.co.uk", "ab.co.uk",
                                           "a_b.com",     "-a.com",      "XN--BCHER-KVA.com", "za.sk",
                                           "example.de",  std::string(64, 'a') + ".com"};
  for (const std::string& body : bodies) {
    // The expected outcome is taken from the bare body, not written out, so these tests hold for
    // any verdict the table gives.
    const native::CheckResult expected = native::Registry().check(body);
    for (const std::string& space : spaces) {
      // The four forms mix white space at both ends with trailing dots, including dots between the
      // name and the white space.
      expect_same_outcome(space + body + space, expected);
      expect_same_outcome(space + space + body + "." + space, expected);
      // Several dots before the trailing space: the white space is trimmed first, then every
      // trailing dot.
      expect_same_outcome(body + "..." + space, expected);
      expect_same_outcome(space + body + ".", expected);
    }
  }
  // White space in front of a trailing dot is not trimmed, because the dot is removed after the
  // white space. The space stays in the last label and fails the character test.
  for (const char* body : {"example.com", "Example.COM", "ab.co.uk"}) {
    for (const char* space : {" ", "\t", "\r"}) {
      const native::CheckResult inside = native::Registry().check(std::string(body) + space + ".");
      // front() expects at least one reason. The bad-character reason must come first.
      EXPECT_EQ(inside.reasons.front(), "DNS syntax: label contains invalid characters") << body;
    }
  }
}

}  // namespace
