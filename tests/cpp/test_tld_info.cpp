/*
 * Tests Registry::tld_info, the lookup from a typed suffix to its rule entry. Surrounding ASCII
 * and Unicode spaces are trimmed, but zero-width characters and the byte-order mark are not, and
 * they make the lookup fail. Leading dots are dropped, trailing ones are not, and only ASCII
 * letters fold case. Empty, all-dot, oversized and ill-formed UTF-8 input finds nothing. A suffix
 * held in both Unicode and "xn--" form keeps two separate rules, and every TLD_RULES entry is
 * found at its own address in lower and upper ASCII case.
 */
#include <gtest/gtest.h>

#include <string>

#include "registry.h"

namespace {

using native::Registrability;

// A fresh Registry serves each lookup, yet the results are compared as pointers into TLD_RULES, so
// the entries returned cannot belong to the registry object.
const native::TldRule* lookup(std::string_view text) { return native::Registry().tld_info(text); }

TEST(TldInfo, TrimsWhiteSpaceDropsLeadingDotsAndFoldsAsciiCase) {
  struct Case {
    std::string typed;
    const char* key;  // nullptr: not found
  };
  for (const Case& c : {
           Case{"de", "de"},
           Case{" \t\nde\r\v\f ", "de"},
           Case{"\u00A0de\u3000", "de"},
           Case{"\u0085\u1680\u2000\u200A\u2028\u2029\u202F\u205Fde", "de"},
           Case{"\u200Bde", nullptr},
           Case{"de\u200B", nullptr},
           Case{"\uFEFFde", nullptr},
           Case{".de", "de"},
           Case{"...de", "de"},
           Case{"  ..de ", "de"},
           Case{"de.", nullptr},
           Case{". de", nullptr},
           Case{"\u3002de", nullptr},
           Case{"DE", "de"},
           Case{"Co.Uk", "co.uk"},
           Case{"CO.UK", "co.uk"},
           Case{"\u0440\u0444", "\u0440\u0444"},
           Case{"\u0420\u0424", nullptr},
           Case{"xn--p1ai", nullptr},
           Case{"*.ck", "*.ck"},
           Case{"*.CK", "*.ck"},
           Case{"ck", nullptr},
           Case{"b.ck", nullptr},
           Case{"www.ck", "www.ck"},
           Case{"github.io", nullptr},
           Case{"", nullptr},
           Case{" \u3000 ", nullptr},
           Case{"...", nullptr},
           Case{std::string(1 << 20, 'a'), nullptr},
           Case{"de\xC2", nullptr},
           Case{"\xA0" "de", nullptr},
       }) {
    const native::TldRule* rule = lookup(c.typed);
    if (c.key == nullptr) {
      // The streamed message is built only when the expectation fails, that is when rule is
      // non-null, so rule->tld() is reached only then.
      EXPECT_EQ(rule, nullptr) << testing::PrintToString(c.typed) << " found " << rule->tld();
    } else {
      // ASSERT leaves the test on null, so the next line never dereferences a null rule.
      ASSERT_NE(rule, nullptr) << testing::PrintToString(c.typed);
      EXPECT_EQ(rule->tld(), c.key);
    }
  }
}

TEST(TldInfo, BrandSuffixesHeldTwiceFindTheirOwnRule) {
  const native::TldRule* unicode = lookup("\u4E2D\u4FE1");
  // Case folding also applies to the "xn--" form, which still finds a rule distinct from the
  // Unicode one, as their differing registrability shows.
  const native::TldRule* ascii = lookup("XN--FIQ64B");
  ASSERT_NE(unicode, nullptr);
  ASSERT_NE(ascii, nullptr);
  EXPECT_EQ(unicode->registerable(), Registrability::yes);
  EXPECT_EQ(ascii->registerable(), Registrability::no);
}

TEST(TldInfo, FindsEveryEntryByItsKeyInAnyAsciiCase) {
  for (const native::TldRule& entry : native::TLD_RULES.entries()) {
    std::string upper(entry.tld());
    for (char& c : upper) {
      // Only a to z are raised, so the bytes of non-ASCII keys stay as stored, matching a lookup
      // that folds ASCII case alone.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    EXPECT_EQ(lookup(entry.tld()), &entry) << entry.tld();
    EXPECT_EQ(lookup(upper), &entry) << upper;
  }
}

}  // namespace
