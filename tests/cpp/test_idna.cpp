#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <unicode/uidna.h>

#include "idna.h"

namespace {

using native::TextBuffer;

std::optional<std::string> to_ascii(std::string_view name) {
  TextBuffer scratch;
  const auto ascii = native::idna_to_ascii(name, scratch);
  if (!ascii) return std::nullopt;
  return std::string(*ascii);
}

std::optional<std::string> to_ascii_by_icu(std::string_view name) {
  TextBuffer out;
  if (!native::idna_to_ascii_icu(name, out)) return std::nullopt;
  return std::string(out.view());
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Names the shortcut takes (and a few "xn--" ones it must leave to ICU).
std::vector<std::string> ascii_names() {
  std::vector<std::string> names = {
      "", ".", "..", "a.", ".a", "a..b", "example.com", "EXAMPLE.Com", "-a-.b", "ab--cd.ef",
      "xn-a.com", "x.n--a", "axn--b.com", "xn.com", "a.xn-", "a_b.*.c", "1.2.3.4",
      std::string(64, 'a') + "." + std::string(300, 'b'),
      // ICU must see these: an "xn--" label in either case.
      "xn--bcher-kva.example", "XN--BCHER-KVA.example", "a.Xn--zz", "xn--", "a.xn--"};
  for (int byte = 0; byte < 0x80; ++byte) {
    const std::string c(1, static_cast<char>(byte));
    names.push_back("a" + c + "b.com");
    names.push_back(c);
  }
  // The scan reads eight bytes at a time: an "xn--" label, an "x" that
  // starts none, and a capital at every offset across two words.
  for (std::size_t offset = 0; offset < 18; ++offset) {
    const std::string before(offset, 'a');
    names.push_back(before + ".Xn--zz");
    names.push_back(before + "xn--b.com");
    names.push_back(before + "Q" + std::string(17 - offset, 'b'));
  }
  return names;
}

TEST(IdnaToAscii, ShortcutForAsciiNamesAgreesWithIcu) {
  for (const std::string& name : ascii_names()) {
    const auto by_icu = to_ascii_by_icu(name);
    EXPECT_EQ(to_ascii(name), by_icu) << testing::PrintToString(name);
  }
}

TEST(IdnaToAscii, AsciiNamesWithoutXnLabelsConvertToThemselvesLowerCased) {
  TextBuffer scratch;
  const std::string_view lower = "www.example.com";
  EXPECT_EQ(native::idna_to_ascii(lower, scratch)->data(), lower.data()) << "no copy";
  EXPECT_EQ(to_ascii(std::string("a\0b.C_D", 7)), std::string("a\0b.c_d", 7));
  EXPECT_EQ(to_ascii("Www.Example.COM"), "www.example.com");
}

struct Conversion {
  const char* what;
  std::string name;
  std::optional<std::string> ascii;  // nullopt: the conversion fails
};

void PrintTo(const Conversion& c, std::ostream* out) { *out << c.what; }

class IdnaConversion : public testing::TestWithParam<Conversion> {};

TEST_P(IdnaConversion, GivesTheUts46AsciiForm) {
  const Conversion& c = GetParam();
  EXPECT_EQ(to_ascii(c.name), c.ascii) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdnaConversion,
    testing::Values(
        Conversion{"punycode", "b\u00FCcher.example", "xn--bcher-kva.example"},
        Conversion{"capital mapped", "B\u00DCCHER.example", "xn--bcher-kva.example"},
        Conversion{"deviation kept", "stra\u00DFe.de", "xn--strae-oqa.de"},
        Conversion{"final sigma kept", "\u03C3\u03BF\u03C2.gr", "xn--0xagb.gr"},
        Conversion{"ideographic full stop", "example\u3002com", "example.com"},
        Conversion{"full-width full stop", "example\uFF0Ecom", "example.com"},
        Conversion{"halfwidth full stop", "example\uFF61com", "example.com"},
        Conversion{"full-width letters", "\uFF45\uFF58\uFF41\uFF4D\uFF50\uFF4C\uFF45.com",
                   "example.com"},
        Conversion{"ignored only", "\u00AD\u00AD", ""},
        Conversion{"ignored inside", "ex\u00ADample.com", "example.com"},
        Conversion{"hyphens unchecked", "-a-.b\u00FC--c", "-a-.xn--b--c-0ra"},
        Conversion{"empty labels unchecked", "\u00FC..", "xn--tda.."},
        Conversion{"label length unchecked", repeat("\u00FC", 70), "xn--tda" + repeat("a", 69)},
        Conversion{"valid xn-- kept", "xn--bcher-kva.example", "xn--bcher-kva.example"},
        Conversion{"leading combining mark", "\u0301a.com", std::nullopt},
        Conversion{"xn-- that does not decode", "xn--999999999999.com", std::nullopt},
        Conversion{"xn-- of a disallowed character", "xn--a.com", std::nullopt},
        Conversion{"Bidi rule broken", "\u05D0a.com", std::nullopt},
        Conversion{"Bidi rule kept", "\u05D0\u05D1.com", "xn--4dbc.com"},
        Conversion{"ZWJ without virama", "a\u200Db.com", std::nullopt},
        Conversion{"ZWNJ after virama", "\u0915\u094D\u200C.in", "xn--11b6iv14e.in"},
        Conversion{"disallowed character", "a\u2665\uFFFF.com", std::nullopt},
        // Ill-formed UTF-8 reads as U+FFFD, which is disallowed.
        Conversion{"stray byte", "\xFF.com", std::nullopt},
        Conversion{"truncated sequence", "caf\xC3", std::nullopt},
        Conversion{"encoded surrogate", "\xED\xA0\x80.com", std::nullopt},
        Conversion{"overlong form", "\xC0\xAF.com", std::nullopt},
        Conversion{"lone continuation", "a\x80.com", std::nullopt}));

// A label that holds a non-ASCII character after mapping may have at most
// 1000 code points; ignored characters do not count.
TEST(IdnaToAscii, MappedLabelsOfMoreThan1000CodePointsFail) {
  EXPECT_TRUE(to_ascii(repeat("\u00FC", 1000) + ".com"));
  EXPECT_FALSE(to_ascii(repeat("\u00FC", 1001) + ".com"));
  EXPECT_TRUE(to_ascii(repeat("\u00FC", 1000) + repeat("\u00AD", 50) + ".com"));
  EXPECT_FALSE(to_ascii("a." + repeat("\u00FC", 1001)));

  // Typed in "xn--" form the label is ASCII after mapping, so the limit
  // does not apply to what it decodes to.
  EXPECT_TRUE(to_ascii("xn--tda" + repeat("a", 999) + ".com"));
  EXPECT_TRUE(to_ascii("xn--tda" + repeat("a", 1000) + ".com"));

  // ASCII labels have no such limit.
  EXPECT_TRUE(to_ascii(repeat("a", 5000) + ".\u00FC"));
}

TEST(IdnaToAscii, OutputLongerThanTheFirstGuessIsComplete) {
  // Each "ü." of input becomes "xn--tda." of output: far more than twice.
  const std::string name = repeat("\u00FC.", 400) + "com";
  EXPECT_EQ(to_ascii(name), repeat("xn--tda.", 400) + "com");
}

TEST(IdnaToAscii, LongAsciiNameLeavesTheInlineBuffer) {
  const std::string name = repeat("Ab.", 10000) + "com";
  EXPECT_EQ(to_ascii(name), repeat("ab.", 10000) + "com");
}

TEST(IdnaToAscii, OwnedTextOverloadGivesTheSameResult) {
  std::string out = "previous";
  EXPECT_TRUE(native::idna_to_ascii("b\u00FCcher.example", out));
  EXPECT_EQ(out, "xn--bcher-kva.example");
  EXPECT_FALSE(native::idna_to_ascii("\xFF", out));
}

// One ICU call over the whole name, the reference for long names, which the
// engine converts a run of labels at a time.
std::optional<std::string> to_ascii_in_one_call(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status);
  std::string out(name.size() * 8 + 16, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  const int32_t written = uidna_nameToASCII_UTF8(idna, name.data(), static_cast<int32_t>(name.size()), out.data(),
                                                 static_cast<int32_t>(out.size()), &info, &status);
  uidna_close(idna);
  const uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
                           UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  if (U_FAILURE(status) || (info.errors & ~ignored) != 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(written));
  return out;
}

TEST(IdnaToAscii, LongNamesConvertAsInOneCall) {
  const std::string many = repeat("a.", 3000);
  const std::string hebrew = "\u05D0";
  const struct {
    const char* what;
    std::string name;
    bool converts;
  } cases[] = {
      {"short non-ASCII labels", repeat("\u00E9.", 3000) + "com", true},
      {"one long label of ignored characters", repeat("\u00AD", 5000) + ".com", true},
      {"no U+002E at all", repeat("\u00E9\u3002", 3000) + "com", true},
      {"empty labels at the run edges", "." + repeat("..\u00E9", 2000) + "..", true},
      {"bad label far from the start", many + "\u0301x.com", false},
      {"right-to-left first, rule broken at the end", hebrew + "." + many + "1a", false},
      {"rule broken first, right-to-left at the end", "1a." + many + hebrew, false},
      {"digit label in a left-to-right name", "1a." + many + "com", true},
      {"right-to-left name keeping the rule", hebrew + "." + repeat(hebrew + ".", 3000) + "com", true},
  };
  for (const auto& c : cases) {
    ASSERT_GT(c.name.size(), 4096u) << c.what;
    const auto reference = to_ascii_in_one_call(c.name);
    EXPECT_EQ(reference.has_value(), c.converts) << c.what;
    EXPECT_EQ(to_ascii(c.name), reference) << c.what;
  }
}

}  // namespace
