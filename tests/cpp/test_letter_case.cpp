// The check hands names to ICU as typed, capitals included, and tests the
// typed first label without lower-casing it: both must be blind to A-Z.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ascii.h"
#include "idna.h"
#include "registry.h"

namespace {

// Builds a string of the input's byte count and has copy_ascii_lower write into it; every test
// below compares a name with this lowered copy.
std::string lower_ascii(std::string_view text) {
  std::string lowered(text.size(), '\0');
  native::copy_ascii_lower(text, lowered.data());
  return lowered;
}

// Names ICU must convert, each with capitals somewhere.
const std::vector<std::string> kMixedCaseNames = {
    "B\u00FCcher.Example", "B\u00DCCHER.EXAMPLE", "\u00C4rger.COM", "XN--BCHER-KVA.example",
    "Xn--Bcher-Kva.Com", "xN--zz.com", "XN--.com", "XN--A.B\u00FC", "A\u05D0.COM",
    "\u05D0\u05D1.Com", "\u05D0.A1", "Ab\u0301C.Jp", "\u65E5\u672C\u8A9E.JP", "A\u00AD.Com",
    "WWW.\u00FCber.CO.UK", "Caf\u00E9.Fr", "\u0301A.com", "A\u200DB.com", "\uFF21\uFF22.com",
    "A\u3002B\u00FC.Com", "XN--WGV71A119E.JP", "Xn--" + std::string(70, 'A') + ".com"};

// Each name is converted twice, as typed and lowered, into separate TextBuffers; the outcomes must
// match first, and the ASSERT stops at the first name whose outcome differs before any texts are
// compared.
TEST(LetterCase, ConversionGivesANameTheFormOfItsLowerCasedText) {
  for (const std::string& name : kMixedCaseNames) {
    native::TextBuffer as_typed;
    native::TextBuffer as_lowered;
    const native::AsciiForm typed = native::idna_to_ascii(name, as_typed);
    const native::AsciiForm lowered = native::idna_to_ascii(lower_ascii(name), as_lowered);
    ASSERT_EQ(typed.outcome, lowered.outcome) << testing::PrintToString(name);
    EXPECT_EQ(typed.text, lowered.text) << testing::PrintToString(name);
  }
}

TEST(LetterCase, CheckGivesTheSameResultForEitherCase) {
  const native::Registry registry;
  std::vector<std::string> names = kMixedCaseNames;
  // Adds plain ASCII names, including a 300-letter label that makes the name too long, so the
  // length verdict must also ignore capitals.
  names.insert(names.end(), {"Example.COM", "WWW.Example.Co.Uk", std::string(300, 'A') + ".com"});
  for (const std::string& name : names) {
    const native::CheckResult typed = registry.check(name);
    const native::CheckResult lowered = registry.check(lower_ascii(name));
    EXPECT_EQ(typed.status, lowered.status) << testing::PrintToString(name);
    EXPECT_EQ(typed.reasons, lowered.reasons) << testing::PrintToString(name);
  }
}

// Rules of their own, since no built-in rule lets IDN characters through.
TEST(LetterCase, TypedLabelTestsIgnoreCapitals) {
  const native::CustomRule rules[] = {
      native::CustomRule::Fields{.tld = "idn", .registerable = native::Registrability::yes, .reason = {}, .note = {},
       .restrictions = {}, .min_length = 1, .max_length = 5,
       .length_basis = native::LengthBasis::unicode, .banned = {}, .charset = native::Charset::idn,
       .idn_chars = "\u00FC", .sources = {}},
  };
  const native::RuleList list(rules);
  for (const std::string name : {"Ab\u00FC.idn", "ABCD\u00FC.idn", "ABCDE\u00FC.idn", "Ab\u00E4.idn"}) {
    // Both spellings go through check_domain against the same list, so status and reasons may
    // differ only if the first-label tests see case.
    const native::CheckResult typed = native::check_domain(name, list);
    const native::CheckResult lowered = native::check_domain(lower_ascii(name), list);
    EXPECT_EQ(typed.status, lowered.status) << testing::PrintToString(name);
    EXPECT_EQ(typed.reasons, lowered.reasons) << testing::PrintToString(name);
  }
}

}  // namespace
